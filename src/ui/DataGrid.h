#pragma once

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QPointer>
#include <QVector>

#include "GridFind.h"
#include "data/GridColumns.h"
#include "data/ListModel.h"
#include <QWidget>

class QTableView;

namespace qh {


enum class SortMarker { None, Up, Down };

// The grid's columns laid over a list model, matched by field name.
class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit GridModel(QObject *parent = nullptr);

    void setList(ListModel *list);
    ListModel *list() const { return m_list; }
    void setColumns(const QVector<GridColumn> &columns);
    const QVector<GridColumn> &columns() const { return m_columns; }
    GridColumn &column(int c) { return m_columns[c]; }
    int sourceColumn(int c) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    void remap();

    QPointer<ListModel> m_list;
    QVector<GridColumn> m_columns;
    QVector<int> m_source;
    // While the list sorts: this model's persistent indexes and the list rows they stood on.
    QModelIndexList m_layoutBefore;
    QList<QPersistentModelIndex> m_layoutRows;
};

// Title row with one sort marker per column; several may show at once.
class SortHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit SortHeader(QWidget *parent = nullptr);

    SortMarker marker(int section) const { return m_markers.value(section, SortMarker::None); }
    void setMarker(int section, SortMarker marker);
    void clearMarkers();
    Qt::KeyboardModifiers lastModifiers() const { return m_lastModifiers; }
    // The width a title needs with its sort marker beside it.
    int widthWithMarker(int section) const;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void initStyleOptionForIndex(QStyleOptionHeader *option, int logicalIndex) const override;

private:
    QHash<int, SortMarker> m_markers;
    Qt::KeyboardModifiers m_lastModifiers;
};

class GridFooter;

// A read-only list grid bound to a list model: whole-row selection (several
// rows where asked), title-click sorting with markers, a footer row, and a
// double click on a data row that runs the window's modify command.
class DataGrid : public QWidget {
    Q_OBJECT
public:
    explicit DataGrid(QWidget *parent = nullptr);

    void setList(ListModel *list);
    ListModel *list() const { return m_model->list(); }
    void setColumns(const QVector<GridColumn> &columns);
    GridModel *gridModel() const { return m_model; }
    QTableView *table() const { return m_table; }
    SortHeader *header() const { return m_header; }

    // What the grid needs to show every column and `rows` rows without scrolling.
    QSize sizeForRows(int rows) const;

    void setMultiSelect(bool multi);
    // The highlighted rows of the list, ascending (the list's current row is
    // always one of them; none when nothing is highlighted).
    QList<int> selectedRows() const;

    void setHint(const QString &hint);
    void setFooter(int column, const FooterCell &cell);
    QString footerText(int column) const;

    // The title click: sorts the list by the column and advances its marker.
    void clickTitle(int column, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

    // The find dialog (Ctrl+F); F3 repeats the last search without it.
    void openFind();
    // Moves the current row to the next match; says so under `messageParent` when there is none.
    bool findNext(const GridFindRequest &request, QWidget *messageParent);

signals:
    void rowDoubleClicked(int row);

private:
    void syncCurrentFromList(int row);
    void rememberSelection();
    void restoreSelection();
    void followHighlight();

    QTableView *m_table;
    SortHeader *m_header;
    GridModel *m_model;
    GridFooter *m_footer;
    QVariantList m_selectedKeys;
    QVariant m_currentKey;
    GridFindRequest m_lastFind;
};

} // namespace qh
