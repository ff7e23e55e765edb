/*
 * Builds the entry fields of a personnel record from the field tables and carries values between
 * the widgets, a list row and the record to be saved. The constructor creates the widgets and
 * files them by column name; the reading, filling and caption code later finds them through those
 * maps. Widget signals report changes to markModified, which m_loading silences while code fills
 * the form. The photo travels apart from the columns: setPicture takes in a picture from a file,
 * the camera or a stored row, and storePhoto turns it into two further values of the row.
 */
#include "PersonForm.h"

#include "EntryWindowKit.h"

#include "admin/OperatorRules.h"
#include "personnel/PersonEntryRules.h"
#include "personnel/TfrmPz.h"
#include "codes/CodeTables.h"
#include "data/AppPaths.h"
#include "data/Database.h"
#include "data/DbError.h"
#include "data/ItemCaptions.h"
#include "data/Values.h"
#include "ui/Dialogs.h"
#include "ui/EnterChain.h"
#include "ui/LargePicture.h"
#include "ui/Msg.h"
#include "ui/TextValidators.h"
#include "ui/WidgetKit.h"

#include <QBuffer>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace qh {

namespace {

// The date a picker holds while it shows no date (a stored empty date).
const QDate kNoDate(1900, 1, 1);

// Shared by the editors and the tool-tip test: a plain box has 150 - 12 = 138 pixels for its text
// before tipWhenCut adds a tip; the department box, less 28 for its button, has 110.
constexpr int kFieldWidth = 150;

// Runs an action when the watched widget loses the focus.
class FocusOutHook : public QObject {
public:
    // The hook is a child of the watched widget and is deleted with it, so callers need not keep
    // the pointer.
    FocusOutHook(QWidget *watched, std::function<void()> action) : QObject(watched), m_action(std::move(action))
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Qt also sends FocusOut when the window is deactivated or a popup opens, so the action
        // must bear being run repeatedly.
        if (event->type() == QEvent::FocusOut)
            m_action();
        // False lets the widget handle the event itself; true would swallow it and leave the
        // editor behaving as if it still had the focus.
        return false;
    }

private:
    std::function<void()> m_action;
};

// A value wider than its box shows whole as the box's tool tip.
void tipWhenCut(QLineEdit *edit, int boxWidth)
{
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit, boxWidth](const QString &text) {
        const int room = boxWidth - 12; // frame and text margins
        edit->setToolTip(edit->fontMetrics().horizontalAdvance(text) > room ? text : QString());
    });
}

QString fieldName(const char *column)
{
    return QLatin1String(fieldObjectPrefix()) + QLatin1String(column);
}

bool isJpegData(const QByteArray &data)
{
    return data.startsWith("\xFF\xD8");
}

// Used for stored pictures in another format. Encoding loses some quality, so data that is already
// JPEG is kept as it is instead.
QByteArray encodeJpeg(const QImage &picture)
{
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPEG");
    return jpeg;
}

} // namespace

// The groups are built in screen order and buildField appends to m_chainOrder as it goes, so this
// order also becomes the Enter order. The focus hooks come last because field() returns null until
// the groups exist.
PersonForm::PersonForm(DM_Data &data, DepartmentCaller caller, QWidget *parent)
    : QWidget(parent), m_data(data), m_caller(caller)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(buildGroup(QStringLiteral("基本信息"), basicInfoFields(), 3, buildPhotoPanel()));
    layout->addWidget(buildGroup(QStringLiteral("单位信息"), unitInfoFields(), 3, nullptr));
    layout->addWidget(buildMemoGroup());

    // Seniority follows the date pickers when the operator leaves them.
    auto seniorityFrom = [this](const char *dateColumn, const char *seniorityColumn) {
        new FocusOutHook(field(QLatin1String(dateColumn)), [this, dateColumn, seniorityColumn] {
            // A date text that does not parse gives no years, and the seniority box keeps what it
            // holds. A changed figure goes through setText outside m_loading, so it counts as an
            // edit.
            if (const auto years = SeniorityYears(dateText(QLatin1String(dateColumn))))
                setText(QLatin1String(seniorityColumn), QString::number(*years));
        });
    };
    seniorityFrom("JobDate", "gl");
    seniorityFrom("EmployDate", "bdwgl");
}

