/*
 * Brings records of one kind in from a workbook in two passes: checkRecordImport turns the whole
 * sheet into checked rows in memory, and importRecords writes those rows in one transaction. The
 * check stops at the first fault and reports it as a refusal, which importRecords throws as an
 * AppError before it touches the database. Between the passes a value is tied to its column by
 * position alone, so both rely on the order of kind.fields. One header list serves the check and
 * the blank template.
 */
#include "RecordImport.h"

#include "data/ChangeLog.h"
#include "data/Database.h"
#include "data/DbError.h"
#include "data/OutputFile.h"
#include "data/RowWrites.h"
#include "data/Statement.h"
#include "data/Transaction.h"
#include "data/Values.h"
#include "workbooks/SheetReader.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <xlsxwriter.h>

namespace qh {

namespace {

// The text goes in last, so a "%1" typed in a cell and quoted in the message is not taken for a
// placeholder.
QString rowMessage(int rowNumber, const QString &text)
{
    return QStringLiteral("要导入的EXCEL数据中，第%1行%2").arg(rowNumber).arg(text);
}

QString captionOf(const std::vector<RecordImportHeader> &headers, const QString &column)
{
    for (const RecordImportHeader &h : headers) {
        if (h.column == column)
            return h.caption;
    }
    return column;
}

// A fault of the entry rules as the import tells it: the row, the column, the rule's own words.
QString fieldFault(int rowNumber, const QString &caption, const QString &text)
{
    return rowMessage(rowNumber, QStringLiteral("的“%1”：%2").arg(caption, text));
}

} // namespace

std::vector<RecordImportHeader> recordImportHeaders(const RecordKind &kind)
{
    std::vector<RecordImportHeader> headers{{QStringLiteral("编号"), QStringLiteral("BID")},
                                            {QStringLiteral("姓名"), QStringLiteral("Name")}};
    // Some captions carry spaces, as in "备    注"; without them the header reads "备注", and
    // checkRecordImport strips the sheet's headers the same way.
    for (const RecordField &field : kind.fields)
        headers.push_back({kindText(field.caption).remove(QLatin1Char(' ')), QLatin1String(field.column)});
    return headers;
}

// On a refusal the rows accepted before the faulty one are still in entries, so a caller has to
// look at refusal first.
RecordImportCheck checkRecordImport(Database &db, const RecordKind &kind, const QString &path)
{
    RecordImportCheck check;
    const std::vector<RecordImportHeader> headers = recordImportHeaders(kind);
    // A header is a field's caption or the list's title of the column (the export's); others are left alone.
    QHash<QString, QString> columnOfHeader;
    for (const RecordImportHeader &h : headers)
        columnOfHeader.insert(h.caption, h.column);
    // Both wordings lead to one column: for the salary kind "7月份工资" from the fields and "7份工资"
    // from the list both give Gz7. Joined columns such as Department match no field and are left
    // out.
    for (const RecordColumn &c : kind.columns) {
        const QString column = QLatin1String(c.field);
        if (column == QLatin1String("BID") || column == QLatin1String("Name") ||
            std::any_of(kind.fields.begin(), kind.fields.end(), [&](const RecordField &f) { return column == QLatin1String(f.column); }))
            columnOfHeader.insert(kindText(c.title).remove(QLatin1Char(' ')), column);
    }
    QStringList cells;
    const std::unique_ptr<SheetReader> reader = openSheetAtHeader(path, cells);
    if (cells.isEmpty()) {
        check.refusal = QString::fromUtf8(kEmptySheetMessage);
        return check;
    }
    int rowNumber = 0;
    QHash<QString, int> sheetColumn; // record column -> sheet column
    for (int c = 0; c < cells.size(); ++c) {
        const QString header = cells.at(c).trimmed().remove(QLatin1Char(' '));
        // When two headers stand for one column, the leftmost is used and the later one is ignored
        // like an unknown header.
        if (const auto found = columnOfHeader.constFind(header); found != columnOfHeader.cend() && !sheetColumn.contains(*found))
            sheetColumn.insert(*found, c);
    }
    if (!sheetColumn.contains(QStringLiteral("BID"))) {
        check.refusal = QStringLiteral("要导入的EXCEL数据的第一行（表头）中没有“编号”栏，请按导入模板的表头准备数据！");
        return check;
    }
    // The current employees' names by number, read once (not a statement per row).
    QHash<QString, QString> currentNames;
    {
        // Descending ids make the lowest id the last insert, which replaces the others when a
        // number occurs twice; recordSelectSql prefers the same employee by default.
        Statement current(db, QStringLiteral("select BID, Name from baseinfo where sflz=0 order by id desc"));
        while (current.step())
            currentNames.insert(current.column(0).toString(), current.column(1).toString().trimmed());
    }
    // Rows by a hash of their content -> index into the entries (and sheet row); equal content compared on a match.
    QMultiHash<size_t, std::pair<size_t, int>> rowsSeen;
    std::vector<int> columnOfField;
    // A column missing from the sheet is kept as -1, which cell() below turns into empty text.
    for (const RecordField &field : kind.fields)
        columnOfField.push_back(sheetColumn.value(QLatin1String(field.column), -1));
    const int numberAt = sheetColumn.value(QStringLiteral("BID"), -1);
    const int nameAt = sheetColumn.value(QStringLiteral("Name"), -1);
    // Positions in kind.fields, or -1 for a kind without a derived date. For leave they come out
    // as 0, 1 and 4 (Qjrq, Qjts, Xjrq). A kind that names a target must have all three among its
    // fields, since finding the target leads to the other two being used as indexes.
    int derivedFrom = -1, derivedDays = -1, derivedTarget = -1;
    for (qsizetype f = 0; f < kind.fields.size(); ++f) {
        const QLatin1String column(kind.fields[f].column);
        if (kind.derivedDate.from && column == QLatin1String(kind.derivedDate.from))
            derivedFrom = f;
        if (kind.derivedDate.days && column == QLatin1String(kind.derivedDate.days))
            derivedDays = f;
        if (kind.derivedDate.target && column == QLatin1String(kind.derivedDate.target))
            derivedTarget = f;
    }
    while (reader->nextRow(rowNumber, cells)) {
        const auto cell = [&cells](int at) { return at >= 0 && at < cells.size() ? cells.at(at).trimmed() : QString(); };
        // A row of blanks is passed over and not counted; the test also holds for a row with no
        // cells at all.
        if (std::all_of(cells.cbegin(), cells.cend(), [](const QString &c) { return QStringView(c).trimmed().isEmpty(); }))
            continue;
        ++check.sheetRows;
        CheckedRecord entry;
        entry.bid = cell(numberAt);
        if (entry.bid.isEmpty()) {
            check.refusal = rowMessage(rowNumber, QStringLiteral("没有填写“编号”！"));
            return check;
        }
        const auto holder = currentNames.constFind(entry.bid);
        if (holder == currentNames.cend()) {
            check.refusal = rowMessage(rowNumber, QStringLiteral("的编号“%1”不是在职员工的编号！").arg(entry.bid));
            return check;
        }
        const QString givenName = cell(nameAt);
        // The name is a cross-check only: with the cell empty or the column absent, the number
        // alone decides who the employee is.
        if (!givenName.isEmpty() && givenName != *holder) {
            check.refusal = rowMessage(rowNumber, QStringLiteral("：") + kindText(kind.mismatchMessage));
            return check;
        }
        entry.name = *holder;
        QStringList texts;
        texts.reserve(kind.fields.size());
        entry.values.reserve(kind.fields.size());
        // Each field by the form's own check of it (dates and amounts normalised).
        for (qsizetype f = 0; f < kind.fields.size(); ++f) {
            const RecordField &field = kind.fields[f];
            QString text = cell(columnOfField[size_t(f)]);
            if (field.kind == EntryKind::Choice) {
                // A new record's state is the first unless the sheet names another of them.
                if (text.isEmpty())
                    text = field.choices.value(0);
                if (!field.choices.contains(text)) {
                    check.refusal = fieldFault(rowNumber, captionOf(headers, QLatin1String(field.column)),
                                               QStringLiteral("只能是%1").arg(field.choices.join(QStringLiteral("、"))));
                    return check;
                }
            }
            QVariant stored;
            if (const auto refusal = checkedFieldValue(kind, field, text, &stored)) {
                check.refusal = fieldFault(rowNumber, captionOf(headers, QLatin1String(field.column)), refusal->text);
                return check;
            }
            // Both lists get one element per field, so an index means the same field in texts,
            // entry.values and kind.fields.
            texts << text;
            entry.values << stored;
        }
        // The leave's return date follows its first day and days, as in the form, unless the sheet gives it.
        if (derivedTarget >= 0 && texts.at(derivedTarget).isEmpty()) {
            // Done after the loop, when the first day and the days are both read whatever their
            // order. Text and stored value are replaced together, because the checks below read
            // the text and the write takes the value.
            texts[derivedTarget] = derivedDateText(texts.at(derivedFrom), texts.at(derivedDays));
            entry.values[derivedTarget] = storedFieldValue(kind.fields[derivedTarget], texts.at(derivedTarget));
        }
        // What the form asks beyond each field's own check: the required fields
        // and the counts that must not be 0 (the employee was found above by number and name).
        for (qsizetype f = 0; f < kind.fields.size(); ++f) {
            const RecordField &field = kind.fields[f];
            const QString &value = texts.at(f);
            // An empty field with both messages gets the required one. An empty count with only a
            // zero message reads as 0 and is refused as well.
            const char *fault = field.requiredMessage && value.isEmpty()             ? field.requiredMessage
                                : field.zeroMessage && value.toLongLong() == 0 ? field.zeroMessage
                                                                                  : nullptr;
            if (fault) {
                check.refusal = fieldFault(rowNumber, captionOf(headers, QLatin1String(field.column)), kindText(fault));
                return check;
            }
        }
        // The same record twice in one sheet is a slip of the copy, not two records.
        const size_t hash = qHashMulti(0, entry.bid, texts);
        // Equal keys lie side by side in the hash, so the walk ends at the first other key.
        for (auto seen = rowsSeen.constFind(hash); seen != rowsSeen.cend() && seen.key() == hash; ++seen) {
            const CheckedRecord &earlier = check.entries[seen->first];
            if (earlier.bid == entry.bid && earlier.values == entry.values) {
                check.refusal = rowMessage(rowNumber, QStringLiteral("与第%1行完全相同，请检查！").arg(seen->second));
                return check;
            }
        }
        // size() is taken before the push, so it is the index this entry is about to get: 0 for
        // the first row. Pushing first would store an index one too high.
        rowsSeen.insert(hash, {check.entries.size(), rowNumber});
        check.entries.push_back(std::move(entry));
    }
    if (check.entries.empty())
        check.refusal = QString::fromUtf8(kEmptySheetMessage);
    return check;
}

int importRecords(Database &db, const RecordKind &kind, const RecordImportCheck &check, const QString &workbookName)
{
    if (check.refusal)
        throw AppError(*check.refusal);
    // One transaction, the keys taken once, the rows through one batch of the
    // write path, one history entry: a salary sheet of thousands of rows.
    const QString table = QLatin1String(kind.table);
    const QString key = QLatin1String(kind.keyColumn);
    Transaction transaction(db);
    // The key is read once and counted up here: if nextId gives 501, three rows get 501, 502 and
    // 503.
    qint64 id = db.nextId(table, key);
    BatchRowWrites rows(db, table, key);
    // Key and number come first, so the field at f belongs to columns.at(f + 2); the first field
    // is at 2.
    QStringList columns{key, QStringLiteral("BID")};
    for (const RecordField &field : kind.fields)
        columns << QLatin1String(field.column);
    QSet<QString> numbers;
    Record stored;
    stored.reserve(columns.size());
    for (const CheckedRecord &entry : check.entries) {
        stored.clear();
        stored << qMakePair(columns.at(0), QVariant(id)) << qMakePair(columns.at(1), QVariant(entry.bid));
        for (qsizetype f = 0; f < entry.values.size(); ++f)
            stored << qMakePair(columns.at(f + 2), entry.values.at(f));
        rows.insertRow(stored);
        numbers.insert(entry.bid);
        ++id;
    }
    // Runs after the last row, so each employee is followed once however many rows the sheet had
    // for him, with all of them already handed to the writer.
    for (const QString &bid : std::as_const(numbers))
        followRecordsOf(db, kind, bid);
    changelog::Entry imported;
    imported.command = QStringLiteral("Excel导入");
    imported.table = table;
    imported.newValue = QStringLiteral("从“%1”导入 %2 条%3记录（%4 名员工）")
                            .arg(workbookName)
                            .arg(check.entries.size())
                            .arg(kindText(kind.listCaption))
                            .arg(numbers.size());
    changelog::Writer(db).append(imported); // after the dues chain's own entries
    transaction.commit();
    return int(check.entries.size());
}

QString recordImportSuccessMessage(const RecordKind &kind, int imported)
{
    return QStringLiteral("成功导入 %1 条%2记录！").arg(imported).arg(kindText(kind.listCaption));
}

void writeRecordImportTemplate(const RecordKind &kind, const QString &path)
{
    OutputFile output(path);
    // libxlsxwriter takes a plain char path, so the name is put into the encoding Qt uses for file
    // names.
    const QByteArray partial = QFile::encodeName(output.partialPath());
    lxw_workbook *workbook = workbook_new(partial.constData());
    if (!workbook)
        throw AppError(QStringLiteral("无法写入文件“%1”。").arg(QDir::toNativeSeparators(path)));
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, nullptr);
    int column = 0;
    for (const RecordImportHeader &h : recordImportHeaders(kind)) {
        worksheet_set_column(sheet, lxw_col_t(column), lxw_col_t(column), 14, nullptr);
        worksheet_write_string(sheet, 0, lxw_col_t(column++), h.caption.toUtf8().constData(), nullptr);
    }
    // The library writes the file when the workbook is closed, so only now is it known whether
    // that worked; commit() must not come earlier.
    if (workbook_close(workbook) != LXW_NO_ERROR)
        throw AppError(QStringLiteral("无法写入文件“%1”。").arg(QDir::toNativeSeparators(path)));
    output.commit();
}

} // namespace qh
