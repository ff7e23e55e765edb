#include "ExcelImport.h"

#include "PersonRules.h"
#include "archive/SheetReader.h"
#include "data/ChangeLog.h"
#include "data/Database.h"
#include "data/DbError.h"
#include "data/Transaction.h"

#include "data/PersonnelItems.h"

#include <QDate>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

namespace qh {

namespace {

using V = ImportValue;

// The template's columns in its order.
const std::vector<ImportColumn> kColumns = [] {
    std::vector<ImportColumn> all;
    for (const char *column :
         {"dah", "BID", "Name", "Cym", "Sex", "Nation", "BirthDate", "Polity", "PolityDate", "Marriage", "NativePlace",
          "Address", "Interest", "Literacy", "Specialty", "School", "Bysj", "CodeID", "WorkType", "Technical", "Business",
          "Department", "JobDate", "gl", "EmployDate", "bdwgl", "Yanglao", "Yiliao", "Zhufang", "Phone1", "Mobile", "Email",
          "zzdjqk", "jhsyqk", "ndkhqk", "grjl", "jtcy", "xljy", "jckh", "gzjl", "Hukou", "Hkgk", "hkgksj", "hkqcsj",
          "BusinessDate", "TechnicalDate", "Gongzi", "regdate", "reguser"}) {
        const PersonnelItem &item = personnelItem(column);
        const ImportValue kind = item.dated                                ? V::Date
                                 : item.entry == PersonFieldKind::Seniority ? V::Integer
                                                                             : V::Text;
        all.push_back({item.importHeader ? item.importHeader : item.caption, item.column, kind});
    }
    return all;
}();

const char *const kRequiredHeaders[] = {"编号", "姓名", "工龄", "登记日期", "本单位工龄", "户口是否挂靠"};

// The dates that every row's check tests beyond the required ones, so that none
// can fail inside the transaction without naming its row.
const char *const kFurtherDates[] = {"毕业时间", "入党团时间", "户口挂靠时间", "户口迁出时间", "职务任职时间", "职称聘任时间"};

QString notADate(const char *header)
{
    return QStringLiteral("行的“%1”格式不是日期型，日期格式为“yyyy-mm-dd”！").arg(QString::fromUtf8(header));
}

// One data row with its cells found by header.
class SheetRow {
public:
    SheetRow(const QHash<QString, int> &headers, const QStringList &cells) : m_headers(headers), m_cells(cells) {}
    QString cell(const char *header) const
    {
        const int at = m_headers.value(QString::fromUtf8(header), -1);
        return at >= 0 && at < m_cells.size() ? m_cells.at(at).trimmed() : QString();
    }

private:
    const QHash<QString, int> &m_headers;
    const QStringList &m_cells;
};

// Reads the sheet's header row and walks its data rows.
class ImportSheet {
public:
    explicit ImportSheet(const QString &path) : m_reader(openFirstSheet(path))
    {
        int rowNumber = 0;
        QStringList cells;
        if (!m_reader->nextRow(rowNumber, cells))
            return; // an empty sheet has no header and no rows
        m_hasHeader = true;
        for (int c = 0; c < cells.size(); ++c) {
            const QString header = cells.at(c).trimmed();
            if (!header.isEmpty() && !m_headers.contains(header))
                m_headers.insert(header, c);
        }
    }

    // The headers of the template that the sheet lacks, in the template's order.
    QStringList missingHeaders() const
    {
        QStringList missing;
        if (!m_hasHeader)
            return missing;
        for (const ImportColumn &column : kColumns) {
            if (!m_headers.contains(QString::fromUtf8(column.header)))
                missing << QString::fromUtf8(column.header);
        }
        return missing;
    }

