#pragma once

#include "UiBackend.h"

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
class TestRecorder final : public UiBackend {
public:
    using DialogHandler = std::function<void(QDialog *)>;

    TestRecorder();
    ~TestRecorder() override;

    void answerNextQuestion(bool yes) { m_answers.enqueue(yes); }
    void answerNextFile(const QString &path) { m_files.enqueue(path); }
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
    QList<QDialog *> dialogsShown() const { return m_shown; }

    void showMessage(QWidget *parent, MsgIcon icon, const QString &caption, const QString &text) override;
    bool ask(QWidget *parent, const QString &caption, const QString &text) override;
    QString openFile(QWidget *parent, const QString &caption, const QString &dir, const QString &filter) override;
    QString saveFile(QWidget *parent, const QString &caption, const QString &dir, const QString &filter) override;
    QString chooseFolder(QWidget *parent, const QString &caption, const QString &dir) override;
    int runModal(QDialog *dialog) override;
    bool openUrl(const QUrl &url) override;
    bool startProgram(const QString &program, const QStringList &arguments) override;
    void requestEnd() override { ++m_endRequests; }

    QStringList urlsOpened() const { return m_urls; }
    QStringList programsStarted() const { return m_programs; }

private:
    QString nextFile();

    UiBackend *m_previous;
    QList<RecordedMessage> m_messages;
    QQueue<bool> m_answers;
    QQueue<QString> m_files;
    QQueue<DialogHandler> m_dialogs;
    QList<QDialog *> m_shown;
    QStringList m_urls;
    QStringList m_programs;
    int m_unanswered = 0;
    int m_unhandledDialogs = 0;
    int m_endRequests = 0;
};

} // namespace qh::ui
