/*
 * Tests the recorder that plays the operator, then the busy cursor and the Chinese texts of Qt's
 * own widgets. A test queues answers, file names or dialog handlers first and then calls the
 * program's modal functions, which take them from the recorder instead of waiting for input. What
 * was not scripted gets a negative result and is reported through a replaceable failure reporter,
 * unless the test allows it. Cursor, reporter and translators are shared by the whole process, so
 * tests have to leave them as they were.
 */
#include "ui/Application.h"
#include "ui/BusyCursor.h"
#include "ui/Dialogs.h"
#include "ui/Msg.h"
#include "support/TestRecorder.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTranslator>
#include <QVBoxLayout>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QCalendarWidget>
#include <QToolButton>
#include <QLocale>
#include <QDir>
#include <gtest/gtest.h>

using namespace qh;
using qh::ui::TestRecorder;

namespace {

// A small two-level dialog chain: confirming the outer dialog opens an inner one
// and asks a question, the way entry windows open pickers.
class OuterDialog : public QDialog {
public:
    OuterDialog()
    {
        auto *layout = new QVBoxLayout(this);
        edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("NameEdt"));
        auto *ok = new QPushButton(QStringLiteral("确定(&O)"), this);
        ok->setObjectName(QStringLiteral("OkBtn"));
        layout->addWidget(edit);
        layout->addWidget(ok);
        // One click runs the whole chain: the inner dialog has to end before the question is
        // asked, and only a Yes accepts the outer dialog. After a No it stays open.
        connect(ok, &QPushButton::clicked, this, [this] {
            QDialog inner(this);
            inner.setObjectName(QStringLiteral("InnerDlg"));
            innerResult = runModal(&inner);
            if (Msg::ask(QStringLiteral("确定要保存“%1”吗？").arg(edit->text())))
                accept();
        });
    }
    QLineEdit *edit;
    // Neither Rejected (0) nor Accepted (1), so a chain that never ran the inner dialog can be
    // told apart.
    int innerResult = -1;
};

} // namespace

TEST(TestRecorder, RecordsMessagesWithCaptionAndIcon)
{
    TestRecorder recorder;
    // The first two calls pass no caption, so entries 0 and 1 show the default captions, which
    // differ between info and remind.
    Msg::info(QStringLiteral("保存成功！"));
    Msg::remind(QStringLiteral("请输入编号！"));
    Msg::error(QStringLiteral("对不起，您没有这个权限！"), QStringLiteral("提示"));
    Msg::warning(QStringLiteral("找不到报表文件"), QStringLiteral("报表文件丢失"));
    ASSERT_EQ(recorder.messages().size(), 4);
    EXPECT_EQ(recorder.messages()[0].caption, QStringLiteral("提示"));
    EXPECT_EQ(recorder.messages()[0].icon, MsgIcon::Information);
    EXPECT_EQ(recorder.messages()[1].caption, QStringLiteral("提醒"));
    EXPECT_EQ(recorder.messages()[2].icon, MsgIcon::Critical);
    EXPECT_EQ(recorder.messages()[3].icon, MsgIcon::Warning);
    EXPECT_EQ(recorder.last().text, QStringLiteral("找不到报表文件"));
}

// Collects what the recorder reports as failures instead of failing the test.
class CollectedFailures {
public:
    // The setter returns the reporter it replaces, which is kept for the destructor. The lambda
    // holds this object's address; texts is declared before m_previous and therefore already
    // exists when the reporter is installed.
    CollectedFailures()
        : m_previous(TestRecorder::setFailureReporter([this](const QString &what) { texts << what; }))
    {
    }
    ~CollectedFailures() { TestRecorder::setFailureReporter(m_previous); }
    QStringList texts;

private:
    TestRecorder::FailureReporter m_previous;
};

TEST(TestRecorder, AnswersQuestionsInOrderAndCountsUnanswered)
{
    // Declared before the recorder and so destroyed after it: the collecting reporter stays
    // installed for the recorder's whole life.
    CollectedFailures failures;
    TestRecorder recorder;
    // Answers are used up in the order they were queued: Yes for the first question, No for the
    // second. The third finds the queue empty, gets No and is counted as unanswered.
    recorder.answerNextQuestion(true);
    recorder.answerNextQuestion(false);
    EXPECT_TRUE(Msg::ask(QStringLiteral("确定要删除吗？")));
    EXPECT_FALSE(Msg::ask(QStringLiteral("确定要退出吗？")));
    EXPECT_TRUE(failures.texts.isEmpty());
    EXPECT_FALSE(Msg::ask(QStringLiteral("没有准备答案")));
    EXPECT_EQ(recorder.unansweredQuestions(), 1);
    EXPECT_EQ(failures.texts, QStringList{QStringLiteral("unexpected question: 没有准备答案")})
        << "a question the test did not script fails it";
    recorder.allowUnscripted();
    EXPECT_FALSE(Msg::ask(QStringLiteral("允许的问题")));
    EXPECT_EQ(failures.texts.size(), 1) << "allowed: answered No without a failure";
    // Questions are recorded among the messages too, with their own icon.
    EXPECT_EQ(recorder.messages()[0].icon, MsgIcon::Question);
}

