#pragma once

#include "RecordRules.h"
#include "ui/ModalWindow.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace qh {

class DM_Data;
class ListModel;

// The entry form of a kind of side record ("劳动合同信息录入" / "…修改"): 编号
// with the employee picker, the employee's values read-only, the kind's fields
// in Enter order, 确定(&O) and 取消(&C). Adding keeps the form open for the next
// record; editing changes the list's current record and closes. A kind whose
// rows stand on their own (the note books) gets its fields in one column,
// 保存(&S) and 退出(&X), and no employee.
class TfrmRecordEntry : public ModalWindow {
    Q_OBJECT
public:
    // Return: the return of a leave ("销假"), only the days and the return date can change.
    enum class Mode { Add, Edit, Return };
    TfrmRecordEntry(DM_Data &data, const RecordKind &kind, Mode mode, QWidget *parent = nullptr);

    // The field's widget by column ("BID" for 编号).
    QWidget *field(const QString &column) const { return m_widgets.value(column); }
    QString fieldText(const QString &column) const;
    // What happens when a field is left: the check and normalisation of its
    // text, or the look-up of the employee for 编号. False when refused.
    bool leaveField(QWidget *widget);
    void save();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildStandaloneForm();
    void saveStandalone();
    void pickEmployee();
    void followDerivedDate();
    bool isSelectOnClick(QWidget *widget) const;
    void lookUpEmployee();
    void fillFromCurrentRow();
    void clearForNext();
    void setFieldText(const QString &column, const QString &text);
    void focusColumn(const QString &column);
    RecordEntry entry() const;
    // What a change is compared with: the row's values when shown and the texts the form showed.
    void rememberShownRow();
    // Says which fields another program changed since the form showed them; false for none.
    bool saidChangedMeanwhile(const QStringList &columns, const QString &changedBy);

    DM_Data &m_data;
    const RecordKind &m_kind;
    Mode m_mode;
    ListModel &m_list;
    // The record an edit or a return writes: the list's current one when the form opened.
    const qint64 m_recordId;
    QLineEdit *m_bid = nullptr;
    QToolButton *m_pick = nullptr;
    QPushButton *m_ok = nullptr;
    QHash<QString, QWidget *> m_widgets;       // record and employee columns
    QHash<QWidget *, const RecordField *> m_fieldOf;
    bool m_checking = false;
    // Counts the saves: a field check deferred before a save is dropped by it.
    int m_saveRound = 0;
    Record m_read;                  // the record's stored values when the form showed it
    QHash<QString, QString> m_shown; // the texts the form showed then
};

} // namespace qh
