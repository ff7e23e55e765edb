/*
 * Plays the user in interface tests: it installs itself as the backend, records what the program
 * shows, and answers from queues the test fills beforehand. runModal calls a handler directly, and
 * since that handler may open further dialogs, m_depth counts the nesting. requestEnd and runModal
 * share the end flags. Destruction puts back the previous backend, so nested recorders must go in
 * reverse order.
 */
#include "TestRecorder.h"

#include "ui/Dialogs.h"

#include <QDialog>
#include <QUrl>

#include <utility>

namespace qh::ui {

namespace {
// While this is empty, unscripted questions and dialogs are only counted.
TestRecorder::FailureReporter g_reportFailure;
}

TestRecorder::FailureReporter TestRecorder::setFailureReporter(FailureReporter reporter)
{
    return std::exchange(g_reportFailure, std::move(reporter));
}

void TestRecorder::unscripted(const QString &what)
{
    if (!m_allowUnscripted && g_reportFailure)
        g_reportFailure(what);
}

// With no handler running the end takes effect at once; otherwise runModal completes it.
void TestRecorder::requestEnd()
{
    ++m_endRequests;
    m_endPending = true;
    if (m_depth == 0)
        m_ended = true;
}

// Only the end flags are cleared here; records, counters and queued answers carry over.
void TestRecorder::startNewRun()
{
    m_endPending = false;
    m_ended = false;
    App::resetForTesting();
}

TestRecorder::TestRecorder() : m_previous(setBackend(this))
{
    App::resetForTesting();
}

TestRecorder::~TestRecorder()
{
    setBackend(m_previous);
    App::resetForTesting();
}

QStringList TestRecorder::texts() const
{
    QStringList all;
    for (const RecordedMessage &m : m_messages)
        all << m.text;
    return all;
}

RecordedMessage TestRecorder::last() const
{
    return m_messages.isEmpty() ? RecordedMessage{MsgIcon::Information, {}, {}} : m_messages.last();
}

void TestRecorder::showMessage(QWidget *, MsgIcon icon, const QString &caption, const QString &text)
{
    m_messages.append({icon, caption, text});
}

bool TestRecorder::ask(QWidget *, const QString &caption, const QString &text)
{
    m_messages.append({MsgIcon::Question, caption, text});
    if (m_answers.isEmpty()) {
        ++m_unanswered;
        unscripted(QStringLiteral("unexpected question: ") + text);
        return false;
    }
    return m_answers.dequeue();
}

// Opening, saving and choosing a folder share one queue, so answers must be queued in the order of
// the calls. An empty path means cancelled.
QString TestRecorder::nextFile()
{
    return m_files.isEmpty() ? QString() : m_files.dequeue();
}

QString TestRecorder::openFile(QWidget *, const QString &, const FileFilter &, const StartPlace &start)
{
    m_startPlaces << start.path;
    return nextFile();
}

QStringList TestRecorder::openFiles(QWidget *, const QString &, const FileFilter &, const StartPlace &start)
{
    m_startPlaces << start.path;
    return m_fileLists.isEmpty() ? QStringList() : m_fileLists.dequeue();
}

QString TestRecorder::saveFile(QWidget *, const QString &, const FileFilter &, const StartPlace &start)
{
    m_startPlaces << start.path;
    return nextFile();
}

QString TestRecorder::chooseFolder(QWidget *, const QString &, const StartPlace &start)
{
    m_startPlaces << start.path;
    return nextFile();
}

bool TestRecorder::openUrl(const QUrl &url)
{
    m_urls << url.toString();
    return !m_noDesktopPrograms;
}

bool TestRecorder::startProgram(const QString &program, const QStringList &)
{
    m_programs << program;
    return true;
}

int TestRecorder::runModal(QDialog *dialog)
{
    m_shown.append(dialog);
    // A dialog shown before may still hold Accepted, which would be returned if the handler did
    // nothing.
    dialog->setResult(QDialog::Rejected);
    if (m_ended)
        return QDialog::Rejected; // the event loops have stopped: the dialog closes at once
    if (m_dialogs.isEmpty()) {
        ++m_unhandledDialogs;
        unscripted(QStringLiteral("unexpected dialog: ") + dialog->objectName() + QLatin1Char(' ') +
                   dialog->windowTitle());
        return QDialog::Rejected;
    }
    const DialogHandler handler = m_dialogs.dequeue();
    fitModalWindow(dialog);
    dialog->show();
    ++m_depth;
    handler(dialog);
    --m_depth;
    dialog->hide();
    // If a handler at depth 2 asks for the end, the inner dialog is rejected at depth 1 with
    // m_ended still false; the outer one then reaches depth 0 and sets it.
    if (m_endPending) {
        // The handler that asked for the end has finished; every open dialog closes.
        if (m_depth == 0)
            m_ended = true;
        return QDialog::Rejected;
    }
    return dialog->result();
}

} // namespace qh::ui