    bool next(int &rowNumber) { return m_hasHeader && m_reader->nextRow(rowNumber, m_cells); }
    SheetRow row() const { return SheetRow(m_headers, m_cells); }

private:
    std::unique_ptr<SheetReader> m_reader;
    bool m_hasHeader = false;
    QHash<QString, int> m_headers;
    QStringList m_cells;
};

QString missingHeadersMessage(const QStringList &missing)
{
    return QStringLiteral("要导入的EXCEL数据的第一行（表头）中没有“%1”栏，请按导入模板的表头准备数据！")
        .arg(missing.join(QStringLiteral("”、“")));
}

// The rules of a row in their order, with what they remember between rows:
// the numbers met so far and the prepared look-up of current employees.
class RowRules {
public:
    explicit RowRules(Database &db)
        : m_holders(db.handle(), QStringLiteral("select count(*) from baseinfo where BID=? and sflz=0"))
    {
    }
    // The text after "第N" of the first rule the row fails.
    std::optional<QString> refusal(const SheetRow &row, int rowNumber);

private:
    bool heldByCurrentEmployee(const QString &number)
    {
        m_holders.bind(1, number);
        const bool held = m_holders.step() && m_holders.column(0).toLongLong() > 0;
        m_holders.reset();
        return held;
    }

    Statement m_holders;
    QHash<QString, int> m_numbersSeen;
};

std::optional<QString> RowRules::refusal(const SheetRow &row, int rowNumber)
{
    const QString number = row.cell("编号");
    if (number.contains(QLatin1Char('\'')))
        return QStringLiteral("行的“编号”中出现了引号，不能导入！");
    if (heldByCurrentEmployee(number))
        return QStringLiteral("行的“编号”在数据库中重复，请检查！");
    if (const int earlier = m_numbersSeen.value(number, 0))
        return QStringLiteral("行的“编号”与第%1行重复，请检查！").arg(earlier);
    m_numbersSeen.insert(number, rowNumber);
    if (row.cell("姓名").isEmpty())
        return QStringLiteral("行的“姓名”栏为空，不能导入！");
    for (const char *header : {"出生日期", "参加工作时间"}) {
        const QString text = row.cell(header);
        if (!text.isEmpty() && !importDate(text))
            return notADate(header);
    }
    const struct {
        const char *header;
        ImportValue kind;
        bool required;
    } rules[] = {
        {"工龄", V::Integer, true},
        {"登记日期", V::Date, true},
        {"入本单位时间", V::Date, false},
        {"本单位工龄", V::Integer, true},
    };
    for (const auto &rule : rules) {
        const QString text = row.cell(rule.header);
        if (text.isEmpty()) {
            if (rule.required)
                return QStringLiteral("行的“%1”栏为空，不能导入！").arg(QString::fromUtf8(rule.header));
            continue;
        }
        if (rule.kind == V::Integer && !importInteger(text))
            return QStringLiteral("行的“%1”数据格式不对！应该是整数型。").arg(QString::fromUtf8(rule.header));
        if (rule.kind == V::Date && !importDate(text))
            return notADate(rule.header);
    }
    const QString hukou = row.cell("户口是否挂靠");
    if (hukou != QStringLiteral("是") && hukou != QStringLiteral("否"))
        return QStringLiteral("行的“户口是否挂靠”只能为“是”或“否”，不能为其它字符！");
    for (const char *header : kFurtherDates) {
        const QString text = row.cell(header);
        if (!text.isEmpty() && !importDate(text))
            return notADate(header);
    }
    return std::nullopt;
}

QString rowMessage(int rowNumber, const QString &ruleText)
{
    return QStringLiteral("要导入的EXCEL数据中，第%1%2").arg(rowNumber).arg(ruleText);
}

Record personRecord(qint64 id, const SheetRow &row)
{
    Record record{{QStringLiteral("id"), id}};
    for (const ImportColumn &column : kColumns) {
        const QString text = row.cell(column.header);
        QVariant value = text;
        if (column.kind == V::Date)
            value = text.isEmpty() ? QVariant() : QVariant(*importDate(text));
        else if (column.kind == V::Integer)
            value = text.isEmpty() ? QVariant() : QVariant(*importInteger(text));
        record.append({QLatin1String(column.column), value});
    }
    record.append({QStringLiteral("sflz"), 0});
    return record;
}

} // namespace

const std::vector<ImportColumn> &importColumns()
{
    return kColumns;
}

bool isRequiredImportHeader(const QString &header)
{
    for (const char *required : kRequiredHeaders) {
        if (header == QString::fromUtf8(required))
            return true;
    }
    return false;
}

std::optional<QString> importDate(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})$"));
    const QRegularExpressionMatch match = pattern.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    const QDate day(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    if (!day.isValid())
        return std::nullopt;
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}

