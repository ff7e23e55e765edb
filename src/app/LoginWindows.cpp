/*
 * Builds the windows for login, re-login, locking and changing the password, and runs their
 * checks. Each OK handler tests the password with passwordMatches and, on failure, keeps the
 * window open. The two logins then switch the server role where there is one, and only after that
 * record the new operator in the session and the change log. Login and lock share
 * session().loginSucceeded: the constructor clears it, success sets it before accept(), and
 * onClosing ends the program if it is still false.
 */
#include "LoginWindows.h"

#include "PictureStrip.h"
#include "admin/OperatorRules.h"
#include "admin/PasswordHash.h"
#include "admin/Session.h"
#include "data/AppPaths.h"
#include "data/ChangeLog.h"
#include "data/DM_Data.h"
#include "ui/Dialogs.h"
#include "ui/EnterChain.h"
#include "ui/Msg.h"
#include "ui/RunCommand.h"
#include "ui/QuoteGuard.h"
#include "ui/WidgetKit.h"

#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qh {

namespace {

QLineEdit *passwordBox(QWidget *parent, const char *name)
{
    // The object name matters beyond layout: it identifies the box to code that looks up child
    // widgets by name.
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setEchoMode(QLineEdit::Password);
    edit->setMaxLength(kMaxPasswordLength);
    return edit;
}

QComboBox *operatorList(Database &db, QWidget *parent)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(QStringLiteral("UserCmb"));
    // Not editable, so the name passed on by the handlers is one of the names read when the window
    // was built, or empty when there were none.
    combo->setEditable(false);
    combo->addItems(operatorNames(db));
    if (combo->count() > 0)
        combo->setCurrentIndex(0);
    return combo;
}

// Strip, group with the operator and password rows, buttons on the right of the group.
void layOutLogin(QDialog *window, const QString &groupCaption, QComboBox *user, QLineEdit *password,
                 QPushButton *ok, QPushButton *cancel)
{
    auto *group = new QGroupBox(groupCaption, window);
    auto *form = new QGridLayout(group);
    form->addWidget(new QLabel(QStringLiteral("操作员："), group), 0, 0);
    form->addWidget(user, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("密  码："), group), 1, 0);
    form->addWidget(password, 1, 1);
    form->setColumnStretch(1, 1);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    // The stretch takes the spare height, keeping both buttons at the top beside the group.
    buttons->addStretch();
    auto *body = new QHBoxLayout;
    body->addWidget(group, 1);
    body->addLayout(buttons);
    auto *layout = new QVBoxLayout(window);
    // No margin at the sides or top lets the picture strip reach the window's edges. The 10-pixel
    // side margins are given to the inner layout instead, which holds everything below the strip.
    layout->setContentsMargins(0, 0, 0, 10);
    layout->addWidget(new PictureStrip(window));
    auto *inner = new QVBoxLayout;
    inner->setContentsMargins(10, 0, 10, 0);
    inner->addLayout(body);
    layout->addLayout(inner);
}

} // namespace

// ---------------------------------------------------------------- login

TfrmLogin::TfrmLogin(DM_Data &data, QWidget *parent) : ModalWindow(parent), m_data(data)
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("登陆"));
    // Cleared before anything else can close the window, so a success left over from an earlier
    // login can't make onClosing treat a cancel as a login.
    session().loginSucceeded = false;
    // Creates the backup folder with its missing parents; an existing one is left as it is.
    QDir().mkpath(paths::inAppDir(QStringLiteral("backup")));

    m_user = operatorList(m_data.UniCon1(), this);
    m_password = passwordBox(this, "PasswordEdt");
    auto *ok = namedButton(this, QStringLiteral("确定(&O)"), "OkBtn");
    auto *cancel = namedButton(this, QStringLiteral("取消(&C)"), "CancelBtn");
    ok->setDefault(true);
    layOutLogin(this, QStringLiteral("单机版_操作员登陆"), m_user, m_password, ok, cancel);

    auto *chain = new EnterChain({m_user, m_password}, ok, this);
    chain->confirmOnEnter(m_password);
    connect(ok, &QPushButton::clicked, this, &TfrmLogin::okClicked);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    ok->setFocus();
}

void TfrmLogin::okClicked()
{
    // The order matters: check the password, switch the server role, then record the operator. A
    // failure at either of the first two steps returns with the session's operator unchanged and
    // the window still open.
    const QString name = m_user->currentText().trimmed();
    // With no operator at all there is nobody to check; every permission check then refuses.
    bool matches = m_user->count() == 0;
    // With an empty operator list, matches is already true and the || skips the password query. A
    // false result from runCommand means the check itself did not complete, which is kept apart
    // from a wrong password below.
    if (!runCommand([&] { matches = matches || passwordMatches(m_data.UniCon1(), name, m_password->text()); }))
        return;
    if (!matches) {
        Msg::warning(QStringLiteral("密码错误，请重新输入！"));
        // Focus and selection together let the operator type the next attempt straight over the
        // wrong one.
        m_password->setFocus();
        m_password->selectAll();
        return;
    }
    // On a server the program works as the operator's own role from now on.
    if (m_data.UniCon1().isServer() && !runCommand([&] { m_data.workAs(name, m_password->text().trimmed()); }))
        return;
    // The session and the change log each keep the operator's name, so both must be set, or later
    // changes would be logged under the previous one.
    session().currentOperator = name;
    changelog::setOperator(name);
    // Must precede accept(): onClosing reads the flag, and finding it false would end the program
    // after a valid login.
    session().loginSucceeded = true;
    accept();
}

