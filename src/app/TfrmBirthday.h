#pragma once

#include "data/ListModel.h"

#include <QDialog>
#include <QFrame>
#include <QPointer>

class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QSpinBox;

namespace qh {

class DataGrid;
class DM_Data;
class TfrmBirthdaySet;

// "生日提醒": the current employees whose birthday falls in a period, shown
// inside the main window in place of its grid. It keeps its own rows, so
// windows opened meanwhile do not change them.
class TfrmBirthday : public QFrame {
    Q_OBJECT
public:
    explicit TfrmBirthday(DM_Data &data, QWidget *parent = nullptr);

    DataGrid *grid() const { return m_grid; }
    const ListModel &rows() const { return m_rows; }
    QDateEdit *fromPicker() const { return m_from; }
    QDateEdit *toPicker() const { return m_to; }
    // The "M 月D 日" text of a date.
    static QString monthDayText(const QDate &day);

    // 查询(&S); false after a message.
    bool search();
    void exportList();
    void printList();
    // 设置: the birthday settings, unless they are open.
    TfrmBirthdaySet *openSettings();
    void setDays(int days);

signals:
    void closed();

private:
    bool load();

    DM_Data &m_data;
    ListModel m_rows;
    QGroupBox *m_group;
    QDateEdit *m_from;
    QDateEdit *m_to;
    QLineEdit *m_fromText;
    QLineEdit *m_toText;
    DataGrid *m_grid;
    QPointer<TfrmBirthdaySet> m_settings;
};

// "生日提醒设置": the start-up switch and the days ahead.
class TfrmBirthdaySet : public QDialog {
    Q_OBJECT
public:
    explicit TfrmBirthdaySet(DM_Data &data, QWidget *parent = nullptr);
    // 确定(&O); false after a message.
    bool save();

signals:
    void daysSaved(int days);

private:
    DM_Data &m_data;
    QCheckBox *m_onStart;
    QSpinBox *m_days;
};

} // namespace qh
