/*
 * Plays an operator at the login, re-login, lock and password windows by filling widgets found by
 * object name and pressing their buttons. Outcomes are read from the dialog's result, the global
 * session() and the texts held by the recorder. A window run modally blocks its caller, so its
 * script is queued with onNextDialog beforehand, while windows that are merely constructed are
 * driven directly. The session outlives a test and is therefore reset around each one. The last
 * test moves the same archive to a PostgreSQL server, where roles replace the stored password
 * hashes.
 */
#include "support/PgServer.h"
#include "support/TempArchive.h"
#include "support/UiDriver.h"

#include "admin/OperatorRules.h"
#include "admin/PasswordHash.h"
#include "admin/Session.h"
#include "app/LoginWindows.h"
#include "app/TfrmMain.h"
#include "data/DM_Data.h"
#include "maintenance/ServerArchive.h"
#include "ui/Dialogs.h"
#include "ui/Msg.h"
#include "support/TestRecorder.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QSignalSpy>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace qh;
using namespace qh::test;
using qh::ui::TestRecorder;

namespace {

// Gives a test its own archive with two operators: the administrator that comes with it and 张三,
// whose password is zs-pass. Members are built before SetUp runs, so the database is already open
// there.
class LoginTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        session() = Session{};
        // The column holds a hash, not the password, so the row has to be made with hashPassword
        // for the login to accept it.
        archive.db().exec(QStringLiteral("insert into operator (username, userpass, likai) values (?,?,1)"),
                          {QStringLiteral("张三"), hashPassword(QStringLiteral("zs-pass"), HashCost::Minimal)});
    }
    void TearDown() override { session() = Session{}; }

    static void choose(QWidget *window, const QString &name)
    {
        // findText gives -1 for a name that is not listed, and setting that index clears the
        // choice. A mistyped name therefore shows up later, as a login without a chosen operator.
        auto *combo = child<QComboBox>(window, "UserCmb");
        combo->setCurrentIndex(combo->findText(name));
    }

    TempArchive archive;
    TestRecorder recorder;
};

} // namespace

TEST_F(LoginTest, LoginListsOperatorsAndCreatesTheBackupFolder)
{
    TfrmLogin login(archive.dm());
    auto *combo = child<QComboBox>(&login, "UserCmb");
    // The administrator plus the 张三 row added by the fixture.
    ASSERT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->itemText(0), QStringLiteral("管理员"));
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_FALSE(combo->isEditable());
    EXPECT_TRUE(child<QLineEdit>(&login, "PasswordEdt")->text().isEmpty());
    EXPECT_EQ(child<QLineEdit>(&login, "PasswordEdt")->echoMode(), QLineEdit::Password);
    // Constructing the window is enough to create the folder; the login has not been shown or
    // completed here.
    EXPECT_TRUE(QDir(archive.file(QStringLiteral("backup"))).exists());
    EXPECT_EQ(login.windowTitle(), QStringLiteral("登陆"));
}

TEST_F(LoginTest, RightPasswordLogsInWrongOneStays)
{
    TfrmLogin login(archive.dm());
    // The focus check further down needs an active window, because hasFocus is false in an
    // inactive one.
    activate(&login);
    choose(&login, QStringLiteral("张三"));
    setText(&login, "PasswordEdt", QStringLiteral("wrong"));
    click(&login, "OkBtn");
    EXPECT_EQ(recorder.last().text, QStringLiteral("密码错误，请重新输入！"));
    EXPECT_EQ(recorder.last().icon, MsgIcon::Warning);
    EXPECT_FALSE(session().loginSucceeded);
    EXPECT_TRUE(child<QLineEdit>(&login, "PasswordEdt")->hasFocus());

    // Blanks around the password are dropped, so this matches zs-pass. Enter in the field submits,
    // just as the button does.
    setText(&login, "PasswordEdt", QStringLiteral(" zs-pass "));
    pressEnter(child<QLineEdit>(&login, "PasswordEdt"));
    EXPECT_EQ(login.result(), QDialog::Accepted);
    EXPECT_TRUE(session().loginSucceeded);
    EXPECT_EQ(session().currentOperator, QStringLiteral("张三"));
    EXPECT_FALSE(App::endRequested());
}

TEST_F(LoginTest, CancellingTheLoginEndsTheProgram)
{
    TfrmLogin login(archive.dm());
    click(&login, "CancelBtn");
    EXPECT_TRUE(App::endRequested());
    EXPECT_TRUE(session().currentOperator.isEmpty());
}

