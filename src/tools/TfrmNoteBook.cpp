#include "TfrmNoteBook.h"

#include "NoteBooks.h"
#include "data/DM_Data.h"
#include "data/DbError.h"
#include "data/ListModel.h"
#include "data/Values.h"
#include "personnel/TfrmPicker.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "ui/EnterChain.h"
#include "ui/Msg.h"
#include "ui/RunCommand.h"
#include "ui/WidgetKit.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace qh {

TfrmNoteEntry::TfrmNoteEntry(DM_Data &data, const RecordKind &kind, TfrmRecordEntry::Mode mode, QWidget *parent)
    : ModalWindow(parent), m_data(data), m_kind(kind), m_mode(mode), m_list(data.UniQuery8()),
      m_noteId(mode == TfrmRecordEntry::Mode::Add ? 0 : m_list.currentKey().toLongLong())
{
    setObjectName(QStringLiteral("frm") + QLatin1String(kind.table) + QStringLiteral("_add"));
    setWindowTitle(kindText(mode == TfrmRecordEntry::Mode::Add ? kind.entryCaptionAdd : kind.entryCaptionEdit));

    auto *grid = new QGridLayout;
    QList<QWidget *> chain;
    bool takesLines = false;
    for (int i = 0; i < kind.fields.size(); ++i) {
        const RecordField &f = kind.fields[i];
        QWidget *widget = nullptr;
        switch (f.kind) {
        case EntryKind::DatePicker:
            widget = datePicker(this, QDate::currentDate());
            break;
        case EntryKind::EditableChoice: {
            QComboBox *combo = editableList(this, f.objectName, f.choices);
            combo->setCurrentIndex(-1);
            widget = combo;
            break;
        }
        case EntryKind::Memo: {
            auto *memo = new QPlainTextEdit(this);
            memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            memo->setTabChangesFocus(true);
            memo->setMinimumSize(360, 160);
            widget = memo;
            takesLines = true;
            break;
        }
        default: {
            auto *edit = new QLineEdit(this);
            edit->setMinimumWidth(220);
            widget = edit;
        }
        }
        widget->setObjectName(QLatin1String(f.objectName));
        auto *label = new QLabel(kindText(f.caption) + QStringLiteral("："), this);
        label->setBuddy(widget);
        grid->addWidget(label, i, 0, f.kind == EntryKind::Memo ? Qt::AlignRight | Qt::AlignTop : Qt::AlignRight);
        if (i == 0 && kind.pickerCaller != PickerCaller::None) {
            // The employee picker beside the first field copies an employee's values.
            auto *row = new QHBoxLayout;
            auto *pick = new QToolButton(this);
            pick->setObjectName(QStringLiteral("PickBtn"));
            pick->setText(QStringLiteral("…"));
            pick->setToolTip(QStringLiteral("点击选择"));
            pick->setFocusPolicy(Qt::NoFocus);
            connect(pick, &QToolButton::clicked, this, &TfrmNoteEntry::pickEmployee);
            row->addWidget(widget, 1);
            row->addWidget(pick);
            grid->addLayout(row, i, 1);
        } else {
            grid->addWidget(widget, i, 1);
        }
        m_widgets.insert(QLatin1String(f.column), widget);
        chain << widget;
    }

    QPushButton *saveButton = namedButton(this, QStringLiteral("保存(&S)"), "SaveBtn");
    QPushButton *quit = namedButton(this, QStringLiteral("退出(&X)"), "ExitBtn");
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttonRow({saveButton, quit}));
    // A form with a text of several lines keeps Enter for its line breaks: in
    // its one-line boxes Enter does nothing, so no button may take it either.
    if (!takesLines) {
        new EnterChain(chain, saveButton, this);
    } else {
        for (QPushButton *button : {saveButton, quit}) {
            button->setAutoDefault(false);
            button->setDefault(false);
        }
    }
    connect(saveButton, &QPushButton::clicked, this, &TfrmNoteEntry::save);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);

    if (mode == TfrmRecordEntry::Mode::Edit) {
        for (const RecordField &f : kind.fields)
            setFieldText(QLatin1String(f.column), m_list.fieldText(QLatin1String(f.column)));
    }
    // A new note starts at the field after its date.
    QWidget *first = chain.value(kind.fields.value(0).kind == EntryKind::DatePicker ? 1 : 0);
    if (first)
        first->setFocus();
}

QString TfrmNoteEntry::fieldText(const QString &column) const
{
    return qh::fieldText(m_widgets.value(column));
}

void TfrmNoteEntry::setFieldText(const QString &column, const QString &value)
{
    qh::setFieldText(m_widgets.value(column), value);
}

void TfrmNoteEntry::pickEmployee()
{
    const auto picked = qh::pickEmployee(m_data, this, m_kind.pickerCaller);
    if (!picked)
        return;
    for (const auto &[column, value] : *picked)
        setFieldText(column, value);
}

void TfrmNoteEntry::clearForNext()
{
    for (const RecordField &f : m_kind.fields) {
        if (!m_kind.keptAfterAdd.contains(QLatin1String(f.column)))
            setFieldText(QLatin1String(f.column), QString());
    }
    for (const RecordField &f : m_kind.fields) {
        if (!m_kind.keptAfterAdd.contains(QLatin1String(f.column))) {
            m_widgets.value(QLatin1String(f.column))->setFocus();
            break;
        }
    }
}

bool TfrmNoteEntry::save()
{
    QHash<QString, QString> values;
    for (const RecordField &f : m_kind.fields)
        values.insert(QLatin1String(f.column), fieldText(QLatin1String(f.column)));
    if (const auto refusal = checkNoteEntry(m_kind, values)) {
        Msg::show(refusal->icon, refusal->caption, refusal->text, this);
        if (QWidget *widget = m_widgets.value(refusal->focusColumn))
            widget->setFocus();
        return false;
    }
    if (!runCommand([&] {
        if (m_mode == TfrmRecordEntry::Mode::Add) {
            // The new note is shown at the end of the list, as the current row.
            m_list.setCurrentKey(addNote(m_data.UniCon1(), m_kind, values));
        } else {
            changeNote(m_data.UniCon1(), m_kind, m_noteId, values);
        }
    }))
        return false;
    if (m_mode == TfrmRecordEntry::Mode::Add) {
        Msg::info(kindText(m_kind.addedMessage), QStringLiteral("提醒"));
        clearForNext();
    } else {
        Msg::info(kindText(m_kind.changedMessage), QStringLiteral("提醒"));
        accept();
    }
    return true;
}

TfrmNoteBook::TfrmNoteBook(DM_Data &data, const RecordKind &kind, QWidget *parent) : TfrmRecordList(data, kind, parent)
{
    // Long texts run over several lines inside their cells (note books stay small).
    m_grid->table()->setWordWrap(true);
    m_grid->table()->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
}

void TfrmNoteBook::runEntry(TfrmRecordEntry::Mode mode)
{
    TfrmNoteEntry entry(m_data, m_kind, mode, this);
    runModal(&entry);
}

} // namespace qh
