/*
 * Lets the user pick one of the kind's criteria and a value for it, and fills the shared list
 * UniQuery8 with the matching records. Each kind of criterion has its own input controls in one
 * place of the form, and chooseCriterion shows those that fit. On 查询 the values of all controls
 * are gathered into a RecordSearch, recordSearchFilter turns them into a filter or a refusal, and
 * the list is opened with that filter. The form closes only when this has succeeded, so the list
 * window behind it shows the result without being told.
 */
#include "TfrmRecordSearch.h"

#include "data/DM_Data.h"
#include "data/Values.h"
#include "personnel/EntryWindowKit.h"
#include "ui/Dialogs.h"
#include "ui/EnterChain.h"
#include "ui/Msg.h"
#include "ui/RunCommand.h"
#include "ui/WidgetKit.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace qh {

TfrmRecordSearch::TfrmRecordSearch(DM_Data &data, const RecordKind &kind, QWidget *parent)
    : ModalWindow(parent), m_data(data), m_kind(kind)
{
    setObjectName(QStringLiteral("frm") + QLatin1String(kind.table) + QStringLiteral("_search"));
    setWindowTitle(QString::fromUtf8(kind.searchCaption));

    // The captions go into the box in the order of kind.criteria, so its index is also the index
    // into that vector. chooseCriterion and search both depend on this; sorting the box would
    // break them.
    QStringList criteria;
    for (const RecordCriterion &c : kind.criteria)
        criteria << QString::fromUtf8(c.caption);
    const SearchGroup group = makeSearchGroup(this, criteria, 3);
    group.group->setTitle(QString::fromUtf8(kind.searchGroup));
    m_fuzzy = group.fuzzy;
    m_criterion = group.criterion;
    m_criterion->setObjectName(QStringLiteral("TiaoJianCmb"));
    m_text = group.text;
    m_text->setObjectName(QStringLiteral("SearchStrEdt"));

    // The date range and the amount take the text box's place.
    auto *condition = new QWidget(group.group);
    auto *row = new QHBoxLayout(condition);
    row->setContentsMargins(0, 0, 0, 0);
    // The range starts as the last week: opened on the 15th, it runs from the 8th to the 15th.
    m_from = datePicker(condition, QDate::currentDate().addDays(-7), QStringLiteral("DTP1"));
    m_to = new QLabel(QStringLiteral("至"), condition);
    m_until = datePicker(condition, QDate::currentDate(), QStringLiteral("DTP2"));
    m_operator = new QComboBox(condition);
    m_operator->setObjectName(QStringLiteral("TsCmb"));
    m_operator->addItems(moneyOperators());
    m_amount = new QLineEdit(QStringLiteral("0"), condition);
    m_amount->setObjectName(QStringLiteral("MoneyEdt"));
    // The pattern also accepts an empty text and several dots, as in "1.2.3", so it only keeps
    // other characters out. Accepting the empty text matters: QLineEdit sends editingFinished only
    // for acceptable input, and checkAmount needs that signal to put the 0 back.
    m_amount->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), m_amount));
    m_number = new QLineEdit(condition);
    m_number->setObjectName(QStringLiteral("QjtsEdt"));
    // Whole numbers only, so unlike the amount this box takes no dot.
    m_number->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_number));
    m_choice = new QComboBox(condition);
    m_choice->setObjectName(QStringLiteral("IsXiaoJiaCmb"));
    // There is one box for choices, so every criterion of this kind adds its entries to it.
    for (const RecordCriterion &c : kind.criteria) {
        if (c.kind == CriterionKind::Choice)
            m_choice->addItems(c.choices);
    }
    // They share one row and start hidden; a hidden widget takes no room in the layout, so
    // whichever is shown moves to the left edge.
    for (QWidget *w : {static_cast<QWidget *>(m_from), static_cast<QWidget *>(m_to), static_cast<QWidget *>(m_until),
                       static_cast<QWidget *>(m_operator), static_cast<QWidget *>(m_amount),
                       static_cast<QWidget *>(m_number), static_cast<QWidget *>(m_choice)}) {
        row->addWidget(w);
        w->hide();
    }
    group.grid->addWidget(condition, 2, 1, 1, 3);

    auto *ok = namedButton(this, QStringLiteral("查询(&S)"), "SearchBtn");
    auto *cancel = namedButton(this, QStringLiteral("取消(&C)"), "CancelBtn");
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group.group);
    layout->addLayout(buttonRow({ok, cancel}));
    setMinimumWidth(420);

    // Enter in the text or amount box moves to 查询(&S) without searching.
    new EnterChain({m_text}, ok, this);
    // Each box gets a chain of its own because they are alternatives: Enter must lead from the one
    // in use to the button, not on to a hidden one.
    new EnterChain({m_amount}, ok, this);
    new EnterChain({m_number}, ok, this);
    new EnterChain({m_choice}, ok, this);
    connect(m_criterion, &QComboBox::currentIndexChanged, this, &TfrmRecordSearch::chooseCriterion);
    connect(m_amount, &QLineEdit::editingFinished, this, [this] { checkAmount(); });
    connect(ok, &QPushButton::clicked, this, &TfrmRecordSearch::search);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_criterion->setFocus(); // the operator chooses what to search by first
}

