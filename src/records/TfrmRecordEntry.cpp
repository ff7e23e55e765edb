/*
 * Builds and runs the entry form of a record kind from its RecordKind description, for adding,
 * changing or returning a record. The constructor lays out either the employee form or, for a
 * standalone kind, the simpler one, and files the input widgets by column in m_widgets; reading,
 * filling, checking and focusing go through that map. On saving, the texts are gathered, checked
 * by the record rules and then written. In Edit mode rememberShownRow must run after the fields
 * are filled, because a change is worked out against that snapshot. A successful add empties the
 * form for another entry, while a change or a return closes it.
 */
#include "TfrmRecordEntry.h"

#include "data/DM_Data.h"
#include "data/ItemCaptions.h"
#include "data/ListModel.h"
#include "data/Values.h"
#include "personnel/TfrmPicker.h"
#include "ui/Dialogs.h"
#include "ui/EnterChain.h"
#include "ui/Msg.h"
#include "ui/RunCommand.h"
#include "ui/OptionalDateBox.h"
#include "ui/WidgetKit.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace qh {

// A record being added has the ID 0 here, as its real one comes from the write. In the other modes
// the ID is the list's current key, so the list must stand on the wanted row before the form is
// created. The widgets keep pointers into kind.fields, so the kind has to outlive the form.
TfrmRecordEntry::TfrmRecordEntry(DM_Data &data, const RecordKind &kind, Mode mode, QWidget *parent)
    : ModalWindow(parent), m_data(data), m_kind(kind), m_mode(mode), m_list(data.UniQuery8()),
      m_recordId(mode == Mode::Add ? 0 : m_list.currentKey().toLongLong())
{
    setObjectName(QStringLiteral("frm") + QLatin1String(kind.table) + QStringLiteral("_add"));
    setWindowTitle(mode == Mode::Return ? QStringLiteral("销假")
                                        : kindText(mode == Mode::Add ? kind.entryCaptionAdd : kind.entryCaptionEdit));
    // The standalone form makes its own buttons, layout and connections, so nothing below may run
    // for it. It creates no 编号 box: code that uses m_bid has to stay off the standalone path.
    if (kind.standalone) {
        buildStandaloneForm();
        rememberShownRow();
        return;
    }
    const auto captions = readItemCaptions(m_data.UniCon1());

    auto *group = new QGroupBox(this);
    auto *grid = new QGridLayout(group);
    grid->setHorizontalSpacing(8);
    // Two label/field pairs a row: the employee first, then the record's fields.
    int cell = 0;
    // Cells are numbered from left to right, two to a row, and a cell takes two grid columns. Cell
    // 3, for example, gives row 1 with its label in column 2 and its widget in column 3.
    const auto place = [&](const QString &caption, QWidget *widget) {
        auto *label = new QLabel(caption + QStringLiteral("："), group);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setBuddy(widget);
        grid->addWidget(label, cell / 2, (cell % 2) * 2);
        grid->addWidget(widget, cell / 2, (cell % 2) * 2 + 1);
        ++cell;
    };

    auto *bidBox = new QWidget(group);
    auto *bidRow = new QHBoxLayout(bidBox);
    bidRow->setContentsMargins(0, 0, 0, 0);
    bidRow->setSpacing(2);
    m_bid = new QLineEdit(bidBox);
    m_bid->setObjectName(QStringLiteral("IDEdt"));
    m_pick = new QToolButton(bidBox);
    m_pick->setObjectName(QStringLiteral("PickBtn"));
    m_pick->setText(QStringLiteral("…"));
    m_pick->setToolTip(QStringLiteral("选择员工"));
    bidRow->addWidget(m_bid, 1);
    bidRow->addWidget(m_pick);
    place(QStringLiteral("编    号"), bidBox);
    // Filed under "BID" so that a refusal naming that column can focus the box and a picked value
    // can fill it. It has no entry in m_fieldOf, which is why leaveField treats it separately.
    m_widgets.insert(QStringLiteral("BID"), m_bid);

    for (const EmployeeField &f : kind.employeeFields) {
        auto *edit = new QLineEdit(group);
        edit->setObjectName(QLatin1String(f.objectName));
        edit->setReadOnly(true);
        edit->setFocusPolicy(Qt::NoFocus);
        QString caption = kindText(f.caption);
        // A caption set in the database replaces the kind's own one, provided the field has a key
        // and the key is found.
        if (f.captionKey && captions.contains(QLatin1String(f.captionKey)))
            caption = captions.value(QLatin1String(f.captionKey)).caption;
        place(caption, edit);
        m_widgets.insert(QLatin1String(f.column), edit);
    }
    // An odd count leaves half a row open, which is skipped so that the record's fields start on a
    // new row: after five cells the count goes from 5 to 6, which is row 3, column 0.
    if (cell % 2)
        ++cell;

    // The order in which Enter moves on: 编号, then the record's fields as the kind lists them. The
    // employee fields are left out, being read-only and without focus.
    QList<QWidget *> chain{m_bid};
    // These limit which characters can be typed, not the form of the number: "1.2.3" passes the
    // money pattern. The text as a whole is judged by checkFieldText when the field is left and
    // again on saving.
    static const QRegularExpression moneyKeys(QStringLiteral("[0-9.]*"));
    static const QRegularExpression digitKeys(QStringLiteral("[0-9]*"));
    static const QRegularExpression groupedDigitKeys(QStringLiteral("[0-9,]*"));
    for (const RecordField &f : kind.fields) {
        QWidget *widget;
        if (f.kind == EntryKind::DatePicker) {
            widget = datePicker(group, QDate::currentDate().addDays(f.daysFromToday));
        } else if (f.kind == EntryKind::Choice) {
            auto *choice = new QComboBox(group);
            choice->addItems(f.choices);
            choice->setEditable(false);
            choice->setEnabled(mode == Mode::Edit); // a new record takes the first state
            widget = choice;
        } else {
            // An optional date box is handled as a line edit from here on, so leaveField checks
            // its text like that of a plain box.
            auto *edit = f.kind == EntryKind::OptionalDate ? new OptionalDateBox(group) : new QLineEdit(group);
            edit->setMinimumWidth(150);
            if (f.kind == EntryKind::Money || f.kind == EntryKind::Integer) {
                // Only digits (and for amounts the decimal point), also when pasted or committed by an input method.
                edit->setValidator(new QRegularExpressionValidator(
                    f.kind == EntryKind::Money ? moneyKeys : f.groupsDigits ? groupedDigitKeys : digitKeys, edit));
                // The same text that the field check gives an emptied number, so an untouched box
                // and a cleared one save alike.
                edit->setText(QStringLiteral("0"));
            }
            widget = edit;
        }
        widget->setObjectName(QLatin1String(f.objectName));
        // Sends clicks and focus changes through eventFilter, which selects numbers on a click and
        // checks a field after it is left.
        widget->installEventFilter(this);
        place(kindText(f.caption), widget);
        m_widgets.insert(QLatin1String(f.column), widget);
        // Leads from a widget back to its description. A widget missing here, such as an employee
        // field or any in a standalone form, gets no digit grouping, no selection on click and no
        // check on leaving.
        m_fieldOf.insert(widget, &f);
        chain << widget;
    }
    m_bid->installEventFilter(this);
    if (kind.derivedDate.from) {
        // The return date follows the first day and the days whenever either changes.
        if (auto *from = qobject_cast<QDateEdit *>(field(QLatin1String(kind.derivedDate.from))))
            connect(from, &QDateEdit::dateChanged, this, &TfrmRecordEntry::followDerivedDate);
        if (auto *days = qobject_cast<QLineEdit *>(field(QLatin1String(kind.derivedDate.days))))
            connect(days, &QLineEdit::textChanged, this, &TfrmRecordEntry::followDerivedDate);
        // While adding, the derived date can't be typed, it just follows its two sources. In the
        // other modes it may be corrected by hand, though a later change of either source replaces
        // the correction.
        if (QWidget *target = field(QLatin1String(kind.derivedDate.target)))
            target->setEnabled(mode != Mode::Add);
        // The signals report changes from now on, so the starting values need this one call.
        followDerivedDate();
    }

    m_ok = namedButton(this, QStringLiteral("确定(&O)"), "OkBtn");
    auto *cancel = namedButton(this, QStringLiteral("取消(&C)"), "CancelBtn");
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttonRow({m_ok, cancel}));

    new EnterChain(chain, m_ok, this);
    connect(m_ok, &QPushButton::clicked, this, &TfrmRecordEntry::save);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_pick, &QToolButton::clicked, this, &TfrmRecordEntry::pickEmployee);

    // The employee of an existing record is fixed, since a change does not write the BID. Filling
    // the start date and the days can fire followDerivedDate, so the stored target date stays as
    // read if its field comes after those two in kind.fields.
    if (mode != Mode::Add) {
        m_pick->hide();
        m_bid->setReadOnly(true);
        fillFromCurrentRow();
    }
    if (mode == Mode::Return) {
        // Only the days and the return date can change; the leave becomes returned.
        for (auto it = m_widgets.cbegin(); it != m_widgets.cend(); ++it) {
            // Compared by column, so 编号 and the employee's fields are disabled along with the rest
            // of the record.
            const bool open = it.key() == QLatin1String(kind.derivedDate.days) ||
                              it.key() == QLatin1String(kind.derivedDate.target);
            it.value()->setEnabled(open);
        }
        if (auto *state = qobject_cast<QComboBox *>(field(QLatin1String(kind.stateColumn))))
            state->setCurrentText(QString::fromUtf8(kind.returnedState));
        for (const RecordField &f : kind.fields) {
            if (f.requiredMessage)
                // A return writes only the days and the return date: the reason box stays
                // empty so that nothing suggests it could be changed here.
                setFieldText(QLatin1String(f.column), QString());
        }
        if (QWidget *days = field(QLatin1String(kind.derivedDate.days)))
            days->setFocus();
        return;
    }
    // A new record starts at 编号; a record being changed at its first field that can change.
    QWidget *first = m_bid;
    // Skips disabled and read-only widgets, since focus set on a disabled one would leave the
    // operator with nowhere to type. If no field qualifies, 编号 keeps the focus.
    if (mode == Mode::Edit) {
        for (const RecordField &f : kind.fields) {
            QWidget *widget = field(QLatin1String(f.column));
            const auto *edit = qobject_cast<QLineEdit *>(widget);
            if (widget && widget->isEnabled() && !(edit && edit->isReadOnly())) {
                first = widget;
                break;
            }
        }
    }
    first->setFocus();
    // Has to follow the filling above: taken earlier, the snapshot would hold the starting texts,
    // and untouched fields would look changed.
    rememberShownRow();
}