void TfrmLogin::onClosing()
{
    // Reached on cancel as well as after success; the flag alone tells them apart.
    if (!session().loginSucceeded)
        App::requestEnd();
}

// ---------------------------------------------------------------- re-login

TfrmReLogin::TfrmReLogin(DM_Data &data, QWidget *parent) : ModalWindow(parent), m_data(data)
{
    setObjectName(QStringLiteral("frmReLogin"));
    setWindowTitle(QStringLiteral("操作员重新登陆"));
    // loginSucceeded is not touched in this window, so cancelling simply leaves the current
    // operator at work.
    m_user = operatorList(m_data.UniCon1(), this);
    m_password = passwordBox(this, "PasswordEdt");
    auto *ok = namedButton(this, QStringLiteral("确定(&O)"), "OkBtn");
    auto *cancel = namedButton(this, QStringLiteral("取消(&C)"), "CancelBtn");
    layOutLogin(this, QStringLiteral("操作员重新登陆"), m_user, m_password, ok, cancel);

    auto *chain = new EnterChain({m_user, m_password}, ok, this);
    chain->confirmOnEnter(m_password);
    connect(ok, &QPushButton::clicked, this, &TfrmReLogin::okClicked);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmReLogin::okClicked()
{
    const QString name = m_user->currentText().trimmed();
    // Starts false whatever the list holds: unlike the first login, an empty operator list does
    // not let anyone through.
    bool matches = false;
    if (!runCommand([&] { matches = passwordMatches(m_data.UniCon1(), name, m_password->text()); }))
        return;
    if (!matches) {
        // Counts wrong passwords only; a check that failed in runCommand has already returned.
        // With m_wrong at 0, the first two misses raise it to 2, and the third finds 2 and
        // requests the end of the program.
        if (m_wrong >= 2) {
            Msg::warning(QStringLiteral("对不起，错误密码连续输入超过三次！"));
            App::requestEnd();
        }
        ++m_wrong;
        Msg::warning(QStringLiteral("密码错误，请重新输入！"));
        m_password->setFocus();
        m_password->selectAll();
        return;
    }
    if (m_data.UniCon1().isServer() && !runCommand([&] { m_data.workAs(name, m_password->text().trimmed()); }))
        return;
    // Changed only after the role switch succeeded, so the recorded operator and the database role
    // stay in step on a server.
    session().currentOperator = name;
    changelog::setOperator(name);
    accept();
}

// ---------------------------------------------------------------- lock

TfrmLock::TfrmLock(DM_Data &data, QWidget *parent) : ModalWindow(parent), m_data(data)
{
    setObjectName(QStringLiteral("frmLock"));
    setWindowTitle(QStringLiteral("暂时离开......"));
    // From here on the lock counts as unsolved: closing the window in any way before okClicked
    // succeeds ends the program.
    session().loginSucceeded = false;

    auto *user = new QLineEdit(session().currentOperator, this);
    user->setObjectName(QStringLiteral("UserEdt"));
    // The name is shown but can't be edited, as only the operator who locked the program may
    // unlock it; okClicked takes the name from the session, not from this box.
    user->setEnabled(false);
    m_password = passwordBox(this, "PasswordEdt");
    auto *ok = namedButton(this, QStringLiteral("确定(&O)"), "OkBtn");
    auto *close = namedButton(this, QStringLiteral("关闭(&C)"), "CancelBtn");
    auto *hint = new QLabel(QStringLiteral("管理员初始密码为：") + initialAdministratorPassword() +
                                QStringLiteral("，请及时修改。"),
                            this);
    hint->setObjectName(QStringLiteral("HintLbl"));
    hint->setStyleSheet(QStringLiteral("color: #b00000;"));
    hint->setVisible(passwordMatches(m_data.UniCon1(), session().currentOperator.trimmed(), initialAdministratorPassword()));

    auto *form = new QGridLayout;
    form->addWidget(new QLabel(QStringLiteral("操 作 员"), this), 0, 0);
    form->addWidget(user, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("密    码"), this), 1, 0);
    form->addWidget(m_password, 1, 1);
    form->addWidget(hint, 2, 0, 1, 2);
    auto *buttons = buttonRow({ok, close});
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 10);
    layout->addWidget(new PictureStrip(this));
    auto *inner = new QVBoxLayout;
    inner->setContentsMargins(12, 0, 12, 0);
    inner->addLayout(form);
    inner->addLayout(buttons);
    layout->addLayout(inner);

    new EnterChain({m_password}, ok, this);
    connect(ok, &QPushButton::clicked, this, &TfrmLock::okClicked);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    m_password->setFocus();
}