QWidget *PersonForm::buildGroup(const QString &title, const QVector<PersonField> &fields, int columns, QWidget *aside)
{
    auto *group = new QGroupBox(title, this);
    auto *grid = new QGridLayout(group);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    for (int i = 0; i < fields.size(); ++i) {
        const PersonField &spec = fields[i];
        auto *label = new QLabel(QString::fromUtf8(spec.label), group);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QWidget *editor = buildField(spec);
        label->setBuddy(editor->focusProxy() ? editor->focusProxy() : editor);
        const int row = i / columns;
        // A field takes two grid columns, label then editor: with 3 fields a row, field index 4
        // lands in row 1, its label in grid column 2 and its editor in 3.
        const int column = (i % columns) * 2;
        grid->addWidget(label, row, column);
        grid->addWidget(editor, row, column + 1);
        m_labels.insert(QLatin1String(spec.column), label);
        // The address of the table entry is kept, not a copy, so the field tables must outlive the
        // form and stay unchanged.
        m_specs.insert(QLatin1String(spec.column), &spec);
    }
    if (aside)
        grid->addWidget(aside, 0, columns * 2, (int(fields.size()) + columns - 1) / columns, 1, Qt::AlignTop);
    return group;
}

// Creates the editor for one field, connects its change signal to markModified and enters it in
// m_fields and m_chainOrder. Start values are set before that signal is connected, so building
// does not mark the form as modified. For a department the returned widget is a container, not the
// registered editor.
QWidget *PersonForm::buildField(const PersonField &spec)
{
    QWidget *editor = nullptr;
    const auto changed = [this] { markModified(); };
    switch (spec.entry) {
    case PersonFieldKind::Text:
    case PersonFieldKind::Number:
    case PersonFieldKind::Seniority: {
        auto *edit = new QLineEdit(this);
        connect(edit, &QLineEdit::textChanged, this, changed);
        tipWhenCut(edit, kFieldWidth);
        if (spec.entry == PersonFieldKind::Seniority) {
            edit->setValidator(asciiNumberValidator(edit, true));
            // values() needs an integer from this box, so one left empty is given 0 rather than
            // failing at the save.
            new FocusOutHook(edit, [edit] {
                if (edit->text().isEmpty())
                    edit->setText(QStringLiteral("0"));
            });
        }
        editor = edit;
        break;
    }
    case PersonFieldKind::Sex:
    case PersonFieldKind::Code:
    case PersonFieldKind::Operator:
    case PersonFieldKind::YesNo: {
        auto *combo = new QComboBox(this);
        // Yes/no must be one of the two items; the other lists are editable, so they can show a
        // stored text that their list does not offer.
        const bool chooseOnly = spec.entry == PersonFieldKind::YesNo;
        combo->setEditable(!chooseOnly);
        if (chooseOnly) {
            combo->addItems({QStringLiteral("是"), QStringLiteral("否")});
            // Filling an empty combo box selects its first item; -1 takes that back, so an
            // unanswered field does not read as 是.
            combo->setCurrentIndex(-1);
            connect(combo, &QComboBox::currentIndexChanged, this, changed);
        } else {
            combo->setInsertPolicy(QComboBox::NoInsert);
            connect(combo, &QComboBox::editTextChanged, this, changed);
        }
        editor = combo;
        break;
    }
    case PersonFieldKind::Date: {
        auto *picker = new QDateEdit(this);
        picker->setCalendarPopup(true);
        picker->setDisplayFormat(QString::fromLatin1(values::kDateFormat));
        picker->setMinimumDate(kNoDate);
        // Qt shows this text in place of the minimum date, here kNoDate. It has to be a space,
        // since an empty string switches the feature off and 1900-01-01 would appear.
        picker->setSpecialValueText(QStringLiteral(" "));
        picker->setDate(QDate::currentDate());
        connect(picker, &QDateEdit::dateChanged, this, changed);
        editor = picker;
        break;
    }
    case PersonFieldKind::Department: {
        const DepartmentBox department = makeDepartmentBox(this, [this](QLineEdit *) { pickDepartmentPath(); });
        QWidget *box = department.widget;
        QLineEdit *edit = department.edit;
        edit->setObjectName(fieldName(spec.column));
        edit->setValidator(new FilledTextValidator(edit)); // the picker fills it
        tipWhenCut(edit, kFieldWidth - 28); // the picker button takes the rest
        connect(edit, &QLineEdit::textChanged, this, changed);
        box->setFixedWidth(kFieldWidth);
        // The line edit, not its container, is registered, so that text() and setText() can cast
        // it; the shared code below would have registered the container.
        m_fields.insert(QLatin1String(spec.column), edit);
        m_chainOrder << edit;
        return box;
    }
    // No editor is created here, so a memo field must not be passed to buildField: the lines below
    // would use a null pointer.
    case PersonFieldKind::Memo:
        break; // memo pages are built with their group
    }
    editor->setObjectName(fieldName(spec.column));
    editor->setFixedWidth(kFieldWidth);
    m_fields.insert(QLatin1String(spec.column), editor);
    m_chainOrder << editor;
    return editor;
}