// Takes two snapshots of the row for a later change: m_read holds the values as the list has them,
// m_shown the texts as the widgets give them back. Comparing the entered texts with m_shown keeps
// mere formatting from counting as a change: 1234 is displayed as 1,234 but read back as 1234 both
// now and on saving.
void TfrmRecordEntry::rememberShownRow()
{
    if (m_mode != Mode::Edit)
        return;
    const int row = m_list.currentRow();
    for (const RecordField &f : m_kind.fields) {
        const QString column = QLatin1String(f.column);
        m_read.append({column, m_list.value(row, column)});
        m_shown.insert(column, fieldText(column));
    }
}

// Returns whether there was something to report, so that the caller can stop and leave the form
// open with its texts. No columns means no conflict. The captions come out in the kind's field
// order, whatever the order of the columns, and a column that is not among the kind's fields is
// not named.
bool TfrmRecordEntry::saidChangedMeanwhile(const QStringList &columns, const QString &changedBy)
{
    if (columns.isEmpty())
        return false;
    QStringList captions;
    for (const RecordField &f : m_kind.fields) {
        if (columns.contains(QLatin1String(f.column)))
            captions << QString::fromUtf8(f.caption);
    }
    Msg::warning(StaleRowError::messageFor(QStringLiteral("这条记录"), captions, changedBy), QStringLiteral("记录已被改动"),
                 this);
    return true;
}

