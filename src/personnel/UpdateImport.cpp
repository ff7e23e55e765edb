/*
 * Compares a workbook with the records of current employees and writes the differences.
 * checkUpdateImport matches the sheet's headers to items, finds each row's employee by number, and
 * turns each cell into a stored value that is compared with the archive; it stops at the first
 * fault. The result carries both the old and the new values, and applyUpdateImport uses the old
 * ones to make sure that no row has changed in the meantime. The check writes nothing, and the
 * write does not open the workbook.
 */
#include "UpdateImport.h"

#include "ExcelImport.h"
#include "PersonnelColumns.h"
#include "data/ChangeLog.h"
#include "data/Database.h"
#include "data/DbError.h"
#include "data/ItemCaptions.h"
#include "data/RowWrites.h"
#include "data/Statement.h"
#include "data/Transaction.h"
#include "workbooks/SheetReader.h"

#include <QHash>
#include <QRegularExpression>
#include <map>

namespace qh {

namespace {

// Puts the sheet's row number before a fault, so the text passed in must continue a sentence that
// begins "第N行".
QString sheetRowMessage(int rowNumber, const QString &text)
{
    return QStringLiteral("要导入的EXCEL数据中，第%1行%2").arg(rowNumber).arg(text);
}

// The items a sheet may update: every column of the import template, under the
// template's header, the export's caption and the archive's own caption of it.
struct UpdatableItem {
    // Points into the list behind importColumns(), which must outlive this item.
    const ImportColumn *column;
    QString caption; // how the preview names it (the sheet's header)
};

// Maps each accepted header to its item. Several headers may lead to one item: the template's
// header, the caption in the personnel grid and the archive's own caption if it has one.
QHash<QString, const ImportColumn *> updatableHeaders(Database &db)
{
    QHash<QString, const ImportColumn *> byHeader;
    const QHash<QString, ItemCaption> custom = readItemCaptions(db);
    for (const ImportColumn &column : importColumns()) {
        byHeader.insert(QString::fromUtf8(column.header), &column);
        for (const GridColumn &shown : personnelDesignColumns()) {
            // The two lists are joined by column name without regard to case, since their spelling
            // may differ.
            if (shown.field.compare(QLatin1String(column.column), Qt::CaseInsensitive) != 0)
                continue;
            byHeader.insert(shown.caption, &column);
            if (const auto own = custom.constFind(shown.field); own != custom.cend())
                byHeader.insert(own->caption, &column);
        }
    }
    return byHeader;
}

// The digits of these items are a text; a cell the sheet took for a number has lost some.
bool isDigitText(const ImportColumn &column)
{
    for (const char *header : {"身份证号码", "养老保险帐号", "医疗保险帐号", "住房公积金帐号", "工资银行帐号"}) {
        if (qstrcmp(column.header, header) == 0)
            return true;
    }
    return false;
}

// The stored value of a cell by its item's rules, or the fault (after "第N行").
std::optional<QString> storedValue(const ImportColumn &column, const QString &text, bool numberCell, QVariant &stored)
{
    static const QRegularExpression exponent(QStringLiteral("[eE][+-]?\\d+$"));
    const QString header = QString::fromUtf8(column.header);
    // Looks for the marks of a number that was not kept digit by digit: an exponent, as in
    // 1.23E+17, or a decimal point. A number cell that shows plain digits passes, and so does the
    // same text in a text cell.
    if (numberCell && isDigitText(column) && (exponent.match(text).hasMatch() || text.contains(QLatin1Char('.'))))
        return QStringLiteral("的“%1”是数字单元格，值为“%2”，后面的数字已经丢失，不能导入！请把这一栏设为文本格式后重新输入。")
            .arg(header, text);
    // These items may not be emptied by an import.
    const bool required = header == QStringLiteral("姓名") || header == QStringLiteral("工龄") ||
                          header == QStringLiteral("本单位工龄") || header == QStringLiteral("登记日期") ||
                          header == QStringLiteral("户口是否挂靠");
    if (text.isEmpty()) {
        if (required)
            return QStringLiteral("的“%1”栏为空，不能导入！").arg(header);
        // An empty cell clears the item: an integer becomes null, any other kind an empty text.
        stored = column.kind == ImportValue::Integer ? QVariant() : QVariant(QString());
        return std::nullopt;
    }
    switch (column.kind) {
    case ImportValue::Date:
        if (const auto date = importDate(text)) {
            stored = *date;
            return std::nullopt;
        }
        return QStringLiteral("的“%1”格式不是日期型，日期格式为“yyyy-mm-dd”！").arg(header);
    case ImportValue::Integer:
        if (const auto number = importInteger(text)) {
            stored = *number;
            return std::nullopt;
        }
        return QStringLiteral("的“%1”数据格式不对！应该是整数型。").arg(header);
    case ImportValue::Text:
        break;
    }
    // Dates and integers have returned by now, so this rule and the plain copy below apply to text
    // items.
    if (header == QStringLiteral("户口是否挂靠") && text != QStringLiteral("是") && text != QStringLiteral("否"))
        return QStringLiteral("的“户口是否挂靠”只能为“是”或“否”，不能为其它字符！");
    stored = text;
    return std::nullopt;
}

// The value as the archive holds it, as the preview shows it.
QString shownValue(const QVariant &value)
{
    return value.isNull() ? QString() : value.toString();
}

// Decides whether a cell would change anything. Integers are compared by value, so an archived
// text "5" equals an imported 5; other kinds are compared as text.
bool sameValue(const QVariant &archived, const QVariant &imported, ImportValue kind)
{
    if (kind == ImportValue::Integer) {
        bool archivedIsNumber = false;
        const qlonglong a = archived.toLongLong(&archivedIsNumber);
        // An imported null means an empty cell, which matches an archived null or empty text but
        // not an archived 0.
        if (imported.isNull())
            return archived.isNull() || archived.toString().isEmpty();
        // An archived value that is not a number differs from any number, even from 0, which a
        // failed conversion also returns.
        return archivedIsNumber && a == imported.toLongLong();
    }
    return archived.toString() == imported.toString();
}

} // namespace

// On a refusal the result may still hold changes and counts from earlier rows, so callers must
// look at refusal before using them.
UpdateImportCheck checkUpdateImport(Database &db, const QString &path)
{
    UpdateImportCheck check;
    const QHash<QString, const ImportColumn *> byHeader = updatableHeaders(db);
    QStringList cells;
    const std::unique_ptr<SheetReader> reader = openSheetAtHeader(path, cells);
    if (cells.isEmpty()) {
        check.refusal = QString::fromUtf8(kEmptySheetMessage);
        return check;
    }
    int rowNumber = 0;
    int numberAt = -1;
    std::vector<std::pair<int, UpdatableItem>> items; // sheet column, item
    QSet<QString> taken;
    for (int c = 0; c < cells.size(); ++c) {
        const QString header = cells.at(c).trimmed();
        const ImportColumn *column = byHeader.value(header);
        // An item is marked by its column, not by its header, so two different captions of the
        // same item also count as a repeat and the leftmost one is used.
        if (!column || taken.contains(QLatin1String(column->column)))
            continue; // not an item (or an item twice): left alone
        taken.insert(QLatin1String(column->column));
        // The number finds the employee and is not itself updated, so it stays out of the items.
        if (qstrcmp(column->column, "BID") == 0)
            numberAt = c;
        else
            items.push_back({c, {column, header}});
    }
    if (numberAt < 0) {
        check.refusal = QStringLiteral("要导入的EXCEL数据的第一行（表头）中没有“编号”栏，请按导入模板的表头准备数据！");
        return check;
    }
    for (const auto &[at, item] : items)
        check.captions << item.caption;
    // id and Name come first, which is why the items start at result column 2.
    QStringList selected{QStringLiteral("id"), QStringLiteral("Name")};
    for (const auto &[at, item] : items)
        selected << QLatin1String(item.column->column);
    // The column names come from the import table and never from the sheet's text, and the number
    // is bound as a parameter. If several current employees share a number, the one with the
    // lowest id is taken.
    Statement current(db, QStringLiteral("select %1 from baseinfo where BID=? and sflz=0 order by id limit 1")
                              .arg(selected.join(QLatin1Char(','))));
    QHash<QString, int> numbersSeen;
    while (reader->nextRow(rowNumber, cells)) {
        // A row may be shorter than the header; its missing cells read as empty. The lambda refers
        // to cells, so it sees the row just read.
        const auto cell = [&cells](int at) { return at < cells.size() ? cells.at(at).trimmed() : QString(); };
        const QString number = cell(numberAt);
        if (number.isEmpty())
            continue; // rows without a number are no employee's, as for a new import
        ++check.sheetRows;
        // The map holds the sheet row where a number was first seen, and 0 stands for not seen. If
        // rows 5 and 9 carry the same number, row 9 is refused and the message names row 5. This
        // also keeps one item from getting two new values.
        if (const int earlier = numbersSeen.value(number, 0)) {
            check.refusal = sheetRowMessage(rowNumber, QStringLiteral("的“编号”与第%1行重复，请检查！").arg(earlier));
            return check;
        }
        numbersSeen.insert(number, rowNumber);
        // The statement is prepared once and run for each row, so it has to be reset before the
        // next number is bound.
        current.reset();
        current.bindAll({number});
        if (!current.step()) {
            check.refusal = sheetRowMessage(rowNumber, QStringLiteral("的编号“%1”不是在职员工的编号！").arg(number));
            return check;
        }
        const qint64 personId = current.column(0).toLongLong();
        const QString name = current.column(1).toString();
        bool changed = false;
        for (size_t i = 0; i < items.size(); ++i) {
            const auto &[at, item] = items[i];
            // For the third item i is 2, and its value is in result column 4.
            const QVariant archived = current.column(int(i) + 2);
            // An empty cell over an empty item is no change, whatever the item's rules ask of a new record.
            if (cell(at).isEmpty() && archived.toString().isEmpty())
                continue;
            QVariant stored;
            const bool numberCell = at < reader->numberCells().size() && reader->numberCells().testBit(at);
            // Any fault ends the whole check, so a sheet is taken entirely or not at all.
            if (const auto fault = storedValue(*item.column, cell(at), numberCell, stored)) {
                check.refusal = sheetRowMessage(rowNumber, *fault);
                return check;
            }
            if (sameValue(archived, stored, item.column->kind))
                continue;
            // The shown texts serve the preview. The archived and stored values are kept beside
            // them because the write needs the originals, for the comparison and for the new
            // contents.
            check.changes.push_back({rowNumber, personId, number, name, QLatin1String(item.column->column), item.caption,
                                     shownValue(archived), shownValue(stored), archived, stored});
            changed = true;
        }
        // An employee with three changed items adds one here and three to the changes. Numbers
        // cannot repeat, so nobody is counted twice.
        check.employees += changed ? 1 : 0;
    }
    return check;
}

int applyUpdateImport(Database &db, const UpdateImportCheck &check, const QString &workbookName)
{
    if (check.refusal)
        throw AppError(*check.refusal);
    // Opened before the writes, so that they are made under this command's name.
    changelog::CommandScope command(QStringLiteral("EXCEL更新导入（%1）").arg(workbookName));
    Transaction transaction(db);
    // Each employee's items in one write, only where the row still holds what the check read.
    std::map<qint64, std::vector<const PersonnelItemChange *>> byEmployee;
    // The map stores pointers into check.changes, which stays unchanged while this function runs.
    for (const PersonnelItemChange &change : check.changes)
        byEmployee[change.personId].push_back(&change);
    for (const auto &[personId, changes] : byEmployee) {
        Record read, entered;
        for (const PersonnelItemChange *change : changes) {
            read.append({change->column, change->oldStored});
            entered.append({change->column, change->newStored});
        }
        try {
            // The values read during the check go in as the expected state and the sheet's values
            // as the new one. A row that no longer matches raises StaleRowError.
            saveChangedFields(db, QStringLiteral("baseinfo"), QStringLiteral("id"), personId, read, read, entered);
        } catch (const StaleRowError &stale) {
            // Names whoever changed the row if that is known, otherwise the columns that differ.
            // Throwing here skips the commit, so employees already handled in this loop are not
            // updated either.
            throw AppError(QStringLiteral("编号“%1”的员工在检查之后被修改过（%2），没有更新任何内容，请重新导入。")
                               .arg(changes.front()->bid, stale.changedBy().isEmpty() ? stale.columns().join(QStringLiteral("、"))
                                                                                       : stale.changedBy()));
        }
    }
    // Reached only when every employee's write succeeded.
    transaction.commit();
    return int(check.changes.size());
}

// The text shown above the list after a check without a refusal; it takes its figures from the
// check and reads nothing.
QString updateImportSummary(const UpdateImportCheck &check)
{
    if (check.changes.empty())
        return QString::fromUtf8(kNothingToUpdate);
    return QStringLiteral("共 %1 名员工的 %2 项内容将被更新。").arg(check.employees).arg(check.changes.size());
}

} // namespace qh