QWidget *PersonForm::buildPhotoPanel()
{
    auto *panel = new QWidget(this);
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(8, 0, 0, 0);
    column->setSpacing(4);
    auto *caption = new QLabel(QStringLiteral("照      片"), panel);
    caption->setAlignment(Qt::AlignCenter);
    m_photoView = new QLabel(panel);
    m_photoView->setObjectName(QStringLiteral("imgPhoto"));
    m_photoView->setFixedSize(132, 160);
    m_photoView->setFrameShape(QFrame::StyledPanel);
    m_photoView->setAlignment(Qt::AlignCenter);
    m_photoView->setScaledContents(true);
    auto *buttons = new QGridLayout;
    buttons->setSpacing(4);
    const struct {
        const char *caption, *name;
        void (PersonForm::*action)();
    } photoButtons[] = {
        {"选择图片", "btnChoosePhoto", &PersonForm::choosePicture},
        {"清除", "btnClearPhoto", &PersonForm::clearPicture},
        {"照相", "btnCamera", &PersonForm::takeCameraPicture},
        {"大图", "btnLargePhoto", &PersonForm::showLargePicture},
    };
    int at = 0;
    for (const auto &b : photoButtons) {
        QPushButton *button = namedButton(panel, QString::fromUtf8(b.caption), b.name);
        // A click on a button does not itself take the focus from the current field, and Tab
        // passes the buttons by.
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QPushButton::clicked, this, b.action);
        buttons->addWidget(button, at / 2, at % 2);
        ++at;
    }
    column->addWidget(caption);
    column->addWidget(m_photoView, 0, Qt::AlignHCenter);
    column->addLayout(buttons);
    column->addStretch();
    return panel;
}

// Memos are entered in m_fields and m_specs like the other fields, but not in m_labels, as their
// caption is the tab text, nor in m_chainOrder, so Enter gets to the first memo through the jump
// from Zhufang.
QWidget *PersonForm::buildMemoGroup()
{
    auto *group = new QGroupBox(QStringLiteral("其它信息"), this);
    auto *layout = new QVBoxLayout(group);
    m_memoPages = new QTabWidget(group);
    m_memoPages->setObjectName(QStringLiteral("pgcOther"));
    for (const PersonField &spec : memoFields()) {
        auto *memo = new QPlainTextEdit(m_memoPages);
        memo->setObjectName(fieldName(spec.column));
        memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        memo->setTabChangesFocus(true);
        connect(memo, &QPlainTextEdit::textChanged, this, [this] { markModified(); });
        m_memoPages->addTab(memo, QString::fromUtf8(spec.label));
        m_fields.insert(QLatin1String(spec.column), memo);
        m_specs.insert(QLatin1String(spec.column), &spec);
    }
    m_memoPages->setFixedHeight(130);
    layout->addWidget(m_memoPages);
    return group;
}

// Needs the m_chainOrder that the constructor filled. Jump targets are passed as functions because
// the last one depends on which tab page is open when it is asked.
void PersonForm::setUpEnterChain(QAbstractButton *confirm)
{
    m_chain = new EnterChain(m_chainOrder, confirm, this);
    m_chain->jump(field(QStringLiteral("reguser")), [this] { return field(QStringLiteral("Department")); });
    // Registration only: the editing window goes on through 户口是否挂靠 … 年度考核情况 in order.
    if (m_caller == DepartmentCaller::Registration)
        m_chain->jump(field(QStringLiteral("Yiliao")), [this] { return field(QStringLiteral("Zhufang")); });
    m_chain->jump(field(QStringLiteral("Zhufang")), [this] { return memoOfFirstPage(); });
}

