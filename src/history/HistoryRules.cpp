/*
 * Turns table and column names into the words the windows use, and reads the change log back as a
 * page, a count or text lines. captionOf is the centre: installHistoryCaptions hands it to the
 * change log, and historyTables uses it for the table captions, which the queries then put into
 * their SQL as a case expression. The page, the count and the text lines share conditionOf, so the
 * same filter means the same entries to them. Values are bound by position, so the order in which
 * they are collected must follow the placeholders in the SQL text.
 */
#include "HistoryRules.h"

#include "data/DocumentTables.h"
#include "data/SqlDialect.h"
#include "data/Values.h"
#include "documents/DocumentRules.h"

#include "changes/ChangeRules.h"
#include "admin/PermissionCatalog.h"
#include "codes/CodeTables.h"
#include "data/ChangeLog.h"
#include "data/Database.h"
#include "data/ListModel.h"
#include "data/PersonnelItems.h"
#include "records/RecordKinds.h"
#include "tools/NoteBooks.h"

#include <QHash>

namespace qh {

namespace {

QString dropSuffix(QString caption, const QString &suffix)
{
    // A caption that consists of the suffix alone is kept, so that cutting does not leave an empty
    // name.
    if (caption.endsWith(suffix) && caption.size() > suffix.size())
        caption.chop(suffix.size());
    return caption;
}

// Every kind of side record, history and note book, with its table.
QList<const RecordKind *> allRecordKinds()
{
    // Holds addresses, not copies: the kinds behind recordKinds() and the five functions below
    // must outlive the list. Its order is also the order in which captionOf searches the kinds and
    // historyTables offers them.
    QList<const RecordKind *> kinds;
    for (const RecordKind &kind : recordKinds())
        kinds << &kind;
    kinds << &transferHistory() << &resignationHistory() << &reinstatementHistory() << &addressBook()
          << &dailyNotes();
    return kinds;
}

QString recordFieldCaption(const RecordKind &kind, const QString &column)
{
    // Fields are searched before list columns, so a column present in both gets its field's
    // caption. Case is ignored, and a name found nowhere gives an empty string.
    for (const RecordField &field : kind.fields) {
        if (column.compare(QLatin1String(field.column), Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(field.caption);
    }
    for (const RecordColumn &c : kind.columns) {
        if (column.compare(QLatin1String(c.field), Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(c.title);
    }
    // Reached when the kind itself gives the employee number no caption.
    if (column.compare(QLatin1String("BID"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("编号");
    return {};
}

// Captions of the tables that are neither side records nor code tables.
const QHash<QString, QString> &otherTables()
{
    static const QHash<QString, QString> tables = {
        {QStringLiteral("baseinfo"), QStringLiteral("人员档案")},
        {QStringLiteral("department_set"), QStringLiteral("部门设置")},
        {QStringLiteral("operator"), QStringLiteral("操作员")},
        {QStringLiteral("baseset"), QStringLiteral("单位信息和参数")},
        {QStringLiteral("zdsz"), QStringLiteral("项目名称")},
        {QStringLiteral("ybqh"), QStringLiteral("邮编区号")},
        {QStringLiteral("fujian"), QStringLiteral("档案附件")},
    };
    return tables;
}

const QHash<QString, QString> &unitSettingCaptions()
{
    // Keys must be written in lower case, because captionOf lowers the column's name before it
    // looks here.
    static const QHash<QString, QString> captions = {
        {QStringLiteral("title"), QStringLiteral("单位名称")},
        {QStringLiteral("fr"), QStringLiteral("法人代表")},
        {QStringLiteral("yx"), QStringLiteral("电子邮箱")},
        {QStringLiteral("dh"), QStringLiteral("联系电话")},
        {QStringLiteral("cz"), QStringLiteral("传真")},
        {QStringLiteral("dz"), QStringLiteral("详细地址")},
        {QStringLiteral("jj"), QStringLiteral("单位简介")},
        {QStringLiteral("isexit"), QStringLiteral("退出时备份")},
        {QStringLiteral("ishetong"), QStringLiteral("合同到期提醒")},
        {QStringLiteral("iszhen"), QStringLiteral("证件复审到期提醒")},
        {QStringLiteral("isjia"), QStringLiteral("销假到期提醒")},
        {QStringLiteral("isadd"), QStringLiteral("编号自动增加")},
        {QStringLiteral("alerhetong"), QStringLiteral("合同到期提醒天数")},
        {QStringLiteral("alerzhen"), QStringLiteral("证件复审到期提醒天数")},
        {QStringLiteral("alerjia"), QStringLiteral("销假到期提醒天数")},
        {QStringLiteral("id_length"), QStringLiteral("编号位数")},
        {QStringLiteral("backpath"), QStringLiteral("备份文件夹")},
        {QStringLiteral("picpath"), QStringLiteral("背景图片")},
        {QStringLiteral("isbirth"), QStringLiteral("启动时生日提醒")},
        {QStringLiteral("alerdays"), QStringLiteral("生日提前提醒天数")},
        {QStringLiteral("left_width"), QStringLiteral("导航栏宽度")},
    };
    return captions;
}

QString captionOf(const QString &table, const QString &column)
{
    // An empty column asks for the caption of the table itself. The branches are tried in order
    // and the first matching table answers, so an unknown column of a personnel or record table
    // ends as an empty string and does not reach the later branches.
    const QString lower = table.toLower();
    if (lower == QLatin1String("baseinfo")) {
        if (column.isEmpty())
            return otherTables().value(lower);
        if (const PersonnelItem *item = findPersonnelItem(column))
            return QString::fromUtf8(item->caption);
        return {};
    }
    for (const RecordKind *kind : allRecordKinds()) {
        if (lower != QString::fromLatin1(kind->table).toLower())
            continue;
        // A list caption such as 合同管理 becomes 合同 when the table is named; one without the ending
        // stays as it is.
        return column.isEmpty() ? dropSuffix(QString::fromUtf8(kind->listCaption), QStringLiteral("管理"))
                                : recordFieldCaption(*kind, column);
    }
    // A code table's item word answers for the table and for its columns alike; `column` is not
    // looked at.
    for (const CodeTableKind &kind : codeTableKinds()) {
        if (lower == QString::fromLatin1(kind.table).toLower())
            return QString::fromUtf8(kind.itemWord);
    }
    // Columns known to the permission catalog come first and are marked as permissions; the user
    // name and the secret columns follow. With an empty column the table's own caption comes from
    // otherTables at the end.
    if (lower == QLatin1String("operator") && !column.isEmpty()) {
        if (const Permission *p = findPermission(column))
            return QStringLiteral("权限：") + QString::fromUtf8(p->item);
        if (column.compare(QLatin1String("username"), Qt::CaseInsensitive) == 0)
            return QStringLiteral("操作员");
        if (changelog::isSecretColumn(column))
            return QStringLiteral("口令");
        return {};
    }
    if (lower == QLatin1String("baseset") && !column.isEmpty())
        return unitSettingCaptions().value(column.toLower());
    if (lower == QLatin1String(documents::kTable) && !column.isEmpty())
        return documents::columnCaption(column);
    return column.isEmpty() ? otherTables().value(lower) : QString();
}

// The filter's where clause ("" for everything) and its values; a page also
// takes the entries before `beforeId` only.
struct Condition {
    QString where;
    // One value for each placeholder in `where`, in the same order.
    QVariantList params;
};

Condition conditionOf(const HistoryFilter &f, qint64 beforeId = 0)
{
    QStringList parts;
    Condition c;
    if (f.from.isValid()) {
        parts << QStringLiteral("at >= ?");
        c.params << f.from.toString(Qt::ISODate);
    }
    // The last day counts in full: a `to` of 2008-08-08 asks for at < 2008-08-09, so an entry made
    // during the 8th still matches.
    if (f.to.isValid()) {
        parts << QStringLiteral("at < ?");
        c.params << f.to.addDays(1).toString(Qt::ISODate);
    }
    if (!f.operatorName.trimmed().isEmpty()) {
        parts << QStringLiteral("operator = ?");
        c.params << f.operatorName.trimmed();
    }
    if (!f.employee.trimmed().isEmpty()) {
        // One search text serves two placeholders, so it is bound twice.
        parts << QStringLiteral("(BID = ? or name = ?)");
        c.params << f.employee.trimmed() << f.employee.trimmed();
    }
    if (!f.table.isEmpty()) {
        parts << QStringLiteral("lower(tbl) = lower(?)");
        c.params << f.table;
    }
    if (!f.field.trimmed().isEmpty()) {
        // The fragment must bring exactly one placeholder, since one value is added for it.
        parts << sql::containsText(QStringLiteral("field"));
        c.params << f.field.trimmed();
    }
    // With 0 there is no bound: that is how the newest page, the count and the text lines are
    // asked for.
    if (beforeId > 0) {
        parts << QStringLiteral("id < ?");
        c.params << beforeId;
    }
    if (!parts.isEmpty())
        c.where = QStringLiteral("where ") + parts.join(QStringLiteral(" and "));
    return c;
}

// "case tbl when ? then ? … else tbl end": the tables' captions as bound values.
QString tableCaptionColumn(QVariantList &params)
{
    // Adds two values per table, name then caption. The expression stands in the select list,
    // ahead of the where clause, so these values must be bound before the filter's. A table that
    // historyTables does not list shows its stored name.
    QString sql = QStringLiteral("case tbl");
    for (const auto &[name, caption] : historyTables()) {
        sql += QStringLiteral(" when ? then ?");
        params << name << caption;
    }
    return sql + QStringLiteral(" else tbl end");
}

} // namespace

void installHistoryCaptions()
{
    changelog::setCaptionSource(captionOf);
}

QList<QPair<QString, QString>> historyTables()
{
    QStringList names{QStringLiteral("baseinfo")};
    for (const RecordKind *kind : allRecordKinds())
        names << QString::fromLatin1(kind->table);
    for (const CodeTableKind &kind : codeTableKinds())
        names << QString::fromLatin1(kind.table);
    // These take their captions from otherTables. A table added there must be added here too, or
    // the search does not offer it and its entries show the stored name.
    for (const char *table : {"fujian", "department_set", "operator", "baseset", "zdsz", "ybqh"})
        names << QString::fromLatin1(table);
    QList<QPair<QString, QString>> tables;
    for (const QString &name : std::as_const(names))
        tables.append({name, captionOf(name, {})});
    return tables;
}

void openHistoryPage(Database &db, ListModel &list, const HistoryFilter &filter, qint64 beforeId, int pageSize)
{
    // An archive without the log table still opens the list, with the same field names and no
    // rows, so that the grid finds its columns.
    if (!changelog::hasTable(db)) {
        list.openRows(db, {QStringLiteral("id"), QStringLiteral("at"), QStringLiteral("operator"),
                           QStringLiteral("command"), QStringLiteral("BID"), QStringLiteral("name"),
                           QStringLiteral("tbl"), QStringLiteral("field"), QStringLiteral("old_value"),
                           QStringLiteral("new_value")},
                      {});
        return;
    }
    QVariantList params;
    // Binding order follows the SQL text: the caption pairs, then the filter's values, then the
    // limit.
    const QString table = tableCaptionColumn(params);
    const Condition c = conditionOf(filter, beforeId);
    params += c.params;
    params << pageSize;
    // The alias tbl names the caption in the result, while the where clause still compares the
    // stored table name. Both pieces go in with one arg call, so a percent sign inside the first
    // is not taken for a place marker.
    list.open(db,
              QStringLiteral("select id, at, operator, command, BID, name, %1 as tbl, field, old_value, new_value "
                             "from changelog %2 order by id desc limit ?")
                  .arg(table, c.where),
              params);
}

qint64 countHistory(Database &db, const HistoryFilter &filter)
{
    if (!changelog::hasTable(db))
        return 0;
    // No beforeId here: the count covers the whole filter, whichever page is shown.
    const Condition c = conditionOf(filter);
    return db.scalar(QStringLiteral("select count(*) from changelog ") + c.where, c.params).toLongLong();
}

void forEachHistoryLine(Database &db, const HistoryFilter &filter, const std::function<void(const QString &)> &line)
{
    if (!changelog::hasTable(db))
        return;
    QVariantList params;
    const QString table = tableCaptionColumn(params);
    const Condition c = conditionOf(filter);
    params += c.params;
    // Rows are fetched one at a time and passed on at once, so a long history is not held in
    // memory. The statement stays open while `line` runs.
    Statement rows(db, QStringLiteral("select at, operator, command, BID, name, %1, field, old_value, new_value "
                                               "from changelog %2 order by id")
                                    .arg(table, c.where));
    rows.bindAll(params);
    while (rows.step()) {
        QStringList cells;
        // The 9 must equal the number of columns selected above; id serves for the order and is
        // not written.
        for (int i = 0; i < 9; ++i)
            cells << rows.column(i).toString();
        line(values::tabSeparatedLine(cells));
    }
}

} // namespace qh