TEST_F(LoginTest, WithoutOperatorsTheLoginGoesOnWithNobody)
{
    // With an empty operator table there is nobody to check a password against, so OK succeeds
    // with the field left empty and the session gets an empty operator name.
    archive.db().exec(QStringLiteral("delete from operator"));
    TfrmLogin login(archive.dm());
    click(&login, "OkBtn");
    EXPECT_TRUE(session().loginSucceeded);
    EXPECT_TRUE(session().currentOperator.isEmpty());
    EXPECT_FALSE(App::endRequested());
}

TEST_F(LoginTest, ReLoginAfterTwoWrongPasswordsSucceeds)
{
    session().currentOperator = administratorName();
    {
        TfrmReLogin relogin(archive.dm());
        choose(&relogin, QStringLiteral("张三"));
        // Two failures stay below the limit of three, so the right password still counts
        // afterwards.
        for (int i = 0; i < 2; ++i) {
            setText(&relogin, "PasswordEdt", QStringLiteral("bad"));
            pressEnter(child<QLineEdit>(&relogin, "PasswordEdt"));
        }
        EXPECT_EQ(recorder.texts(), (QStringList{"密码错误，请重新输入！", "密码错误，请重新输入！"}));
        setText(&relogin, "PasswordEdt", QStringLiteral("zs-pass"));
        click(&relogin, "OkBtn");
        EXPECT_EQ(relogin.result(), QDialog::Accepted);
        EXPECT_EQ(session().currentOperator, QStringLiteral("张三"));
    }
    // The count starts again with the next window.
    TfrmReLogin again(archive.dm());
    // The counter belongs to the window object, so a new window does not inherit the two failures
    // above.
    EXPECT_EQ(again.wrongPasswords(), 0);
    EXPECT_FALSE(App::endRequested());
}

TEST_F(LoginTest, ThirdWrongReLoginPasswordEndsTheProgramWithBothMessages)
{
    session().currentOperator = administratorName();
    TfrmReLogin relogin(archive.dm());
    // The script runs while runModal below is blocking. The end is requested during the third try:
    // i == 2 is the first pass where the comparison expects true.
    recorder.onNextDialog([](QDialog *window) {
        for (int i = 0; i < 3; ++i) {
            setText(window, "PasswordEdt", QStringLiteral("bad"));
            click(window, "OkBtn");
            EXPECT_EQ(App::endRequested(), i == 2);
        }
    });
    EXPECT_EQ(runModal(&relogin), QDialog::Rejected) << "the end closes the window";
    // Three tries give four messages, because the third one reports the exceeded limit first and
    // the wrong password after it.
    EXPECT_EQ(recorder.texts(), (QStringList{"密码错误，请重新输入！", "密码错误，请重新输入！",
                                             "对不起，错误密码连续输入超过三次！", "密码错误，请重新输入！"}));
    EXPECT_TRUE(recorder.ended());
    EXPECT_EQ(session().currentOperator, administratorName());
    // Nothing runs after the end.
    TfrmModifyPass later(archive.dm());
    // Once the end is requested, runModal comes back with Rejected and the window needs no script.
    EXPECT_EQ(runModal(&later), QDialog::Rejected);
}