QWidget *PersonForm::memoOfFirstPage() const
{
    return m_memoPages->currentIndex() == 0 ? m_memoPages->widget(0) : nullptr;
}

void PersonForm::fillLists(Database &db)
{
    const QScopedValueRollback quiet(m_loading, true);
    auto fill = [this](const QString &column, const QStringList &items) {
        auto *combo = qobject_cast<QComboBox *>(field(column));
        // Both clear() and setCurrentIndex(-1) empty the edit box, so the text is saved first and
        // put back last; the lists can thus be refilled while a record is shown.
        const QString kept = combo->currentText();
        combo->clear();
        combo->addItems(items);
        combo->setCurrentIndex(-1);
        combo->setEditText(kept);
    };
    fill(QStringLiteral("Sex"), {QStringLiteral("男"), QStringLiteral("女")});
    for (const QVector<PersonField> *group : {&basicInfoFields(), &unitInfoFields()}) {
        for (const PersonField &spec : *group) {
            if (spec.entry == PersonFieldKind::Code)
                fill(QLatin1String(spec.column),
                     codeValues(db, QLatin1String(spec.codeTable), QLatin1String(spec.codeColumn)));
        }
    }
    fill(QStringLiteral("reguser"), operatorNames(db));
}

void PersonForm::applyCaptions(Database &db)
{
    QHash<QString, CaptionSetter> holders;
    for (auto it = m_specs.cbegin(); it != m_specs.cend(); ++it) {
        const PersonField *spec = it.value();
        if (!spec->captionKey)
            continue;
        if (spec->entry == PersonFieldKind::Memo) {
            QWidget *page = field(it.key());
            // The page is looked up when the caption is set, so the setter does not depend on a
            // fixed tab position.
            holders.insert(QLatin1String(spec->captionKey), [this, page](const QString &caption) {
                m_memoPages->setTabText(m_memoPages->indexOf(page), caption);
            });
        } else {
            QLabel *text = label(it.key());
            holders.insert(QLatin1String(spec->captionKey), [text](const QString &caption) { text->setText(caption); });
        }
    }
    ApplyItemCaptions(db, holders);
}

// Chooses by widget type, not by field kind. A column the form lacks gives a null widget, which
// fails the casts and returns an empty string.
QString PersonForm::text(const QString &column) const
{
    QWidget *w = field(column);
    if (auto *edit = qobject_cast<QLineEdit *>(w))
        return edit->text();
    if (auto *combo = qobject_cast<QComboBox *>(w))
        return combo->currentText();
    if (auto *memo = qobject_cast<QPlainTextEdit *>(w))
        return memo->toPlainText();
    if (qobject_cast<QDateEdit *>(w))
        return dateText(column);
    return {};
}

// The counterpart of text(). It raises the widgets' change signals, so callers that merely display
// data must hold m_loading; an unknown column is ignored.
void PersonForm::setText(const QString &column, const QString &value)
{
    QWidget *w = field(column);
    if (auto *edit = qobject_cast<QLineEdit *>(w)) {
        edit->setText(value);
        edit->setCursorPosition(0); // a long value shows its beginning, not its end
    } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
        if (combo->isEditable()) {
            combo->setEditText(value);
            if (combo->lineEdit())
                combo->lineEdit()->setCursorPosition(0);
        } else {
            combo->setCurrentIndex(combo->findText(value)); // -1 (empty) for anything not offered
        }
    } else if (auto *memo = qobject_cast<QPlainTextEdit *>(w)) {
        memo->setPlainText(value);
    } else if (qobject_cast<QDateEdit *>(w)) {
        setDateText(column, value);
    }
}

QString PersonForm::dateText(const QString &column) const
{
    const QDate date = static_cast<QDateEdit *>(field(column))->date();
    return date == kNoDate ? QString() : values::dateText(date);
}

void PersonForm::setDateText(const QString &column, const QString &stored)
{
    const QDate date = values::parseDate(stored.trimmed());
    // QDateEdit ignores an invalid date, which would leave the previous record's date standing, so
    // an empty or unreadable one becomes kNoDate, which dateText reads back as empty.
    static_cast<QDateEdit *>(field(column))->setDate(date.isValid() ? date : kNoDate);
}

