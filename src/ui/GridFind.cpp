/*
 * Finds text in the displayed cells of a grid and provides the dialog that asks for it. The dialog
 * packs its inputs into a GridFindRequest and passes it to the grid's findNext, with itself as
 * parent for messages. findGridRow does the search on the model alone: it walks the rows
 * circularly from a starting row and tests one column or all of them.
 */
#include "GridFind.h"

#include "DataGrid.h"
#include "Msg.h"
#include "WidgetKit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

namespace qh {

namespace {

// Compares the display-role text, so a search sees what the model gives for showing rather than a
// raw value; case is ignored both ways.
bool cellMatches(const GridModel &model, int row, int column, const GridFindRequest &request)
{
    const QString shown = model.data(model.index(row, column)).toString();
    return request.wholeCell ? shown.compare(request.text, Qt::CaseInsensitive) == 0
                             : shown.contains(request.text, Qt::CaseInsensitive);
}

bool rowMatches(const GridModel &model, int row, const GridFindRequest &request)
{
    // A negative column means every column, and the first matching cell settles the row.
    if (request.column >= 0)
        return cellMatches(model, row, request.column, request);
    for (int c = 0; c < model.columnCount(); ++c) {
        if (cellMatches(model, row, c, request))
            return true;
    }
    return false;
}

} // namespace

// Returns the matching row, or -1 when the model has no rows, the text is empty or nothing
// matches. The starting row is tested last, so a sole match there is still found.
int findGridRow(const GridModel &model, const GridFindRequest &request, int fromRow)
{
    const int rows = model.rowCount();
    if (rows == 0 || request.text.isEmpty())
        return -1;
    const int step = request.upwards ? -1 : 1;
    int row = fromRow;
    for (int tried = 0; tried < rows; ++tried) {
        // Adding rows before the second % keeps the result from going negative, as C++ remainders
        // take the sign of the dividend. With 5 rows, going up from row 0 gives (-1 + 5) % 5 = 4,
        // and going down from row 4 gives 0.
        row = ((row + step) % rows + rows) % rows;
        if (rowMatches(model, row, request))
            return row;
    }
    return -1;
}

GridFindDialog::GridFindDialog(DataGrid *grid, const GridFindRequest &last) : ModalWindow(grid->window()), m_grid(grid)
{
    setWindowTitle(QStringLiteral("查找"));
    setObjectName(QStringLiteral("GridFindDialog"));

    m_text = new QLineEdit(last.text, this);
    m_text->setObjectName(QStringLiteral("edtFindText"));
    m_text->setMinimumWidth(220);
    m_column = new QComboBox(this);
    m_column->setObjectName(QStringLiteral("cmbFindColumn"));
    // Each item carries its grid column as data; -1 here is the value rowMatches takes as every
    // column.
    m_column->addItem(QStringLiteral("全部列"), -1);
    const GridModel *model = grid->gridModel();
    for (int c = 0; c < model->columnCount(); ++c)
        m_column->addItem(model->headerData(c, Qt::Horizontal).toString(), c);
    // Starts in the column the operator stands in, unless the last search chose one.
    const int column = last.text.isEmpty() ? grid->table()->currentIndex().column() : last.column;
    // Column 2 sits at item 3, after the all-columns entry. A column that isn't in the list gives
    // -1 from findData, which qMax turns into item 0.
    m_column->setCurrentIndex(qMax(0, m_column->findData(column)));
    m_wholeCell = new QCheckBox(QStringLiteral("整个单元格匹配(&W)"), this);
    m_wholeCell->setObjectName(QStringLiteral("chkWholeCell"));
    m_wholeCell->setChecked(last.wholeCell);
    // Radio buttons with the same parent exclude each other, so keeping only m_upwards is enough
    // to read the direction later.
    auto *downwards = new QRadioButton(QStringLiteral("向下(&D)"), this);
    downwards->setObjectName(QStringLiteral("rbDown"));
    m_upwards = new QRadioButton(QStringLiteral("向上(&U)"), this);
    m_upwards->setObjectName(QStringLiteral("rbUp"));
    (last.upwards ? m_upwards : downwards)->setChecked(true);

    auto *form = new QGridLayout;
    auto *textLabel = new QLabel(QStringLiteral("查找内容(&N)："), this);
    textLabel->setBuddy(m_text);
    auto *columnLabel = new QLabel(QStringLiteral("查找列(&C)："), this);
    columnLabel->setBuddy(m_column);
    form->addWidget(textLabel, 0, 0);
    form->addWidget(m_text, 0, 1);
    form->addWidget(columnLabel, 1, 0);
    form->addWidget(m_column, 1, 1);
    auto *direction = new QHBoxLayout;
    direction->addWidget(new QLabel(QStringLiteral("方向："), this));
    direction->addWidget(downwards);
    direction->addWidget(m_upwards);
    direction->addStretch();
    form->addWidget(m_wholeCell, 2, 1);
    form->addLayout(direction, 3, 1);

    QPushButton *findButton = namedButton(this, QStringLiteral("查找下一个(&F)"), "btnFindNext");
    findButton->setDefault(true);
    QPushButton *closeButton = namedButton(this, QStringLiteral("关闭"), "btnClose");
    // The click searches without closing the dialog, so pressing again steps on to the next match.
    connect(findButton, &QPushButton::clicked, this, [this] { findNext(); });
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttonRow({findButton, closeButton}));
    m_text->selectAll();
    m_text->setFocus();
}

GridFindRequest GridFindDialog::request() const
{
    GridFindRequest r;
    r.text = m_text->text();
    r.column = m_column->currentData().toInt();
    r.wholeCell = m_wholeCell->isChecked();
    r.upwards = m_upwards->isChecked();
    return r;
}

// Returns whether a match was found; empty text is refused here with a message and the focus goes
// back to the input.
bool GridFindDialog::findNext()
{
    const GridFindRequest r = request();
    if (r.text.isEmpty()) {
        Msg::info(QStringLiteral("请输入要查找的内容！"), QStringLiteral("提示"), this);
        m_text->setFocus();
        return false;
    }
    return m_grid->findNext(r, this);
}

} // namespace qh