TEST(TestRecorder, DrivesNestedDialogs)
{
    TestRecorder recorder;
    OuterDialog outer;
    // The first handler serves the outer dialog. Its click opens the inner dialog before click()
    // returns, so the second handler runs nested inside the first; the queued Yes then answers the
    // question that follows.
    recorder.onNextDialog([](QDialog *d) {
        d->findChild<QLineEdit *>(QStringLiteral("NameEdt"))->setText(QStringLiteral("张三"));
        d->findChild<QPushButton *>(QStringLiteral("OkBtn"))->click();
    });
    recorder.onNextDialog([](QDialog *inner) {
        EXPECT_EQ(inner->objectName(), QStringLiteral("InnerDlg"));
        inner->accept();
    });
    recorder.answerNextQuestion(true);
    EXPECT_EQ(runModal(&outer), QDialog::Accepted);
    EXPECT_EQ(outer.innerResult, QDialog::Accepted);
    // The question was built at the click, after the handler had typed the name, so %1 became 张三.
    EXPECT_EQ(recorder.last().text, QStringLiteral("确定要保存“张三”吗？"));
    EXPECT_EQ(recorder.unhandledDialogs(), 0);
}

TEST(TestRecorder, DialogWithoutHandlerIsRejected)
{
    CollectedFailures failures;
    TestRecorder recorder;
    QDialog dialog;
    dialog.setObjectName(QStringLiteral("frmX"));
    dialog.setWindowTitle(QStringLiteral("窗口"));
    // With no handler queued, runModal returns Rejected instead of waiting for an operator.
    EXPECT_EQ(runModal(&dialog), QDialog::Rejected);
    EXPECT_EQ(recorder.unhandledDialogs(), 1);
    // The report names the dialog by object name and window title.
    EXPECT_EQ(failures.texts, QStringList{QStringLiteral("unexpected dialog: frmX 窗口")});
    recorder.allowUnscripted();
    // The dialog is still rejected after allowUnscripted; only the report is dropped, so the count
    // stays at 1.
    EXPECT_EQ(runModal(&dialog), QDialog::Rejected);
    EXPECT_EQ(failures.texts.size(), 1);
}

TEST(TestRecorder, FileChoosersAndEndRequests)
{
    TestRecorder recorder;
    // One file name is queued and openFile takes it. chooseFolder then finds nothing and returns
    // an empty string, as when the operator cancels.
    recorder.answerNextFile(QStringLiteral("/tmp/a.xls"));
    EXPECT_EQ(Dialogs::openFile(nullptr, QStringLiteral("打开"), FileFilter(QStringLiteral("*.xls"))), QStringLiteral("/tmp/a.xls"));
    EXPECT_EQ(Dialogs::chooseFolder(nullptr, QStringLiteral("选择备份路径")), QString()) << "cancelled";
    EXPECT_FALSE(App::endRequested());
    App::requestEnd();
    EXPECT_TRUE(App::endRequested());
    EXPECT_EQ(recorder.endRequests(), 1);
}

TEST(BusyCursor, RestoredAlsoWhenWorkFails)
{
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    try {
        // The cursor object lives inside the try block, so unwinding destroys it before the
        // handler is entered. A null override cursor afterwards shows that its destructor took the
        // hourglass away.
        BusyCursor busy;
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        throw std::runtime_error("failed");
    } catch (const std::runtime_error &) {
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(Translations, QtsOwnTextsAreChinese)
{
    const QList<QTranslator *> installed = loadChineseTranslations();
    ASSERT_FALSE(installed.isEmpty()) << "Qt's Chinese translation files are installed with the program's packages";
    // translate returns the source text when no translator knows it, so a missing entry would show
    // here as "Cancel".
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("取消"));
    for (QTranslator *t : installed)
        QCoreApplication::removeTranslator(t);
}

// Run by ctest also under LANG=C: the windows Qt draws itself speak Chinese.
TEST(Translations, QtsOwnWindowsAreChineseInAnyLocale)
{
    const QList<QTranslator *> installed = loadChineseTranslations();
    ASSERT_FALSE(installed.isEmpty());
    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    // Only the beginning is compared, since a button text may carry a shortcut, as in 确定(&O).
    EXPECT_TRUE(buttons.button(QDialogButtonBox::Ok)->text().startsWith(QStringLiteral("确定")))
        << buttons.button(QDialogButtonBox::Ok)->text().toStdString();
    EXPECT_TRUE(buttons.button(QDialogButtonBox::Cancel)->text().startsWith(QStringLiteral("取消")));

    QFileDialog files(nullptr, QStringLiteral("导出到Excel"), QDir::tempPath());
    // Makes Qt build the dialog from its own widgets, whose headers findChildren can reach.
    files.setOption(QFileDialog::DontUseNativeDialog);
    QStringList columns;
    for (QHeaderView *header : files.findChildren<QHeaderView *>()) {
        for (int c = 0; c < header->count(); ++c)
            columns << header->model()->headerData(c, Qt::Horizontal).toString();
    }
    // Without this check an empty list would pass the loop below, which only looks for English
    // titles that must be absent.
    ASSERT_FALSE(columns.isEmpty());
    for (const QString &column : {QStringLiteral("Name"), QStringLiteral("Size"), QStringLiteral("Type"),
                                  QStringLiteral("Date Modified")})
        EXPECT_FALSE(columns.contains(column)) << column.toStdString() << " in " << columns.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(columns.contains(QStringLiteral("名称"))) << columns.join(QLatin1Char('|')).toStdString();

    EXPECT_EQ(QLocale().monthName(1), QStringLiteral("一月"));
    QCalendarWidget calendar;
    // Selecting a day in January turns the calendar to that month, so one of its tool buttons has
    // to read 一月.
    calendar.setSelectedDate(QDate(2026, 1, 5));
    QStringList shown;
    for (QToolButton *b : calendar.findChildren<QToolButton *>())
        shown << b->text();
    EXPECT_TRUE(shown.contains(QStringLiteral("一月"))) << shown.join(QLatin1Char('|')).toStdString();
    for (QTranslator *t : installed)
        QCoreApplication::removeTranslator(t);
}
