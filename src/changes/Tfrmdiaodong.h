#pragma once

#include "TfrmEmployeeChange.h"

class QComboBox;
class QLineEdit;

namespace qh {

// "员工调动": moves the employee selected in the main grid to another
// department, work type, position or technical title.
class Tfrmdiaodong : public TfrmEmployeeChange {
    Q_OBJECT
public:
    Tfrmdiaodong(DM_Data &data, const QString &bid, QWidget *parent = nullptr);
    void save();

private:
    QLineEdit *m_department;
    QComboBox *m_workType;
    QComboBox *m_business;
    QComboBox *m_technical;
    QLineEdit *m_memo;
};

} // namespace qh
