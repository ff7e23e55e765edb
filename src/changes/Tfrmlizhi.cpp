/*
 * Records that an employee has left, with a date and a reason picked from a list or typed. The
 * base class shows the present values and runs the check and the write; this code supplies the
 * reason and tells listeners when the record is saved.
 */
#include "Tfrmlizhi.h"

#include "codes/CodeTables.h"
#include "data/DM_Data.h"
#include "ui/EnterChain.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qh {

Tfrmlizhi::Tfrmlizhi(DM_Data &data, const QString &bid, QWidget *parent)
    : TfrmEmployeeChange(data, bid, QStringLiteral("离职日期："), QStringLiteral("离职前信息"), parent)
{
    setObjectName(QStringLiteral("frmlizhi"));
    setWindowTitle(QStringLiteral("员工离职"));
    auto *row = new QHBoxLayout;
    m_reason = new QComboBox(this);
    m_reason->setObjectName(QStringLiteral("ReasonCmb"));
    m_reason->setEditable(true); // a reason not in the list may be typed
    m_reason->addItems(codeValues(m_data.UniCon1(), QStringLiteral("ligang_set"), QStringLiteral("ligang")));
    // Filling the combo selects its first item; -1 undoes that, so no reason is recorded that
    // nobody chose.
    m_reason->setCurrentIndex(-1);
    row->addWidget(new QLabel(QStringLiteral("离职原因："), this));
    row->addWidget(m_reason, 1);
    m_layout->addLayout(row);
    QPushButton *ok = addButtons();
    new EnterChain({m_reason}, ok, this);
    connect(ok, &QPushButton::clicked, this, &Tfrmlizhi::save);
    m_reason->setFocus();
    setMinimumWidth(520);
}

void Tfrmlizhi::save()
{
    const ResignationEntry entry{m_date->date(), m_operator->text(), m_reason->currentText()};
    saveChange(checkResignation(entry), m_reason, QStringLiteral("没有要离职的人员数据！"), [&](const EmployeeNow &employee) {
        saveResignation(m_data.UniCon1(), employee, entry);
        // Emitted inside the write function, hence after saveResignation has succeeded and before
        // the window closes.
        emit personnelChanged();
    });
}

} // namespace qh
