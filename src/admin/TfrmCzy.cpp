/*
 * Shows the operators and lets the user add one or delete the current one. Each handler first
 * checks its input and shows a message on refusal, and only then touches the database inside
 * runCommand. The rows come from a list model owned by the data module, which the window borrows
 * while it is open. The grid, the new current row and the deletion all work on that same model.
 */
#include "TfrmCzy.h"

#include "OperatorRules.h"
#include "PasswordHash.h"
#include "Session.h"
#include "data/DM_Data.h"
#include "ui/DataGrid.h"
#include "ui/EnterChain.h"
#include "ui/Msg.h"
#include "ui/RunCommand.h"
#include "ui/WidgetKit.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qh {

// UniQuery8 is also the list of the permission window and of the item name window, so this window
// registers it with releaseOnClose instead of treating it as its own.
TfrmCzy::TfrmCzy(DM_Data &data, QWidget *parent) : ModalWindow(parent), m_list(data.UniQuery8()), m_data(data)
{
    setObjectName(QStringLiteral("frmCzy"));
    setWindowTitle(QStringLiteral("添加或删除操作员"));
    releaseOnClose(m_list);

    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_grid->setColumns({{QStringLiteral("username"), QStringLiteral("操作员列表"), 180}});
    m_grid->setMinimumSize(220, 260);

    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("NameEdt"));
    m_password = new QLineEdit(this);
    // The same limit that verifyPassword applies: a longer password could be stored but would be
    // refused at every login.
    m_password->setMaxLength(kMaxPasswordLength);
    m_password->setObjectName(QStringLiteral("PasswordEdt"));
    m_add = namedButton(this, QStringLiteral("添加(&A)"), "AddBtn");
    auto *remove = namedButton(this, QStringLiteral("删除(&D)"), "DelBtn");
    auto *cancel = namedButton(this, QStringLiteral("取消(&C)"), "CancelBtn");

    auto *entry = new QGroupBox(QStringLiteral("操作员信息"), this);
    auto *form = new QGridLayout(entry);
    form->addWidget(new QLabel(QStringLiteral("操作员名："), entry), 0, 0);
    form->addWidget(m_name, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("登陆密码："), entry), 1, 0);
    form->addWidget(m_password, 1, 1);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(m_add);
    buttons->addWidget(remove);
    buttons->addWidget(cancel);
    buttons->addStretch();
    auto *right = new QVBoxLayout;
    right->addWidget(entry);
    right->addLayout(buttons);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(right);

    // Enter leads from the name to the password and on to the add button; the tab order below
    // follows the same path.
    new EnterChain({m_name, m_password}, m_add, this);
    connect(m_add, &QPushButton::clicked, this, &TfrmCzy::addClicked);
    connect(remove, &QPushButton::clicked, this, &TfrmCzy::deleteClicked);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    setTabOrder(m_name, m_password);
    setTabOrder(m_password, m_add);

    openOperatorList(m_data.UniCon1(), m_list);
    m_grid->setList(&m_list);
}

void TfrmCzy::addClicked()
{
    // The password is trimmed before hashing because passwordMatches trims what is typed at login;
    // a hash that included outer spaces could not match. Input of spaces alone counts as empty for
    // both boxes.
    const QString name = m_name->text().trimmed();
    const QString password = m_password->text().trimmed();
    if (name.isEmpty()) {
        Msg::info(QStringLiteral("请填写操作员名！"));
        m_name->setFocus();
        return;
    }
    if (password.isEmpty()) {
        Msg::info(QStringLiteral("请填写该操作员的登陆密码！"));
        m_password->setFocus();
        return;
    }
    // The flag carries the finding out of the command, so that the message appears after the
    // database work has ended. It is looked at only when runCommand succeeded, since after a
    // failure it would say nothing about the name.
    bool duplicate = false;
    if (!runCommand([&] {
            duplicate = operatorExists(m_data.UniCon1(), name);
            if (!duplicate)
                m_list.setCurrentKey(addOperator(m_data.UniCon1(), name, password)); // the new operator, as the current row
        }))
        return;
    // Both boxes keep their text here, so the user only has to change the name.
    if (duplicate) {
        Msg::error(QStringLiteral("操作员名称重复，请检查！"), QStringLiteral("提醒"));
        m_name->setFocus();
        return;
    }
    Msg::info(QStringLiteral("操作员添加成功！"));
    m_name->clear();
    m_password->clear();
    m_name->setFocus();
}

void TfrmCzy::deleteClicked()
{
    if (!m_list.isOpen() || m_list.isEmpty()) {
        Msg::info(QStringLiteral("表格内没有要删除的数据！"));
        return;
    }
    const QString name = m_list.fieldText(QStringLiteral("username"));
    if (name == session().currentOperator) {
        Msg::error(QStringLiteral("不能删除当前登陆操作员！"), QStringLiteral("提示"));
        return;
    }
    // Trimmed before comparing, so the administrator stays protected even if the stored name has
    // spaces around it.
    if (name.trimmed() == administratorName()) {
        Msg::info(QStringLiteral("不能删除超级用户“管理员”！"));
        return;
    }
    if (!Msg::ask(QStringLiteral("确实要删除操作员〖") + name + QStringLiteral("〗吗？")))
        return;
    // The name serves the checks and the question, while the row is deleted by its key. Nothing
    // after this depends on the outcome, so the result of runCommand is not used.
    runCommand([&] {
        deleteOperator(m_data.UniCon1(), m_list.currentKey().toLongLong());
    });
}

} // namespace qh