// The widgets made here get no event filter and no entry in m_fieldOf. Their texts are therefore
// checked on saving, not when a field is left.
void TfrmRecordEntry::buildStandaloneForm()
{
    // One column of labelled fields; the employee picker, where the kind has
    // one, beside the first field copies an employee's values.
    auto *grid = new QGridLayout;
    QList<QWidget *> chain;
    bool takesLines = false;
    for (int i = 0; i < m_kind.fields.size(); ++i) {
        const RecordField &f = m_kind.fields[i];
        QWidget *widget = nullptr;
        if (f.kind == EntryKind::DatePicker) {
            widget = datePicker(this, QDate::currentDate());
        } else if (f.kind == EntryKind::EditableChoice) {
            QComboBox *combo = editableList(this, f.objectName, f.choices);
            // Starts without a choice; otherwise the first item would stand there as if the
            // operator had picked it.
            combo->setCurrentIndex(-1);
            widget = combo;
        } else if (f.kind == EntryKind::Memo) {
            auto *memo = new QPlainTextEdit(this);
            memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            // Tab moves on to the next field instead of being typed into the text, which keeps the
            // keyboard path through the form.
            memo->setTabChangesFocus(true);
            memo->setMinimumSize(360, 160);
            widget = memo;
            takesLines = true;
        } else {
            auto *edit = new QLineEdit(this);
            edit->setMinimumWidth(220);
            widget = edit;
        }
        widget->setObjectName(QLatin1String(f.objectName));
        auto *label = new QLabel(kindText(f.caption) + QStringLiteral("："), this);
        label->setBuddy(widget);
        grid->addWidget(label, i, 0, f.kind == EntryKind::Memo ? Qt::AlignRight | Qt::AlignTop : Qt::AlignRight);
        // The picker button shares the grid cell of the first field through a row layout of its
        // own. It takes no focus, so Tab passes straight from the first field to the second.
        if (i == 0 && m_kind.pickerCaller != PickerCaller::None) {
            auto *row = new QHBoxLayout;
            m_pick = new QToolButton(this);
            m_pick->setObjectName(QStringLiteral("PickBtn"));
            m_pick->setText(QStringLiteral("…"));
            m_pick->setToolTip(QStringLiteral("点击选择"));
            m_pick->setFocusPolicy(Qt::NoFocus);
            connect(m_pick, &QToolButton::clicked, this, &TfrmRecordEntry::pickEmployee);
            row->addWidget(widget, 1);
            row->addWidget(m_pick);
            grid->addLayout(row, i, 1);
        } else {
            grid->addWidget(widget, i, 1);
        }
        m_widgets.insert(QLatin1String(f.column), widget);
        chain << widget;
    }

    m_ok = namedButton(this, QStringLiteral("保存(&S)"), "SaveBtn");
    QPushButton *quit = namedButton(this, QStringLiteral("退出(&X)"), "ExitBtn");
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttonRow({m_ok, quit}));
    // A form with a text of several lines keeps Enter for its line breaks: in
    // its one-line boxes Enter does nothing, so no button may take it either.
    if (!takesLines) {
        new EnterChain(chain, m_ok, this);
    } else {
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in a
        // one-line box would press one of them.
        for (QPushButton *button : {m_ok, quit}) {
            button->setAutoDefault(false);
            button->setDefault(false);
        }
    }
    connect(m_ok, &QPushButton::clicked, this, &TfrmRecordEntry::save);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);

    if (m_mode == Mode::Edit) {
        for (const RecordField &f : m_kind.fields)
            setFieldText(QLatin1String(f.column), m_list.fieldText(QLatin1String(f.column)));
    }
    // A new row starts at the field after its date.
    if (QWidget *first = chain.value(m_kind.fields.value(0).kind == EntryKind::DatePicker ? 1 : 0))
        first->setFocus();
}