void TfrmLock::okClicked()
{
    // The operator doesn't change here, so neither the server role nor the change log's operator
    // needs setting again.
    if (!passwordMatches(m_data.UniCon1(), session().currentOperator.trimmed(), m_password->text())) {
        Msg::warning(QStringLiteral("请输入正确的登陆密码解除锁定！"), QStringLiteral("密码错误"));
        m_password->setFocus();
        m_password->selectAll();
        return;
    }
    // Tells the rest of the program that this success came from unlocking and not from a fresh
    // login. Both flags are set before accept(), since onClosing depends on the second.
    session().returnFromLock = true;
    session().loginSucceeded = true;
    accept();
}

void TfrmLock::onClosing()
{
    if (session().loginSucceeded)
        return;
    // Without the right password the database connection is dropped first, and then the program is
    // asked to end.
    m_data.disconnect();
    App::requestEnd();
}

// ---------------------------------------------------------------- password change

TfrmModifyPass::TfrmModifyPass(DM_Data &data, QWidget *parent) : ModalWindow(parent), m_data(data)
{
    setObjectName(QStringLiteral("frmModifyPass"));
    setWindowTitle(QStringLiteral("修改口令"));
    m_user = new QLineEdit(session().currentOperator, this);
    m_user->setObjectName(QStringLiteral("UserEdt"));
    m_user->setEnabled(false);
    m_old = passwordBox(this, "OldPassEdt");
    m_new = passwordBox(this, "NewPassEdt");
    m_confirm = passwordBox(this, "ConfirmPassEdt");
    auto *ok = namedButton(this, QStringLiteral("确定(O)"), "OkBtn");
    auto *cancel = namedButton(this, QStringLiteral("取消(&C)"), "CancelBtn");

    auto *form = new QGridLayout;
    // The list order is the row order on screen: the index r is used as the grid row for both the
    // label and its box.
    const QList<QPair<QString, QLineEdit *>> rows = {{QStringLiteral("当前用户："), m_user},
                                                     {QStringLiteral("原 密 码："), m_old},
                                                     {QStringLiteral("新 密 码："), m_new},
                                                     {QStringLiteral("确认密码："), m_confirm}};
    for (int r = 0; r < rows.size(); ++r) {
        form->addWidget(new QLabel(rows[r].first, this), r, 0);
        form->addWidget(rows[r].second, r, 1);
    }
    form->setColumnMinimumWidth(1, 200);
    auto *buttons = buttonRow({ok, cancel});
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    new EnterChain({m_old, m_new, m_confirm}, ok, this);
    connect(ok, &QPushButton::clicked, this, &TfrmModifyPass::okClicked);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_old->setFocus();
}

void TfrmModifyPass::okClicked()
{
    // All three entries are trimmed before they are compared or stored, so " ab " is saved as
    // "ab", and a password of blanks counts as not filled in.
    const QString oldPassword = m_old->text().trimmed();
    const QString newPassword = m_new->text().trimmed();
    const QString confirmation = m_confirm->text().trimmed();
    // Shows the message and puts the focus in the box at fault. It returns nothing, which is why
    // the checks below can leave the handler with "return refuse(...)".
    auto refuse = [](const QString &message, QLineEdit *field) {
        Msg::info(message);
        field->setFocus();
    };
    if (oldPassword.isEmpty())
        return refuse(QStringLiteral("请填写原始密码！"), m_old);
    if (newPassword.isEmpty())
        return refuse(QStringLiteral("请填写新密码！"), m_new);
    if (confirmation.isEmpty())
        return refuse(QStringLiteral("请输入确认密码！"), m_confirm);
    // Compared only once both are known to be filled in, so a forgotten confirmation gets its own
    // message rather than this one.
    if (newPassword != confirmation)
        return refuse(QStringLiteral("两次输入的新密码不一致！"), m_confirm);
    // Testing the new password is enough, because the confirmation has just been found equal to
    // it.
    if (rejectQuotes(m_new, QStringLiteral("修改的密码")))
        return;
    bool oldMatches = false;
    // Check and change run in one command, so a database failure in either returns here without a
    // success message. The new password is written only when the old one matched.
    if (!runCommand([&] {
            oldMatches = passwordMatches(m_data.UniCon1(), m_user->text(), oldPassword);
            if (oldMatches)
                setOperatorPassword(m_data.UniCon1(), m_user->text(), newPassword);
        }))
        return;
    // Getting here means the command completed, so false can only mean a wrong old password, and
    // nothing was written.
    if (!oldMatches) {
        Msg::error(QStringLiteral("原密码错误！无权修改。"));
        m_old->setFocus();
        return;
    }
    Msg::info(QStringLiteral("新密码修改成功！"));
    accept();
}

} // namespace qh