void PersonForm::setDate(const QString &column, const QDate &date)
{
    static_cast<QDateEdit *>(field(column))->setDate(date);
}

// Walks the same tables the form was built from, so a field added to them is saved too. The photo
// columns are not included; storePhoto returns them.
Record PersonForm::values(const QString &number) const
{
    Record record;
    for (const QVector<PersonField> *group : {&basicInfoFields(), &unitInfoFields(), &memoFields()}) {
        for (const PersonField &spec : *group) {
            const QString column = QLatin1String(spec.column);
            switch (spec.entry) {
            case PersonFieldKind::Number:
                record.append({column, number});
                break;
            case PersonFieldKind::Seniority:
                record.append({column, seniorityBoxValue(text(column))});
                break;
            case PersonFieldKind::Department:
                record.append({column, text(column).trimmed()});
                break;
            default:
                record.append({column, text(column)});
                break;
            }
        }
    }
    return record;
}

void PersonForm::showRow(const ListModel &list, int row)
{
    showFields(list, row);
    // Filling is silent but does not reset an earlier edit, so the flag is cleared separately.
    m_modified = false;
}

void PersonForm::showFields(const ListModel &list, int row)
{
    const QScopedValueRollback quiet(m_loading, true);
    for (const QVector<PersonField> *group : {&basicInfoFields(), &unitInfoFields(), &memoFields()}) {
        for (const PersonField &spec : *group) {
            const QString column = QLatin1String(spec.column);
            QString stored = list.text(row, column);
            // An empty seniority (an imported row without dates) shows as the box
            // does once left empty, so that the row can be saved.
            if (spec.entry == PersonFieldKind::Seniority && stored.trimmed().isEmpty())
                stored = QStringLiteral("0");
            setText(column, stored);
        }
    }
}

void PersonForm::clearForNextRecord()
{
    clearFields();
    m_modified = false;
}

void PersonForm::clearFields()
{
    // Held to the end of the method, so it also covers clearPicture, which would otherwise mark
    // the form as modified.
    const QScopedValueRollback quiet(m_loading, true);
    for (const QVector<PersonField> *group : {&basicInfoFields(), &unitInfoFields(), &memoFields()}) {
        for (const PersonField &spec : *group) {
            switch (spec.entry) {
            case PersonFieldKind::Date:
            case PersonFieldKind::Seniority:
            case PersonFieldKind::Operator:
            case PersonFieldKind::Department:
                break; // kept for the next registration
            default:
                setText(QLatin1String(spec.column), QString());
            }
        }
    }
    clearPicture();
}

void PersonForm::markModified()
{
    if (m_loading)
        return;
    m_modified = true;
}

void PersonForm::pickDepartmentPath()
{
    // Without a returned path the field keeps its department.
    if (const auto path = pickDepartment(m_data, window(), m_caller))
        setText(QStringLiteral("Department"), *path);
}

// ---------------------------------------------------------------- photo

void PersonForm::setPicture(const HeldPhoto &photo)
{
    // m_photo and the label change together here, so the panel matches what storePhoto would save.
    m_photo = photo;
    m_photoView->setPixmap(photo.picture.isNull() ? QPixmap() : QPixmap::fromImage(photo.picture));
    markModified();
}

void PersonForm::choosePicture()
{
    const QString file = Dialogs::openFile(
        window(), QStringLiteral("选择图片"),
        FileFilter(QStringLiteral("All (*.jpg *.jpeg *.bmp);;JPEG Image File (*.jpg);;JPEG Image File (*.jpeg);;"
                                  "Bitmaps (*.bmp)")));
    const QString name = file.trimmed().toLower();
    if (name.isEmpty())
        return;
    const bool jpeg = name.endsWith(QLatin1String("jpg")) || name.endsWith(QLatin1String("jpeg"));
    const bool bitmap = name.endsWith(QLatin1String("bmp"));
    if (!jpeg && !bitmap)
        return;
    QFile source(file.trimmed());
    QByteArray data;
    // A file that cannot be opened leaves data empty, so it fails to decode below and gets the
    // same message.
    if (source.open(QIODevice::ReadOnly))
        data = source.readAll();
    HeldPhoto chosen;
    // Decoding goes into a new HeldPhoto, so a bad file leaves the present picture in place.
    if (!chosen.picture.loadFromData(data, jpeg ? "JPEG" : "BMP")) {
        Msg::error(QStringLiteral("无法读取图片文件“%1”").arg(file));
        return;
    }
    if (jpeg) {
        chosen.jpeg = data; // a JPEG chosen after a bitmap or a shot is what gets saved
    } else {
        // A bitmap is held by its path: StorePersonPhoto reads the file again at the save, so it
        // must still exist then.
        chosen.marker = QLatin1String(kPhotoFromBitmapFile);
        chosen.chosenFile = file.trimmed();
    }
    setPicture(chosen);
}