// Runs in three steps: gather and check the texts, write them, then report. A refusal or a failed
// write returns early and leaves the form as it is.
void TfrmRecordEntry::saveStandalone()
{
    QHash<QString, QString> values;
    for (const RecordField &f : m_kind.fields)
        values.insert(QLatin1String(f.column), fieldText(QLatin1String(f.column)));
    // The check trims the texts in `values` itself, so the write below stores the trimmed ones
    // while the widgets still show what was typed.
    if (const auto refusal = checkStandaloneEntry(m_kind, values)) {
        Msg::show(refusal->icon, refusal->caption, refusal->text, this);
        if (QWidget *widget = m_widgets.value(refusal->focusColumn))
            widget->setFocus();
        return;
    }
    // A failed write leaves the texts for another try.
    QStringList changedMeanwhile;
    QString changedBy;
    if (!runCommand([&] {
            if (m_mode == Mode::Add) {
                // Makes the new row the list's current one, using the id the write returns.
                m_list.setCurrentKey(addStandaloneRecord(m_data.UniCon1(), m_kind, values));
                return;
            }
            // Caught inside the command, so that a conflict is not handled as a failed write. The
            // columns are carried out of the lambda and reported after it has ended.
            try {
                changeStandaloneAsShown(m_data.UniCon1(), m_kind, m_recordId, m_read, m_shown, values);
            } catch (const StaleRowError &stale) {
                changedMeanwhile = stale.columns();
                changedBy = stale.changedBy();
            }
        }))
        return;
    if (saidChangedMeanwhile(changedMeanwhile, changedBy))
        return;
    if (m_mode == Mode::Add) {
        Msg::info(kindText(m_kind.addedMessage), QStringLiteral("提醒"));
        clearForNext();
    } else {
        Msg::info(kindText(m_kind.changedMessage), QStringLiteral("提醒"));
        accept();
    }
}

