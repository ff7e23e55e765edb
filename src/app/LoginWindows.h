#pragma once

#include "ui/ModalWindow.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qh {

class DM_Data;

// "登陆": chooses the operator of this run. Closing it without a successful
// login ends the program.
class TfrmLogin : public ModalWindow {
    Q_OBJECT
public:
    explicit TfrmLogin(DM_Data &data, QWidget *parent = nullptr);

protected:
    void onClosing() override;

private:
    void okClicked();

    DM_Data &m_data;

    QComboBox *m_user;
    QLineEdit *m_password;
};

// "操作员重新登陆": hands the run to another operator; the third wrong password
// in a row ends the program.
class TfrmReLogin : public ModalWindow {
    Q_OBJECT
public:
    explicit TfrmReLogin(DM_Data &data, QWidget *parent = nullptr);
    int wrongPasswords() const { return m_wrong; }

private:
    void okClicked();

    DM_Data &m_data;

    QComboBox *m_user;
    QLineEdit *m_password;
    int m_wrong = 0;
};

// "暂时离开......": locks the program until the operator's password is typed;
// closing it without that ends the program.
class TfrmLock : public ModalWindow {
    Q_OBJECT
public:
    explicit TfrmLock(DM_Data &data, QWidget *parent = nullptr);

protected:
    void onClosing() override;

private:
    void okClicked();

    DM_Data &m_data;

    QLineEdit *m_password;
};

// "修改口令": the current operator changes their own password.
class TfrmModifyPass : public ModalWindow {
    Q_OBJECT
public:
    explicit TfrmModifyPass(DM_Data &data, QWidget *parent = nullptr);

private:
    void okClicked();

    DM_Data &m_data;

    QLineEdit *m_user;
    QLineEdit *m_old;
    QLineEdit *m_new;
    QLineEdit *m_confirm;
};

} // namespace qh