// The same with the real widgets and event loop: a timer plays the operator,
// answering each message box and typing the password.
TEST_F(LoginTest, TheRealLoopShowsBothMessagesBeforeTheProgramEnds)
{
    session().currentOperator = administratorName();
    // setBackend hands back the recorder's backend. It is kept so that it can be reinstated before
    // the fixture is torn down.
    ui::UiBackend *scripted = ui::setBackend(nullptr); // the real message boxes
    TfrmReLogin relogin(archive.dm());
    QStringList shown;
    int attempts = 0;
    QTimer operatorPlays;
    operatorPlays.setInterval(20);
    QObject::connect(&operatorPlays, &QTimer::timeout, [&] {
        QWidget *top = QApplication::activeModalWidget();
        if (auto *box = qobject_cast<QMessageBox *>(top)) {
            // The timer ticks every 20 ms and may find the same box still open. The mark keeps its
            // text from being noted twice and its button from being clicked twice.
            if (!box->property("answered").toBool()) {
                box->setProperty("answered", true);
                shown << box->text();
                // The click is posted with the button as its receiver, so it is dropped if the box
                // disappears first.
                QTimer::singleShot(0, box->buttons().constFirst(), &QAbstractButton::click);
            }
        } else if (top == &relogin && attempts < 3 && !relogin.property("typing").toBool()) {
            ++attempts;
            // Blocks a second try from being posted before the first has run. It is cleared ahead
            // of the click, because from then on the message box is the top window.
            relogin.setProperty("typing", true);
            // Pressing OK does not return until its message box is answered. Posting the press
            // lets this handler finish first, so that later ticks can answer that box.
            QTimer::singleShot(0, &relogin, [&relogin] {
                relogin.setProperty("typing", false);
                setText(&relogin, "PasswordEdt", QStringLiteral("bad"));
                click(&relogin, "OkBtn");
            });
        }
    });
    operatorPlays.start();
    // Posted so that the modal loop starts inside exec() below, with both timers already running.
    QTimer::singleShot(0, &relogin, [&relogin] { runModal(&relogin); });
    QTimer giveUp;
    giveUp.setSingleShot(true);
    bool timedOut = false;
    // Without this limit a program that failed to end would hang the test. The flag tells this way
    // out of exec() from the expected one.
    QObject::connect(&giveUp, &QTimer::timeout, [&timedOut] {
        timedOut = true;
        QCoreApplication::quit();
    });
    giveUp.start(20000);
    QApplication::exec();
    operatorPlays.stop();
    // From here on messages are recorded again instead of being shown.
    ui::setBackend(scripted);
    EXPECT_FALSE(timedOut) << "the program did not end";
    EXPECT_EQ(shown, (QStringList{"密码错误，请重新输入！", "密码错误，请重新输入！", "对不起，错误密码连续输入超过三次！",
                                  "密码错误，请重新输入！"}));
    EXPECT_FALSE(relogin.isVisible());
}

TEST_F(LoginTest, CancellingTheReLoginKeepsTheOperator)
{
    session().currentOperator = QStringLiteral("张三");
    TfrmReLogin relogin(archive.dm());
    choose(&relogin, administratorName());
    click(&relogin, "CancelBtn");
    EXPECT_EQ(session().currentOperator, QStringLiteral("张三"));
    EXPECT_FALSE(App::endRequested());
}

TEST_F(LoginTest, LockWindowRemindsOfTheInitialPasswordUntilItIsChanged)
{
    session() = Session{administratorName(), true, false};
    {
        TfrmLock lock(archive.dm());
        // The lock window itself is not shown, so isVisible would be false for its children in
        // either case. isVisibleTo asks whether the label would appear with its parent.
        EXPECT_TRUE(child<QLabel>(&lock, "HintLbl")->isVisibleTo(&lock));
        EXPECT_EQ(child<QLabel>(&lock, "HintLbl")->text(), QStringLiteral("管理员初始密码为：888，请及时修改。"));
        EXPECT_EQ(child<QLineEdit>(&lock, "UserEdt")->text(), administratorName());
        EXPECT_FALSE(child<QLineEdit>(&lock, "UserEdt")->isEnabled());
        setText(&lock, "PasswordEdt", QStringLiteral("888"));
        click(&lock, "OkBtn");
    }
    setOperatorPassword(archive.db(), administratorName(), QStringLiteral("new-admin-pw"));
    // The hint is checked on a new window, built after the password was changed.
    TfrmLock lock(archive.dm());
    EXPECT_FALSE(child<QLabel>(&lock, "HintLbl")->isVisibleTo(&lock));
    setText(&lock, "PasswordEdt", QStringLiteral("new-admin-pw"));
    click(&lock, "OkBtn");
}

TEST_F(LoginTest, LockAndUnlock)
{
    session() = Session{QStringLiteral("张三"), true, false};
    TfrmLock lock(archive.dm());
    // Construction alone locks the session: loginSucceeded was true two lines earlier and the
    // window has not been shown.
    EXPECT_FALSE(session().loginSucceeded) << "locked while the window is open";
    EXPECT_FALSE(child<QLabel>(&lock, "HintLbl")->isVisibleTo(&lock));
    // Four tries is one more than the number at which the re-login window ends the program.
    for (int i = 0; i < 4; ++i) { // unlimited tries
        setText(&lock, "PasswordEdt", QStringLiteral("nope"));
        click(&lock, "OkBtn");
        EXPECT_EQ(recorder.last().text, QStringLiteral("请输入正确的登陆密码解除锁定！"));
        EXPECT_EQ(recorder.last().caption, QStringLiteral("密码错误"));
        EXPECT_EQ(recorder.last().icon, MsgIcon::Warning);
    }
    setText(&lock, "PasswordEdt", QStringLiteral("zs-pass"));
    click(&lock, "OkBtn");
    EXPECT_EQ(lock.result(), QDialog::Accepted);
    EXPECT_TRUE(session().loginSucceeded);
    EXPECT_TRUE(session().returnFromLock);
    EXPECT_FALSE(App::endRequested());
    EXPECT_TRUE(archive.dm().isConnected());
}

