/*
 * Swaps itself in as the user interface backend for its own lifetime and answers from queues,
 * first in, first out. Each call is logged or counted, so a test can script the answers beforehand
 * and inspect the calls afterwards.
 */
#include "TestRecorder.h"

#include "Dialogs.h"

#include <QDialog>
#include <QUrl>

namespace qh::ui {

TestRecorder::TestRecorder() : m_previous(setBackend(this))
{
    App::resetForTesting();
}

TestRecorder::~TestRecorder()
{
    // Nested recorders must end in reverse order of creation, or a wrong backend is put back.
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
    // An empty log gives a blank message, since last() on an empty list is not allowed.
    return m_messages.isEmpty() ? RecordedMessage{MsgIcon::Information, {}, {}} : m_messages.last();
}

void TestRecorder::showMessage(QWidget *, MsgIcon icon, const QString &caption, const QString &text)
{
    m_messages.append({icon, caption, text});
}

bool TestRecorder::ask(QWidget *, const QString &caption, const QString &text)
{
    m_messages.append({MsgIcon::Question, caption, text});
    // An unscripted question counts as No.
    if (m_answers.isEmpty()) {
        ++m_unanswered;
        return false;
    }
    return m_answers.dequeue();
}

QString TestRecorder::nextFile()
{
    // All choosers share this queue, so paths must be scripted in call order; an empty queue acts
    // as a cancel.
    return m_files.isEmpty() ? QString() : m_files.dequeue();
}

QString TestRecorder::openFile(QWidget *, const QString &, const QString &, const QString &)
{
    return nextFile();
}

QString TestRecorder::saveFile(QWidget *, const QString &, const QString &, const QString &)
{
    return nextFile();
}

QString TestRecorder::chooseFolder(QWidget *, const QString &, const QString &)
{
    return nextFile();
}

bool TestRecorder::openUrl(const QUrl &url)
{
    m_urls << url.toString();
    return true;
}

bool TestRecorder::startProgram(const QString &program, const QStringList &)
{
    m_programs << program;
    return true;
}

int TestRecorder::runModal(QDialog *dialog)
{
    m_shown.append(dialog);
    // Stays the result if the handler never finishes the dialog.
    dialog->setResult(QDialog::Rejected);
    if (m_dialogs.isEmpty()) {
        ++m_unhandledDialogs;
        return QDialog::Rejected;
    }
    // Removed before it runs, so a dialog opened inside the handler takes the next one.
    const DialogHandler handler = m_dialogs.dequeue();
    dialog->show();
    handler(dialog);
    const int result = dialog->result();
    dialog->hide();
    return result;
}

} // namespace qh::ui
