/*
 * Registers new employees one after another in a single window. The constructor builds the form
 * and fills in the defaults, the operator and a proposed number. Saving first checks the entry and
 * asks about a former employee's number, then writes the row and its photo in one transaction, and
 * finally empties the form for the next person. The window stays open after a save.
 */
#include "TfrmAddInfo.h"

#include "data/ChangeLog.h"
#include "EntryWindowKit.h"
#include "PersonForm.h"
#include "admin/Session.h"
#include "personnel/PersonEntryRules.h"
#include "personnel/PersonRules.h"
#include "data/DM_Data.h"
#include "data/DbError.h"
#include "data/Transaction.h"
#include "ui/Msg.h"
#include "ui/RunCommand.h"

#include <QAction>
#include <QAbstractButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace qh {

TfrmAddInfo::TfrmAddInfo(DM_Data &data, QWidget *parent)
    : ModalWindow(parent), m_data(data), m_personnel(data.UniQuery1())
{
    setObjectName(QStringLiteral("frmAddInfo"));
    setWindowTitle(QStringLiteral("人事档案信息录入"));
    auto *layout = new QVBoxLayout(this);
    m_form = new PersonForm(m_data, DepartmentCaller::Registration, this);
    // Must run before the findChild calls below, which look up the actions it creates by name; the
    // returned button is passed to the form's Enter chain.
    QAbstractButton *saveButton =
        addEntryToolBar(this, layout, {{"  保存(&S) ", "btnSave"}, {"  取消(&C)  ", "btnCancel"}});
    // The commands are the tool bar's actions: a click on a button and its Alt+letter both trigger them.
    connect(findChild<QAction *>(QStringLiteral("btnSave")), &QAction::triggered, this, &TfrmAddInfo::save);
    connect(findChild<QAction *>(QStringLiteral("btnCancel")), &QAction::triggered, this, &TfrmAddInfo::reject);
    layout->addWidget(m_form);
    m_form->setUpEnterChain(saveButton);

    Database &db = m_data.UniCon1();
    m_form->setText(QStringLiteral("gl"), QStringLiteral("0"));
    m_form->setText(QStringLiteral("bdwgl"), QStringLiteral("0"));
    m_form->memoPages()->setCurrentIndex(0);
    m_form->applyCaptions(db);
    m_form->fillLists(db);
    m_form->setText(QStringLiteral("reguser"), session().currentOperator);
    m_form->setText(QStringLiteral("BID"), NextPersonnelNumber(db).value_or(QString()));
    // Comes last, so the defaults set above do not count as the operator's input.
    m_form->setModified(false);
}

void TfrmAddInfo::save()
{
    Database &db = m_data.UniCon1();
    // The trimmed number is used for the checks, the row and the photo alike, so " 1001 " is
    // tested and stored as "1001".
    const QString number = m_form->text(QStringLiteral("BID")).trimmed();
    if (const auto refusal = checkPersonEntry(db, number, m_form->text(QStringLiteral("Name")))) {
        showEntryRefusal(*refusal, m_form);
        return;
    }
    if (!confirmFormerNumber(db, number, m_form))
        return;
    // Leaving the lambda early is no error to runCommand, so this flag carries that outcome out of
    // it.
    bool takenMeanwhile = false;
    if (!runCommand([&] {
        changelog::CommandScope command(QStringLiteral("档案登记"));
        Transaction transaction(db);
        // Tested again inside the transaction, because the number may have been taken while the
        // confirmation was open. Returning here skips the insert and the commit.
        if ((takenMeanwhile = numberHeldByCurrentEmployee(db, number)))
            return;
        Record record = m_form->values(number);
        // Derived from the last row, so it is read in the same transaction as the insert: after id
        // 41 the new row gets 42.
        const qint64 id = NewPersonId(db);
        record.prepend({QStringLiteral("id"), id});
        record += m_form->storePhoto(number);
        insertRow(db, QStringLiteral("baseinfo"), QStringLiteral("id"), record);
        transaction.commit();
        // The new employee becomes the main list's current row when the list shows him.
        m_personnel.setCurrentKey(id);
    }, {QStringLiteral("错误"), {}, this}))
        return;
    // The form keeps its contents, so the operator only has to change the number.
    if (takenMeanwhile) {
        showEntryRefusal(duplicateNumberRefusal(), m_form);
        return;
    }
    Msg::info(QStringLiteral("保存成功！"), QStringLiteral("提示"), this);
    emit personSaved();
    m_form->clearForNextRecord();
    // Asked for after the commit, so the proposal takes the employee just saved into account; it
    // is left empty when no number can be derived.
    m_form->setText(QStringLiteral("BID"), NextPersonnelNumber(db).value_or(QString()));
    m_form->setModified(false);
    m_form->field(QStringLiteral("BID"))->setFocus(Qt::OtherFocusReason);
}

} // namespace qh