// Does nothing when the date can't be worked out, as when the days are empty. The earlier date
// therefore stays visible while the operator retypes the number instead of vanishing in between.
void TfrmRecordEntry::followDerivedDate()
{
    const DerivedDate &d = m_kind.derivedDate;
    const QString target = derivedDateText(fieldText(QLatin1String(d.from)), fieldText(QLatin1String(d.days)));
    if (!target.isEmpty())
        setFieldText(QLatin1String(d.target), target);
}

// Also answers false for a null widget or one without a field. The cast to QLineEdit in
// eventFilter relies on this answer, because Money and Integer fields are built as line edits;
// another kind added here must be one too.
bool TfrmRecordEntry::isSelectOnClick(QWidget *widget) const
{
    const RecordField *f = m_fieldOf.value(widget);
    return f && (f->kind == EntryKind::Money || f->kind == EntryKind::Integer);
}

namespace {

// A whole number as a grouped box shows it: 1234 as 1,234 (any other text as it is).
QString groupedDigits(const QString &text)
{
    // Text with separators does not parse, so "1,234" comes back as it stands and grouping twice
    // does no harm. Empty text doesn't parse either and stays empty.
    bool ok = false;
    const qlonglong number = text.toLongLong(&ok);
    if (!ok)
        return text;
    QLocale grouping = QLocale::c(); // which leaves the separators out unless told
    grouping.setNumberOptions(QLocale::DefaultNumberOptions);
    return grouping.toString(number);
}

} // namespace

// The text as the checks and writes need it: for a grouped field the separators are taken out, so
// a box showing 1,234 yields 1234. setFieldText does the reverse, and going through this pair
// keeps separators out of the saved values.
QString TfrmRecordEntry::fieldText(const QString &column) const
{
    const QString text = qh::fieldText(m_widgets.value(column));
    const RecordField *f = m_fieldOf.value(m_widgets.value(column));
    return f && f->groupsDigits ? QString(text).remove(QLatin1Char(',')) : text;
}

// Groups the digits where the field asks for it. Columns without a RecordField, such as BID and
// the employee's, are set unchanged.
void TfrmRecordEntry::setFieldText(const QString &column, const QString &value)
{
    const RecordField *f = m_fieldOf.value(m_widgets.value(column));
    qh::setFieldText(m_widgets.value(column), f && f->groupsDigits ? groupedDigits(value) : value);
}

// An empty or unknown column leaves the focus where it is, so a refusal that names no field can be
// passed on as it is. The text of a line edit is selected so that typing replaces it.
void TfrmRecordEntry::focusColumn(const QString &column)
{
    if (QWidget *widget = m_widgets.value(column)) {
        widget->setFocus();
        if (auto *edit = qobject_cast<QLineEdit *>(widget))
            edit->selectAll();
    }
}

bool TfrmRecordEntry::eventFilter(QObject *watched, QEvent *event)
{
    // A click into an amount selects it, so that typing replaces the "0".
    if (event->type() == QEvent::MouseButtonPress && isSelectOnClick(qobject_cast<QWidget *>(watched))) {
        auto *edit = static_cast<QLineEdit *>(watched);
        // Delayed until the press has been handled, because the line edit places its cursor on
        // that press and would drop a selection made now.
        QTimer::singleShot(0, edit, &QLineEdit::selectAll);
    }
    if (event->type() == QEvent::FocusOut && !m_checking) {
        auto *widget = qobject_cast<QWidget *>(watched);
        // Leaving for the message box of a check, or closing with 取消, checks nothing.
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        // The check runs once the focus has arrived; a save that comes first
        // (a click on 确定 leaves the field) checks everything itself, and the
        // operator sees its one message, not this one as well.
        if (widget && reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) {
            // The number ties the waiting check to the moment the field was left. If it was 3 then
            // and a save has since made it 4, the check is dropped, as it is when the form has
            // been closed meanwhile.
            const int round = m_saveRound;
            QTimer::singleShot(0, this, [this, widget, round] {
                if (isVisible() && round == m_saveRound)
                    leaveField(widget);
            });
        }
    }
    return ModalWindow::eventFilter(watched, event);
}