void PersonForm::clearPicture()
{
    // An empty HeldPhoto makes the next storePhoto clear both photo columns.
    setPicture(HeldPhoto{});
}

void PersonForm::takeCameraPicture()
{
    if (const auto shot = takePhoto(window())) {
        HeldPhoto taken;
        taken.picture = *shot;
        // The image is for display; the marker makes StorePersonPhoto convert pic/pztemp.bmp, so
        // that file must still be there at the save.
        taken.marker = QLatin1String(kPhotoFromCamera);
        setPicture(taken);
    }
}

void PersonForm::showLargePicture()
{
    if (m_photo.picture.isNull()) {
        Msg::remind(QStringLiteral("暂时还没有选好照片文件！"));
        return;
    }
    TfrmLargePhoto large(m_photo.picture, window());
    runModal(&large);
}

void PersonForm::showStoredPhoto(const QString &pType, const QByteArray &data, PhotoRule rule)
{
    HeldPhoto stored;
    stored.picture = LoadPersonPhoto(pType, data, rule);
    // A photo whose data is not of the kind its p_type says (an older bitmap) is still shown.
    if (stored.picture.isNull() && !pType.trimmed().isEmpty() && !data.isEmpty())
        stored.picture.loadFromData(data);
    // JPEG data is kept byte for byte, so opening and saving a record again costs no quality; a
    // decoded bitmap is encoded once.
    if (!stored.picture.isNull())
        stored.jpeg = isJpegData(data) ? data : encodeJpeg(stored.picture);
    const QScopedValueRollback quiet(m_loading, true);
    setPicture(stored);
}

Record PersonForm::storePhoto(const QString &number)
{
    // Without a picture neither held data nor a marker may bring one back.
    const bool holdsPicture = !m_photo.picture.isNull();
    // A file that cannot be read throws before m_photo changes, so the held picture survives for
    // another attempt.
    const StoredPhoto stored = StorePersonPhoto(paths::appDir(), holdsPicture ? m_photo.jpeg : std::nullopt,
                                                holdsPicture ? m_photo.marker : QString(), m_photo.chosenFile, number);
    // The panel now shows the JPEG that was stored; it stands as the row's own photo.
    HeldPhoto now;
    // The marker and the path are dropped here, so a second save needs neither the chosen bitmap
    // nor pztemp.bmp, which is deleted by then.
    now.picture = stored.shown;
    if (!stored.shown.isNull())
        now.jpeg = stored.photo.toByteArray();
    {
        // The picture was replaced by the save, not by the operator, so the modified flag stays as
        // it is.
        const QScopedValueRollback quiet(m_loading, true);
        setPicture(now);
    }
    return {{QStringLiteral("photo"), stored.photo}, {QStringLiteral("p_type"), stored.p_type}};
}

void showEntryRefusal(const EntryRefusal &refusal, PersonForm *form)
{
    // The message comes first so that the focus ends on the refused field, not where closing the
    // message would put it back.
    Msg::show(refusal.icon, refusal.caption, refusal.text, form->window());
    const QString column = refusal.field == EntryRefusal::Number ? QStringLiteral("BID") : QStringLiteral("Name");
    form->field(column)->setFocus(Qt::OtherFocusReason);
}

bool confirmFormerNumber(Database &db, const QString &number, PersonForm *form)
{
    const auto holders = formerHoldersOfNumber(db, number);
    if (!holders || Msg::ask(formerNumberQuestion(number, *holders), QStringLiteral("编号曾被使用"), form->window()))
        return true;
    form->field(QStringLiteral("BID"))->setFocus(Qt::OtherFocusReason);
    return false;
}

} // namespace qh