std::optional<int> importInteger(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^[+-]?\\d{1,9}$"));
    const QString trimmed = text.trimmed();
    if (!pattern.match(trimmed).hasMatch())
        return std::nullopt;
    return trimmed.toInt();
}

int countImportRows(const QString &path)
{
    ImportSheet sheet(path);
    int rows = 0;
    int rowNumber = 0;
    while (sheet.next(rowNumber))
        ++rows;
    return rows;
}

ImportCheck checkImportFile(Database &db, const QString &path, const ImportProgress &progress)
{
    ImportSheet sheet(path);
    ImportCheck check;
    const QStringList missing = sheet.missingHeaders();
    if (!missing.isEmpty()) {
        check.refusal = missingHeadersMessage(missing);
        return check;
    }
    RowRules rules(db);
    int rowNumber = 0;
    while (sheet.next(rowNumber)) {
        ++check.rows;
        const SheetRow row = sheet.row();
        if (!row.cell("编号").isEmpty()) {
            if (const auto refusal = rules.refusal(row, rowNumber)) {
                check.refusal = rowMessage(rowNumber, *refusal);
                return check;
            }
        }
        if (progress)
            progress(check.rows, 0);
    }
    return check;
}

ImportOutcome importFile(Database &db, const QString &path, const PersonInserter &insert,
                         const ImportProgress &progress, int expectedRows)
{
    ImportSheet sheet(path);
    const QStringList missing = sheet.missingHeaders();
    if (!missing.isEmpty())
        throw AppError(missingHeadersMessage(missing));
    Transaction transaction(db);
    ImportOutcome outcome;
    RowRules rules(db);
    // Inside the transaction nobody else writes: the keys follow one another.
    qint64 nextId = NewPersonId(db);
    int rowsRead = 0;
    int rowNumber = 0;
    // One history entry per imported employee, naming the workbook.
    changelog::Writer history(db);
    changelog::Entry imported;
    imported.command = QStringLiteral("Excel导入");
    imported.table = QStringLiteral("baseinfo");
    imported.newValue = QStringLiteral("从“%1”导入").arg(QFileInfo(path).fileName());
    while (sheet.next(rowNumber)) {
        ++rowsRead;
        const SheetRow row = sheet.row();
        if (!row.cell("编号").isEmpty()) {
            // Checked again: the file may have changed since the checking pass.
            if (const auto refusal = rules.refusal(row, rowNumber))
                throw AppError(rowMessage(rowNumber, *refusal));
            imported.rowKey = QString::number(nextId);
            imported.bid = row.cell("编号");
            imported.name = row.cell("姓名");
            insert(personRecord(nextId++, row));
            history.append(imported);
            ++outcome.imported;
        }
        if (progress)
            progress(rowsRead, qMax(expectedRows, rowsRead));
    }
    transaction.commit();
    outcome.discarded = rowsRead - outcome.imported;
    return outcome;
}

PersonInserter tableInserter(Database &db)
{
    // Prepared once from the first record's columns; every record has the same ones.
    auto insert = std::make_shared<std::unique_ptr<Statement>>();
    return [&db, insert](const Record &record) {
        if (!*insert)
            *insert = std::make_unique<Statement>(db.handle(), insertStatement(db, QStringLiteral("baseinfo"), record));
        Statement &statement = **insert;
        for (int i = 0; i < record.size(); ++i)
            statement.bind(i + 1, record[i].second);
        statement.step();
        statement.reset();
        for (const auto &[column, value] : record) {
            if (column.compare(QLatin1String("id"), Qt::CaseInsensitive) == 0)
                db.noteRowChange({QStringLiteral("baseinfo"), QStringLiteral("id"), value, RowChange::Added});
        }
    };
}

QString importSuccessMessage(const ImportOutcome &outcome)
{
    return QStringLiteral("数据导入成功！本次共导入正确数据 %1 条，摒弃 %2条。").arg(outcome.imported).arg(outcome.discarded);
}

} // namespace qh