// Returns false when the text was refused and the focus put back, true otherwise. A look-up that
// finds nobody is no refusal.
bool TfrmRecordEntry::leaveField(QWidget *widget)
{
    if (widget == m_bid) {
        // Looking up makes sense for a new record alone, as the employee of an existing one can't
        // change.
        if (m_mode == Mode::Add && !m_bid->text().trimmed().isEmpty())
            lookUpEmployee();
        return true;
    }
    const RecordField *field = m_fieldOf.value(widget);
    auto *edit = qobject_cast<QLineEdit *>(widget);
    // Date pickers and choice boxes are not line edits and have no free text to check.
    if (!field || !edit)
        return true;
    // The check may rewrite `value`, for instance turning an empty amount into "0", so the text as
    // shown is kept aside for the comparison below.
    QString value = edit->text();
    const QString shown = value;
    if (const auto refusal = checkFieldText(m_kind, *field, value)) {
        // The message box and the return to the field move the focus themselves. The flag keeps
        // eventFilter from queuing further checks, which could bring up the same message again.
        m_checking = true;
        Msg::show(refusal->icon, refusal->caption, refusal->text, this);
        edit->setFocus();
        edit->selectAll();
        m_checking = false;
        return false;
    }
    if (field->groupsDigits)
        value = groupedDigits(value);
    // Written back just when it differs, which spares the box a needless change of text and of
    // cursor position.
    if (value != shown)
        edit->setText(value);
    return true;
}

// Fills the employee's fields from the number in 编号, then the record's own fields that the kind
// offers from the same values. A column absent from the result empties its field, since the hash
// then gives an empty text.
void TfrmRecordEntry::lookUpEmployee()
{
    const auto employee = currentEmployee(m_data.UniCon1(), m_bid->text().trimmed(), m_kind.lookupFindsFormer);
    if (!employee)
        return; // an unknown number leaves the employee's values as they were
    for (const EmployeeField &f : m_kind.employeeFields)
        setFieldText(QLatin1String(f.column), employee->value(QLatin1String(f.column)));
    for (const auto &[from, to] : m_kind.lookupFills)
        setFieldText(QLatin1String(to), employee->value(QLatin1String(from)));
}

// Serves both forms. Cancelling the picker changes nothing. A kind with lookupFills needs the
// employee form, because lookUpEmployee reads the number from m_bid.
void TfrmRecordEntry::pickEmployee()
{
    const auto picked = qh::pickEmployee(m_data, this, m_kind.pickerCaller);
    if (!picked)
        return;
    for (const auto &[column, value] : *picked)
        setFieldText(column, value);
    if (!m_kind.lookupFills.isEmpty())
        lookUpEmployee(); // the fields the employee's record offers (party dues: the last payment)
}

// Shows the list's current row. Employee columns in editLeavesEmpty are passed over and stay
// blank, and amounts are turned from the stored value into money text rather than taken as the
// list displays them.
void TfrmRecordEntry::fillFromCurrentRow()
{
    setFieldText(QStringLiteral("BID"), m_list.fieldText(QStringLiteral("BID")));
    for (const EmployeeField &f : m_kind.employeeFields) {
        const QString column = QLatin1String(f.column);
        if (!m_kind.editLeavesEmpty.contains(column))
            setFieldText(column, m_list.fieldText(column));
    }
    for (const RecordField &f : m_kind.fields) {
        const QString column = QLatin1String(f.column);
        setFieldText(column, f.kind == EntryKind::Money ? values::moneyText(values::storedCents(m_list.field(column)))
                                                        : m_list.fieldText(column));
    }
}