TEST_F(LoginTest, ClosingTheLockWindowDisconnectsAndEnds)
{
    session() = Session{QStringLiteral("张三"), true, false};
    TfrmLock lock(archive.dm());
    click(&lock, "CancelBtn");
    EXPECT_TRUE(App::endRequested());
    EXPECT_FALSE(archive.dm().isConnected());
}

TEST_F(LoginTest, PasswordChangeChecksInOrder)
{
    session() = Session{QStringLiteral("张三"), true, false};
    TfrmModifyPass window(archive.dm());
    activate(&window);
    EXPECT_EQ(child<QLineEdit>(&window, "UserEdt")->text(), QStringLiteral("张三"));
    EXPECT_FALSE(child<QLineEdit>(&window, "UserEdt")->isEnabled());
    struct Step {
        const char *oldPw, *newPw, *confirm, *message, *focus;
    };
    // Every row has an earlier rule satisfied and breaks the next one, which fixes the order of
    // the checks. The old password x is wrong from the second row on, yet it is reported in the
    // last row alone, so the stored password is compared after the form checks. A single blank
    // counts as empty.
    const Step steps[] = {
        {" ", "a", "a", "请填写原始密码！", "OldPassEdt"},
        {"x", "", "a", "请填写新密码！", "NewPassEdt"},
        {"x", "a", " ", "请输入确认密码！", "ConfirmPassEdt"},
        {"x", "a", "b", "两次输入的新密码不一致！", "ConfirmPassEdt"},
        {"x", "it's", "it's", "修改的密码中不能出现引号！", "NewPassEdt"},
        {"x", "a", "a", "原密码错误！无权修改。", "OldPassEdt"},
    };
    for (const Step &s : steps) {
        setText(&window, "OldPassEdt", QString::fromUtf8(s.oldPw));
        setText(&window, "NewPassEdt", QString::fromUtf8(s.newPw));
        setText(&window, "ConfirmPassEdt", QString::fromUtf8(s.confirm));
        click(&window, "OkBtn");
        EXPECT_EQ(recorder.last().text, QString::fromUtf8(s.message));
        EXPECT_TRUE(child<QWidget>(&window, s.focus)->hasFocus()) << s.message;
    }
    EXPECT_EQ(recorder.last().caption, QStringLiteral("错误"));
    EXPECT_EQ(recorder.last().icon, MsgIcon::Critical);

    // Surrounding blanks are ignored here too: the old password still matches, and "new-pw "
    // agrees with its confirmation.
    setText(&window, "OldPassEdt", QStringLiteral(" zs-pass"));
    setText(&window, "NewPassEdt", QStringLiteral("new-pw "));
    setText(&window, "ConfirmPassEdt", QStringLiteral("new-pw"));
    click(&window, "OkBtn");
    EXPECT_EQ(recorder.last().text, QStringLiteral("新密码修改成功！"));
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_TRUE(passwordMatches(archive.db(), QStringLiteral("张三"), QStringLiteral("new-pw")));
    EXPECT_FALSE(passwordMatches(archive.db(), QStringLiteral("张三"), QStringLiteral("zs-pass")));
}

TEST_F(LoginTest, PasswordChangeEnterMovesToTheConfirmButton)
{
    session() = Session{QStringLiteral("张三"), true, false};
    TfrmModifyPass window(archive.dm());
    activate(&window);
    child<QLineEdit>(&window, "OldPassEdt")->setFocus();
    // Three presses walk from field to field and end on the button, leaving the change itself to a
    // deliberate press.
    for (const char *field : {"OldPassEdt", "NewPassEdt", "ConfirmPassEdt"})
        pressEnter(child<QLineEdit>(&window, field));
    EXPECT_TRUE(child<QWidget>(&window, "OkBtn")->hasFocus());
    EXPECT_TRUE(recorder.messages().isEmpty()) << "Enter does not press the button";
}

