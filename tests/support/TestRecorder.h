#pragma once

#include "ui/UiBackend.h"

#include <QList>
#include <QQueue>
#include <QString>
#include <functional>

class QDialog;

namespace qh::ui {

struct RecordedMessage {
    MsgIcon icon;
    QString caption;
    QString text;
};

// Stands in for the user while installed: records every message and question,
// answers questions and file choosers from scripts, and drives modal dialogs
// with handlers instead of blocking. Nested dialogs take the next handler.
// A question without a scripted answer or a dialog without a handler is
// reported as a failure unless the test allows it (allowUnscripted).
// The end of the program behaves as in the real event loop: the handler that
// asked for it finishes (its messages are recorded), then the dialogs close
// and no later dialog runs.
class TestRecorder final : public UiBackend {
public:
    using DialogHandler = std::function<void(QDialog *)>;
    using FailureReporter = std::function<void(const QString &)>;

    // The test framework's way of failing the running test; returns the one it replaces.
    static FailureReporter setFailureReporter(FailureReporter reporter);
    // Unanswered questions are answered No and unhandled dialogs rejected, silently.
    void allowUnscripted(bool allow = true) { m_allowUnscripted = allow; }

    TestRecorder();
    ~TestRecorder() override;

    void answerNextQuestion(bool yes) { m_answers.enqueue(yes); }
    void answerNextFile(const QString &path) { m_files.enqueue(path); }
    // The answer of the next chooser of several files (empty: cancelled).
    void answerNextFiles(const QStringList &paths) { m_fileLists.enqueue(paths); }
    // The handler drives the dialog (fills fields, clicks buttons); runModal then
    // returns the dialog's result. A dialog without a handler is rejected.
    void onNextDialog(DialogHandler handler) { m_dialogs.enqueue(std::move(handler)); }

    const QList<RecordedMessage> &messages() const { return m_messages; }
    QStringList texts() const;
    RecordedMessage last() const;
    void clear() { m_messages.clear(); }
    int unansweredQuestions() const { return m_unanswered; }
    int unhandledDialogs() const { return m_unhandledDialogs; }
    int endRequests() const { return m_endRequests; }
    // True once a requested end has closed the dialogs.
    bool ended() const { return m_ended; }
    // The program starts again (a test of two runs in a row): no end requested.
    void startNewRun();
    QList<QDialog *> dialogsShown() const { return m_shown; }

    void showMessage(QWidget *parent, MsgIcon icon, const QString &caption, const QString &text) override;
    bool ask(QWidget *parent, const QString &caption, const QString &text) override;
    QString openFile(QWidget *parent, const QString &caption, const FileFilter &filter,
                     const StartPlace &start) override;
    QStringList openFiles(QWidget *parent, const QString &caption, const FileFilter &filter,
                          const StartPlace &start) override;
    QString saveFile(QWidget *parent, const QString &caption, const FileFilter &filter,
                     const StartPlace &start) override;
    QString chooseFolder(QWidget *parent, const QString &caption, const StartPlace &start) override;
    // Where each file or folder chooser started, in order.
    QStringList startPlaces() const { return m_startPlaces; }
    int runModal(QDialog *dialog) override;
    bool openUrl(const QUrl &url) override;
    bool startProgram(const QString &program, const QStringList &arguments) override;
    void requestEnd() override;

    QStringList urlsOpened() const { return m_urls; }
    // The desktop has no program for web pages and files (openUrl answers false).
    void setNoDesktopPrograms(bool none = true) { m_noDesktopPrograms = none; }
    QStringList programsStarted() const { return m_programs; }

private:
    QString nextFile();
    void unscripted(const QString &what);

    UiBackend *m_previous;
    QList<RecordedMessage> m_messages;
    QQueue<bool> m_answers;
    QQueue<QString> m_files;
    QQueue<QStringList> m_fileLists;
    QQueue<DialogHandler> m_dialogs;
    QList<QDialog *> m_shown;
    QStringList m_urls;
    QStringList m_startPlaces;
    QStringList m_programs;
    int m_unanswered = 0;
    int m_unhandledDialogs = 0;
    int m_endRequests = 0;
    int m_depth = 0;
    bool m_endPending = false;
    bool m_ended = false;
    bool m_allowUnscripted = false;
    bool m_noDesktopPrograms = false;
};

} // namespace qh::ui
