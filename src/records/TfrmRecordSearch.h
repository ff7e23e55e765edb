#pragma once

#include "RecordRules.h"
#include "ui/ModalWindow.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace qh {

class DM_Data;

// The search form of a kind of side record ("查询系统"): fuzzy or exact, one
// criterion, a text, a date range or an amount with its operator. 查询(&S)
// replaces the list window's rows with the records found and closes.
class TfrmRecordSearch : public ModalWindow {
    Q_OBJECT
public:
    TfrmRecordSearch(DM_Data &data, const RecordKind &kind, QWidget *parent = nullptr);

    void chooseCriterion(int index);
    void search();

private:
    bool checkAmount();

    DM_Data &m_data;
    const RecordKind &m_kind;
    QRadioButton *m_fuzzy;
    QComboBox *m_criterion;
    QLineEdit *m_text;
    QDateEdit *m_from;
    QLabel *m_to;
    QDateEdit *m_until;
    QComboBox *m_operator;
    QLineEdit *m_amount;
    QLineEdit *m_number;
    QComboBox *m_choice;
};

} // namespace qh