TEST_F(LoginTest, MainWindowRunsTheLoginOnItsFirstShow)
{
    TfrmMain main(archive.dm());
    QSignalSpy loggedIn(&main, &TfrmMain::loggedIn);
    recorder.onNextDialog([](QDialog *login) {
        EXPECT_EQ(login->windowTitle(), QStringLiteral("登陆"));
        setText(login, "PasswordEdt", QStringLiteral("888"));
        click(login, "OkBtn");
    });
    main.show();
    // The login starts from the event loop after show() has returned, so the test has to wait for
    // the signal.
    EXPECT_TRUE(loggedIn.wait(2000));
    EXPECT_EQ(session().currentOperator, administratorName());

    // Showing it again (after the lock window) runs no second login.
    main.hide();
    main.show();
    // Leaves time for a login posted by the second show to appear before the dialogs are counted.
    QTest::qWait(50);
    EXPECT_EQ(recorder.dialogsShown().size(), 1);
}

// An office's archive on a server: the login lists the operators through a
// role that reads nothing else, and the program then works as the operator's
// own role, whose password the server checks and the operator changes.
TEST_F(LoginTest, OnAServerTheOperatorLogsInAsTheirOwnRole)
{
    if (!PgServer::available())
        GTEST_SKIP() << "PostgreSQL 15 is not installed";
    PgServer server;
    ASSERT_TRUE(server.isRunning()) << server.failure().toStdString();
    {
        const std::unique_ptr<Database> owner = Database::openServer(server.connectionString());
        uploadArchive(archive.db(), *owner);
        // The upload must come first because it creates the role. Its server password differs from
        // the one in the file, so the test can tell which of the two is checked.
        owner->execScript(QStringLiteral("ALTER ROLE \"张三\" PASSWORD 'zs-server'"));
    }
    // Removes the user part up to the next blank, so the owner's name is not carried into the
    // clerk's connection.
    const QString clerkUri = QString(server.connectionString()).remove(QRegularExpression(QStringLiteral("user=\\S+")));
    const std::unique_ptr<DM_Data> data = DM_Data::openServerForLogin(clerkUri);
    EXPECT_THROW(data->UniCon1().query(QStringLiteral("select Name from baseinfo")), DbError)
        << "the listing role reads nothing but the operators' names";

    TfrmLogin login(*data);
    auto *combo = child<QComboBox>(&login, "UserCmb");
    ASSERT_EQ(combo->count(), 2);
    choose(&login, QStringLiteral("张三"));
    setText(&login, "PasswordEdt", QStringLiteral("zs-pass")); // the file's password is not the server's
    click(&login, "OkBtn");
    EXPECT_EQ(recorder.last().text, QStringLiteral("密码错误，请重新输入！"));
    EXPECT_FALSE(session().loginSucceeded);
    setText(&login, "PasswordEdt", QStringLiteral("zs-server"));
    click(&login, "OkBtn");
    EXPECT_TRUE(session().loginSucceeded);
    // The data module stays the same object, but its connection now runs as the operator. The
    // equal row counts below show that this role can read what the listing role could not.
    EXPECT_EQ(data->UniCon1().serverUser(), QStringLiteral("张三"));
    EXPECT_EQ(data->UniCon1().scalar(QStringLiteral("select count(*) from baseinfo")).toInt(),
              archive.db().scalar(QStringLiteral("select count(*) from baseinfo")).toInt());

    // 修改口令 changes the role's password.
    TfrmModifyPass change(*data);
    setText(&change, "OldPassEdt", QStringLiteral("zs-server"));
    setText(&change, "NewPassEdt", QStringLiteral("new-pass"));
    setText(&change, "ConfirmPassEdt", QStringLiteral("new-pass"));
    click(&change, "OkBtn");
    EXPECT_EQ(recorder.last().text, QStringLiteral("新密码修改成功！"));
    // Asking the server about both passwords shows that the role itself was changed, and that the
    // old one stopped working.
    EXPECT_TRUE(data->UniCon1().serverAccepts(QStringLiteral("张三"), QStringLiteral("new-pass")));
    EXPECT_FALSE(data->UniCon1().serverAccepts(QStringLiteral("张三"), QStringLiteral("zs-server")));
}
