/*
 * Lets the operator edit the current row of the shared personnel list and step through its
 * neighbours. showCurrentRow loads a row into the form and keeps two snapshots of it, m_read as
 * stored and m_shown as the form gives it back; saveRow hands both to saveChangedFields together
 * with the new values. save and move share saveRow: save closes the window after it, while move
 * reloads the form from the target row. m_loadedNumber ties these together, since it tells a
 * changed employee number from an unchanged one.
 */
#include "TfrmEditInfo.h"

#include "personnel/RecordCard.h"

#include "data/ChangeLog.h"
#include "report/TfrmPreview.h"
#include "EntryWindowKit.h"
#include "PersonForm.h"
#include "RecordCardPrint.h"
#include "admin/CheckPermission.h"
#include "personnel/PersonEntryRules.h"
#include "data/DM_Data.h"
#include "data/DbError.h"
#include "data/Transaction.h"
#include "report/TfrmDesigner.h"
#include "ui/Dialogs.h"
#include "ui/Msg.h"
#include "ui/RunCommand.h"

#include <QAction>
#include <QAbstractButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace qh {

namespace {


} // namespace

TfrmEditInfo::TfrmEditInfo(DM_Data &data, QWidget *parent)
    : ModalWindow(parent), m_data(data), m_personnel(data.UniQuery1())
{
    setObjectName(QStringLiteral("frmEditInfo"));
    setWindowTitle(QStringLiteral("人事档案信息修改"));
    auto *layout = new QVBoxLayout(this);
    m_form = new PersonForm(m_data, DepartmentCaller::Editing, this);
    QAbstractButton *saveButton = addEntryToolBar(this, layout,
                                                  {{"保存(&S)", "btnSave"},
                                                   {"取消(&C)", "btnCancel"},
                                                   {"首记录", "btnFirst"},
                                                   {"上一个", "btnPrior"},
                                                   {"下一个", "btnNext"},
                                                   {"末记录", "btnLast"},
                                                   {" 预览卡片 ", "btnPreviewCard"},
                                                   {"报表修改", "btnDesignCard"}});
    // The names must match those in the tool bar table above, and the tool bar must already exist:
    // findChild gives null for an unknown name, and the button would then do nothing.
    const auto on = [this](const char *name, auto action) {
        // The tool bar's actions: a click on a button and its Alt+letter both trigger them.
        connect(findChild<QAction *>(QLatin1String(name)), &QAction::triggered, this, action);
    };
    on("btnSave", [this] { save(); });
    on("btnCancel", [this] { reject(); });
    on("btnFirst", [this] { move(Move::First); });
    on("btnPrior", [this] { move(Move::Prior); });
    on("btnNext", [this] { move(Move::Next); });
    on("btnLast", [this] { move(Move::Last); });
    on("btnPreviewCard", [this] { previewCard(); });
    on("btnDesignCard", [this] { designCard(); });
    layout->addWidget(m_form);
    m_form->setUpEnterChain(saveButton);
    // UniQuery8 is the list that previewCard fills with the card's record.
    releaseOnClose(m_data.UniQuery8());

    m_form->memoPages()->setCurrentIndex(0);
    m_form->applyCaptions(m_data.UniCon1());
    m_form->fillLists(m_data.UniCon1());
    // Comes last because it snapshots what the form shows and clears the modified mark; a field
    // altered after it would look like the operator's change.
    showCurrentRow(true);
}

// Fills the form from the list's current row and renews the state a later save relies on. The
// photo and its type are not taken from the list but read from the database by the row's id.
void TfrmEditInfo::showCurrentRow(bool opening)
{
    const int row = m_personnel.currentRow();
    m_form->showRow(m_personnel, row);
    const ResultSet stored = m_data.UniCon1().query(QStringLiteral("select p_type, photo from baseinfo where id=?"),
                                        {m_personnel.value(row, QStringLiteral("id"))});
    m_form->showStoredPhoto(stored.text(0, QStringLiteral("p_type")),
                            stored.value(0, QStringLiteral("photo")).toByteArray(),
                            opening ? PhotoRule::OnOpen : PhotoRule::OnMove);
    // Set before the snapshots, because the form's values are asked for with this number.
    m_loadedNumber = m_personnel.text(row, QStringLiteral("BID"));
    // What a save compares with: the values as read, and as the form would save them untouched.
    m_read.clear();
    // Emptied first so that a throw from values() leaves no fields of the previous row behind. In
    // that case m_shown holds just the two photo columns added below.
    m_shown.clear();
    try {
        m_shown = m_form->values(m_loadedNumber);
    } catch (const AppError &) {
        // A stored value the form cannot give back as it is: every field counts as changed.
    }
    // Walking m_shown gives both records the same columns in the same order, with the list's own
    // value on the m_read side.
    for (const auto &field : std::as_const(m_shown))
        m_read.append({field.first, m_personnel.value(row, field.first)});
    // Both snapshots get the same stored value here, so the photo is compared with what the
    // database held when the row was loaded.
    for (const QString &column : {QStringLiteral("photo"), QStringLiteral("p_type")}) {
        m_read.append({column, stored.value(0, column)});
        m_shown.append({column, stored.value(0, column)});
    }
    // Must follow the filling above: move() asks about saving whenever this mark is set, and
    // loading a row is not an edit.
    m_form->setModified(false);
}

void TfrmEditInfo::save()
{
    if (!saveRow())
        return;
    Msg::info(QStringLiteral("保存成功！"), QStringLiteral("提示"), this);
    accept();
}