// Exactly one set of controls is shown. Money shows the operator with the amount, Integer the same
// operator with the number box, Date the two pickers with the word between them. An index outside
// the criteria, such as -1 for no selection, falls back to the text box.
void TfrmRecordSearch::chooseCriterion(int index)
{
    const CriterionKind kind =
        index >= 0 && index < m_kind.criteria.size() ? m_kind.criteria[index].kind : CriterionKind::Text;
    m_text->setVisible(kind == CriterionKind::Text);
    for (QWidget *w : {static_cast<QWidget *>(m_from), static_cast<QWidget *>(m_to), static_cast<QWidget *>(m_until)})
        w->setVisible(kind == CriterionKind::Date);
    m_operator->setVisible(kind == CriterionKind::Money || kind == CriterionKind::Integer);
    m_amount->setVisible(kind == CriterionKind::Money);
    m_number->setVisible(kind == CriterionKind::Integer);
    m_choice->setVisible(kind == CriterionKind::Choice);
}

// An empty amount is turned into 0 rather than refused. For text that is no amount, the message
// comes first and the box then takes the focus with its content selected, so that typing replaces
// it.
bool TfrmRecordSearch::checkAmount()
{
    if (m_amount->text().trimmed().isEmpty())
        m_amount->setText(QStringLiteral("0"));
    if (values::parseMoneyCents(m_amount->text()))
        return true;
    Msg::show(MsgIcon::Critical, QStringLiteral("提示"), notMoneyMessage(), this);
    m_amount->setFocus();
    m_amount->selectAll();
    return false;
}

void TfrmRecordSearch::search()
{
    RecordSearch choice;
    choice.criterion = m_criterion->currentIndex();
    choice.fuzzy = m_fuzzy->isChecked();
    choice.text = m_text->text();
    choice.from = m_from->date();
    choice.to = m_until->date();
    choice.moneyOperator = m_operator->currentText();
    // The bounds come first because the index is -1 when nothing is selected.
    const bool integer = choice.criterion >= 0 && choice.criterion < m_kind.criteria.size() &&
                         m_kind.criteria[choice.criterion].kind == CriterionKind::Integer;
    // Numbers and amounts travel in the same field, as both are compared using the chosen
    // operator. For an Integer criterion, 3 typed in the number box is passed on and the 0 waiting
    // in the amount box is ignored.
    choice.amount = integer ? m_number->text() : m_amount->text();
    choice.choice = m_choice->currentText();
    RecordFilter filter;
    // The controls not in use are passed along too; the criterion tells which values count. After
    // a refusal the filter is not used and the form stays open with its input.
    if (const auto refusal = recordSearchFilter(m_kind, choice, filter)) {
        Msg::show(refusal->icon, refusal->caption, refusal->text, this);
        (choice.criterion < 0 ? static_cast<QWidget *>(m_criterion) : integer ? m_number : m_amount)->setFocus();
        return;
    }
    // If the query fails the form stays open, so the user can change the condition and try again.
    if (!runCommand([&] {
        openRecordList(m_data.UniCon1(), m_data.UniQuery8(), m_kind, filter);
    }))
        return;
    accept();
}

} // namespace qh
