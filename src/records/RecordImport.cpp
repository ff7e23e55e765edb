#include "RecordImport.h"

#include "data/Database.h"
#include "data/DbError.h"
#include "data/OutputFile.h"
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
    for (const RecordField &field : kind.fields)
        headers.push_back({kindText(field.caption).remove(QLatin1Char(' ')), QLatin1String(field.column)});
    return headers;
}

RecordImportCheck checkRecordImport(Database &db, const RecordKind &kind, const QString &path)
{
    RecordImportCheck check;
    const std::vector<RecordImportHeader> headers = recordImportHeaders(kind);
    // A header is a field's caption or the list's title of the column (the export's); others are left alone.
    QHash<QString, QString> columnOfHeader;
    for (const RecordImportHeader &h : headers)
        columnOfHeader.insert(h.caption, h.column);
    for (const RecordColumn &c : kind.columns) {
        const QString column = QLatin1String(c.field);
        if (column == QLatin1String("BID") || column == QLatin1String("Name") ||
            std::any_of(kind.fields.begin(), kind.fields.end(), [&](const RecordField &f) { return column == QLatin1String(f.column); }))
            columnOfHeader.insert(kindText(c.title).remove(QLatin1Char(' ')), column);
    }
    const std::unique_ptr<SheetReader> reader = openFirstSheet(path);
    int rowNumber = 0;
    QStringList cells;
    if (!reader->nextRow(rowNumber, cells)) {
        check.refusal = QStringLiteral("要导入的EXCEL文件中没有数据！");
        return check;
    }
    QHash<QString, int> sheetColumn; // record column -> sheet column
    for (int c = 0; c < cells.size(); ++c) {
        const QString header = cells.at(c).trimmed().remove(QLatin1Char(' '));
        if (const auto found = columnOfHeader.constFind(header); found != columnOfHeader.cend() && !sheetColumn.contains(*found))
            sheetColumn.insert(*found, c);
    }
    if (!sheetColumn.contains(QStringLiteral("BID"))) {
        check.refusal = QStringLiteral("要导入的EXCEL数据的第一行（表头）中没有“编号”栏，请按导入模板的表头准备数据！");
        return check;
    }
    Statement holder(db, QStringLiteral("select Name from baseinfo where BID=? and sflz=0 order by id limit 1"));
    QHash<QString, int> rowsSeen; // a row's cells -> its sheet row
    while (reader->nextRow(rowNumber, cells)) {
        const auto cell = [&](const QString &column) {
            const int at = sheetColumn.value(column, -1);
            return at >= 0 && at < cells.size() ? cells.at(at).trimmed() : QString();
        };
        if (std::all_of(cells.cbegin(), cells.cend(), [](const QString &c) { return c.trimmed().isEmpty(); }))
            continue;
        ++check.sheetRows;
        RecordEntry entry;
        entry.bid = cell(QStringLiteral("BID"));
        if (entry.bid.isEmpty()) {
            check.refusal = rowMessage(rowNumber, QStringLiteral("没有填写“编号”！"));
            return check;
        }
        holder.reset();
        holder.bindAll({entry.bid});
        if (!holder.step()) {
            check.refusal = rowMessage(rowNumber, QStringLiteral("的编号“%1”不是在职员工的编号！").arg(entry.bid));
            return check;
        }
        const QString currentName = holder.column(0).toString().trimmed();
        const QString givenName = cell(QStringLiteral("Name"));
        if (!givenName.isEmpty() && givenName != currentName) {
            check.refusal = rowMessage(rowNumber, QStringLiteral("：") + kindText(kind.mismatchMessage));
            return check;
        }
        entry.name = currentName;
        for (const RecordField &field : kind.fields) {
            const QString column = QLatin1String(field.column);
            QString text = cell(column);
            if (field.kind == EntryKind::Choice) {
                // A new record's state is the first unless the sheet names another of them.
                if (text.isEmpty())
                    text = field.choices.value(0);
                if (!field.choices.contains(text)) {
                    check.refusal = fieldFault(rowNumber, captionOf(headers, column),
                                               QStringLiteral("只能是%1").arg(field.choices.join(QStringLiteral("、"))));
                    return check;
                }
            }
            entry.values.insert(column, text);
        }
        for (const RecordField &field : kind.fields) {
            QString text = entry.values.value(QLatin1String(field.column));
            if (const auto refusal = checkFieldText(kind, field, text)) {
                check.refusal = fieldFault(rowNumber, captionOf(headers, QLatin1String(field.column)), refusal->text);
                return check;
            }
            entry.values.insert(QLatin1String(field.column), text);
        }
        // The leave's return date follows its first day and days, as in the form, unless the sheet gives it.
        if (kind.derivedDate.from && entry.values.value(QLatin1String(kind.derivedDate.target)).isEmpty())
            entry.values.insert(QLatin1String(kind.derivedDate.target),
                                derivedDateText(entry.values.value(QLatin1String(kind.derivedDate.from)),
                                                entry.values.value(QLatin1String(kind.derivedDate.days))));
        if (const auto refusal = checkRecordEntry(db, kind, entry)) {
            check.refusal = refusal->focusColumn.isEmpty() || refusal->focusColumn == QLatin1String("BID")
                                ? rowMessage(rowNumber, QStringLiteral("：") + refusal->text)
                                : fieldFault(rowNumber, captionOf(headers, refusal->focusColumn), refusal->text);
            return check;
        }
        // The same record twice in one sheet is a slip of the copy, not two records.
        QStringList key{entry.bid};
        for (const RecordField &field : kind.fields)
            key << entry.values.value(QLatin1String(field.column));
        const QString joined = key.join(QChar(0x1F));
        if (const auto earlier = rowsSeen.constFind(joined); earlier != rowsSeen.cend()) {
            check.refusal = rowMessage(rowNumber, QStringLiteral("与第%1行完全相同，请检查！").arg(*earlier));
            return check;
        }
        rowsSeen.insert(joined, rowNumber);
        check.entries.push_back(std::move(entry));
    }
    if (check.entries.empty())
        check.refusal = QStringLiteral("要导入的EXCEL文件中没有数据！");
    return check;
}

int importRecords(Database &db, const RecordKind &kind, const RecordImportCheck &check)
{
    if (check.refusal)
        throw AppError(*check.refusal);
    Transaction transaction(db);
    for (const RecordEntry &entry : check.entries)
        addRecord(db, kind, entry, QStringLiteral("Excel导入"));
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
    if (workbook_close(workbook) != LXW_NO_ERROR)
        throw AppError(QStringLiteral("无法写入文件“%1”。").arg(QDir::toNativeSeparators(path)));
    output.commit();
}

} // namespace qh