// Prepares the form for another entry after a successful add. In the employee form the date
// pickers and choices keep their values, numbers return to "0" and other texts empty, apart from
// the columns the kind keeps.
void TfrmRecordEntry::clearForNext()
{
    if (m_kind.standalone) {
        // What the kind keeps stays (a note's date); the rest empties, and the
        // first emptied field takes the next entry.
        QWidget *next = nullptr;
        for (const RecordField &f : m_kind.fields) {
            const QString column = QLatin1String(f.column);
            if (m_kind.keptAfterAdd.contains(column))
                continue;
            setFieldText(column, QString());
            if (!next)
                next = m_widgets.value(column);
        }
        if (next)
            next->setFocus();
        return;
    }
    m_bid->clear();
    for (const EmployeeField &f : m_kind.employeeFields)
        setFieldText(QLatin1String(f.column), QString());
    for (const RecordField &f : m_kind.fields) {
        const QString column = QLatin1String(f.column);
        if (m_kind.keptAfterAdd.contains(column) || f.kind == EntryKind::DatePicker || f.kind == EntryKind::Choice)
            continue;
        const bool number = f.kind == EntryKind::Money || f.kind == EntryKind::Integer;
        setFieldText(column, number ? QStringLiteral("0") : QString());
    }
    // Worked out again from the date that was kept and the days just reset, so that it does not
    // remain from the last record.
    if (m_kind.derivedDate.from)
        followDerivedDate();
    m_bid->setFocus();
}

// A copy of the texts: the checks may normalise it without touching the widgets. Grouped numbers
// arrive here without their separators.
RecordEntry TfrmRecordEntry::entry() const
{
    RecordEntry e;
    e.bid = m_bid->text();
    e.name = fieldText(QStringLiteral("Name"));
    for (const RecordField &f : m_kind.fields)
        e.values.insert(QLatin1String(f.column), fieldText(QLatin1String(f.column)));
    return e;
}

// Checks first and writes second, each inside runCommand, with messages shown after the command
// has ended. Any early return leaves the form open with its texts.
void TfrmRecordEntry::save()
{
    if (m_kind.standalone) {
        saveStandalone();
        return;
    }
    ++m_saveRound; // a field check still waiting is the save's to make
    RecordEntry values = entry();
    std::optional<RecordRefusal> refusal;
    // A refusal is an ordinary result, handed out through the captured variable; runCommand
    // returning false means that the check itself could not be carried out.
    if (!runCommand([&] {
            refusal = m_mode == Mode::Return ? checkReturnEntry(m_kind, values)
                                             : checkRecordEntry(m_data.UniCon1(), m_kind, values);
        }))
        return;
    if (refusal) {
        // Set while the message is open, so that the focus it takes does not start a field check.
        // The focus moves to the refused field after the box has closed.
        m_checking = true;
        Msg::show(refusal->icon, refusal->caption, refusal->text, this);
        m_checking = false;
        focusColumn(refusal->focusColumn);
        return;
    }
    // A failed write leaves the texts for correction.
    QStringList changedMeanwhile;
    QString changedBy;
    if (!runCommand([&] {
            if (m_mode == Mode::Add) {
                m_list.setCurrentKey(addRecord(m_data.UniCon1(), m_kind, values));
            } else if (m_mode == Mode::Edit) {
                // Copies the number and the name from the entered values, as neither is edited
                // here. The two entries can thus differ in the record's fields alone.
                RecordEntry shown = values;
                shown.values = m_shown;
                try {
                    changeRecordAsShown(m_data.UniCon1(), m_kind, m_recordId, m_read, shown, values);
                } catch (const StaleRowError &stale) {
                    changedMeanwhile = stale.columns();
                    changedBy = stale.changedBy();
                }
            } else {
                // A return goes by the record's ID without the comparison against the shown texts,
                // so it raises no conflict message here.
                saveReturn(m_data.UniCon1(), m_kind, m_recordId, values);
            }
        }))
        return;
    if (saidChangedMeanwhile(changedMeanwhile, changedBy))
        return;
    if (m_mode == Mode::Return) {
        Msg::info(QStringLiteral("保存成功！"));
        accept();
        return;
    }
    // The form stays open after an add, ready for a series of records.
    if (m_mode == Mode::Add) {
        Msg::info(kindText(m_kind.addedMessage));
        clearForNext();
        return;
    }
    Msg::info(kindText(m_kind.changedMessage));
    accept();
}

} // namespace qh
