#pragma once

#include "TfrmEmployeeChange.h"

class QComboBox;

namespace qh {

// "员工离职": marks the employee selected in the main grid as having left.
class Tfrmlizhi : public TfrmEmployeeChange {
    Q_OBJECT
public:
    Tfrmlizhi(DM_Data &data, const QString &bid, QWidget *parent = nullptr);
    void save();

signals:
    // The personnel list was read again: the head count changes.
    void personnelChanged();

private:
    QComboBox *m_reason;
};

} // namespace qh