// Runs the entry checks, then one transaction, then reports what went wrong. It returns true only
// after the commit; on false the form keeps the operator's input, so the save can be corrected and
// repeated.
bool TfrmEditInfo::saveRow()
{
    // The trimmed number is used from here on, so typing "0012 " over a loaded "0012" does not
    // count as a new number.
    const QString number = m_form->text(QStringLiteral("BID")).trimmed();
    if (const auto refusal = checkPersonEntry(m_data.UniCon1(), number, m_form->text(QStringLiteral("Name")), m_loadedNumber)) {
        showEntryRefusal(*refusal, m_form);
        return false;
    }
    // The question is put before the transaction opens, so that none is held while the dialog
    // waits for an answer.
    if (number != m_loadedNumber && !confirmFormerNumber(m_data.UniCon1(), number, m_form))
        return false;
    // Set inside the command and read after it, so the messages below appear once the transaction
    // has ended.
    QStringList changedElsewhere;
    QString changedBy;
    bool takenMeanwhile = false;
    const bool saved = runCommand([&] {
        changelog::CommandScope command(QStringLiteral("档案修改"));
        Transaction transaction(m_data.UniCon1());
        // Asks again inside the transaction, as another user may have taken the number since the
        // first check, for instance while the question above was open. Returning here skips the
        // commit.
        if (number != m_loadedNumber && (takenMeanwhile = numberHeldByCurrentEmployee(m_data.UniCon1(), number)))
            return;
        // Every save carries the number into the side and history records, also unchanged.
        renumberReferringTables(m_data.UniCon1(), m_loadedNumber, number);
        Record record = m_form->values(number);
        record += m_form->storePhoto(number);
        try {
            saveChangedFields(m_data.UniCon1(), QStringLiteral("baseinfo"), QStringLiteral("id"), m_personnel.currentKey(),
                              m_read, m_shown, record);
        } catch (const StaleRowError &stale) {
            changedElsewhere = stale.columns();
            changedBy = stale.changedBy();
            return; // the transaction rolls back: nothing of this save is kept
        }
        transaction.commit();
    }, {QStringLiteral("错误"), {}, this});
    if (!saved)
        return false;
    if (takenMeanwhile) {
        showEntryRefusal(duplicateNumberRefusal(), m_form);
        return false;
    }
    if (!changedElsewhere.isEmpty()) {
        QStringList captions;
        for (const QString &column : std::as_const(changedElsewhere))
            captions << changelog::columnCaption(QStringLiteral("baseinfo"), column);
        Msg::warning(StaleRowError::messageFor(QStringLiteral("这份档案"), captions, changedBy), QStringLiteral("档案已被改动"),
                     this);
        return false;
    }
    // From now on the new number is the loaded one. m_read and m_shown still describe the row
    // before the save, so the caller has to close the window or call showCurrentRow before another
    // save; save() and move() do so.
    m_loadedNumber = number;
    m_form->setModified(false);
    return true;
}

// Prior on the first row and Next on the last give a message and stay. With 5 rows last is 4: Next
// goes from 3 to 4, and from 4 it is refused. First and Last have no such limit and simply reload
// the row when already there.
void TfrmEditInfo::move(Move where)
{
    const int row = m_personnel.currentRow();
    const int last = m_personnel.rowCount() - 1;
    if (where == Move::Prior && row <= 0) {
        Msg::info(QStringLiteral("已经到第一条记录了！"), QStringLiteral("提示"), this);
        return;
    }
    if (where == Move::Next && row >= last) {
        Msg::info(QStringLiteral("已经到最后一条记录了！"), QStringLiteral("提示"), this);
        return;
    }
    // Changes are never carried to another row unasked, and a changed number
    // reaches the database only through the save with its renumbering.
    if (m_form->isModified()) {
        // Answering no drops the changes, because showCurrentRow below overwrites the form. A
        // refused or failed save stays on the row with the input intact.
        if (Msg::ask(QStringLiteral("当前档案已修改，是否保存修改？"), QStringLiteral("提示"), this)) {
            if (!saveRow())
                return;
            Msg::info(QStringLiteral("保存成功！"), QStringLiteral("提示"), this);
        }
    }
    int target = row;
    switch (where) {
    case Move::First: target = 0; break;
    case Move::Prior: target = row - 1; break;
    case Move::Next: target = row + 1; break;
    case Move::Last: target = last; break;
    }
    m_personnel.setCurrentRow(target);
    showCurrentRow(false);
}

// The card's record is read from the database, so edits not yet saved do not appear on it.
void TfrmEditInfo::previewCard()
{
    if (!loadRecordCard(m_engine, this))
        return;
    ListModel &card = m_data.UniQuery8();
    card.open(m_data.UniCon1(), QStringLiteral("select * from baseinfo where bid=? and sflz=0"),
              {m_form->text(QStringLiteral("BID")).trimmed()});
    previewRecordCards(m_engine, m_data.UniCon1(), card, this);
}

void TfrmEditInfo::designCard()
{
    // The template is tested before the permission, and loaded after it.
    if (!templateAvailable(recordCardTemplateFile()))
        return;
    if (!CheckPermission(QStringLiteral("modify_edit_report")) || !loadRecordCard(m_engine, this))
        return;
    // The designer works on m_engine, the same engine previewCard uses, into which the template
    // has just been loaded.
    TfrmDesigner designer(m_engine, recordCardFields(m_data.UniCon1()), this);
    runModal(&designer);
}

} // namespace qh
