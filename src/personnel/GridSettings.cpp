/*
 * Maps the fieldshow rows of baseinfo onto the personnel grid's columns and writes the operator's
 * changes back to the same rows. Loading walks the rows in index_id order, and saving a layout
 * writes each visible column's position into index_id, so the saved order decides which design
 * column a row meets next time. Layout changes find their row by field_name, while the choice of
 * shown fields finds it by caption. Both kinds of write run in a transaction of their own.
 */
#include "GridSettings.h"

#include "PersonnelColumns.h"
#include "data/Database.h"
#include "data/RowWrites.h"
#include "data/Transaction.h"
#include "data/Values.h"

namespace qh {

QVector<GridColumn> applyFieldShow(Database &db, const QVector<GridColumn> &design)
{
    const ResultSet rows =
        db.query(QStringLiteral("select * from fieldshow where table_name='baseinfo' order by index_id"));
    // Checked before the loop because row k indexes column k directly. With fewer rows than
    // columns, the remaining design columns stay as they are.
    if (rows.rowCount() > design.size())
        throw AppError(QStringLiteral("表格列设置有 %1 项，超过了表格的 %2 列。").arg(rows.rowCount()).arg(design.size()));
    QVector<GridColumn> columns = design;
    for (int k = 0; k < rows.rowCount(); ++k) {
        GridColumn &column = columns[k];
        if (!rows.yes(k, QStringLiteral("is_show"))) {
            column.visible = false;
            continue;
        }
        const QString field = rows.text(k, QStringLiteral("field_name"));
        // A known field brings its own kind and alignment, since the row may place it where the
        // design had a different field. An unknown field keeps those of the design column at
        // position k.
        if (const GridColumn *shape = personnelDesignColumn(field)) {
            column.kind = shape->kind;
            column.alignment = shape->alignment;
            column.field = shape->field;
        } else {
            column.field = field;
        }
        column.caption = rows.text(k, QStringLiteral("f_name"));
        column.width = int(rows.integer(k, QStringLiteral("f_width")));
        column.visible = true;
    }
    return columns;
}

void storeGridLayout(Database &db, const QList<ColumnPlacement> &visible)
{
    Transaction tx(db);
    // Only the listed columns are written; a hidden field's row keeps its earlier width and
    // index_id.
    for (const ColumnPlacement &c : visible) {
        updateWhere(db, QStringLiteral("fieldshow"),
                    {{QStringLiteral("field_name"), c.field}, {QStringLiteral("table_name"), QStringLiteral("baseinfo")}},
                    {{QStringLiteral("f_width"), c.width}, {QStringLiteral("index_id"), c.position}});
    }
    tx.commit();
}

namespace {
QStringList captions(Database &db, const QString &sql)
{
    const ResultSet rs = db.query(sql);
    QStringList list;
    for (int r = 0; r < rs.rowCount(); ++r)
        list << rs.text(r, QStringLiteral("f_name"));
    return list;
}
} // namespace

QStringList shownFieldCaptions(Database &db)
{
    return captions(db, QStringLiteral("select f_name from fieldshow where is_show=1 and table_name='baseinfo'"));
}

QStringList hiddenFieldCaptions(Database &db)
{
    return captions(db,
                    QStringLiteral("select f_name from fieldshow where is_show=0 and table_name='baseinfo' order by id"));
}

void storeShownFields(Database &db, const QStringList &shown, const QStringList &hidden)
{
    Transaction tx(db);
    const auto show = [&db](const QString &caption, int shownFlag) {
        updateWhere(db, QStringLiteral("fieldshow"),
                    {{QStringLiteral("f_name"), caption}, {QStringLiteral("table_name"), QStringLiteral("baseinfo")}},
                    {{QStringLiteral("is_show"), shownFlag}});
    };
    for (const QString &caption : shown)
        show(caption, 1);
    // Written after the shown ones, so a caption in both lists ends up hidden. A caption in
    // neither list keeps its flag.
    for (const QString &caption : hidden)
        show(caption, 0);
    tx.commit();
}

bool isMandatoryCaption(const QString &caption)
{
    static const QStringList mandatory = {
        QStringLiteral("编号"), QStringLiteral("姓名"), QStringLiteral("性别"),
        QStringLiteral("编    号"), QStringLiteral("姓    名"), QStringLiteral("性    别")};
    return mandatory.contains(caption);
}

} // namespace qh
