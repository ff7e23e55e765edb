#include "ExcelImport.h"

#include "PersonRules.h"
#include "workbooks/SheetReader.h"
#include "data/BaseSettings.h"
#include "data/ChangeLog.h"
#include "data/Database.h"
#include "data/DbError.h"
#include "data/Transaction.h"

#include "data/PersonnelItems.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <array>
#include <deque>
#include <memory>
#include <stdexcept>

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

// The position of a template header among the template's columns; each
// header text of the code is looked for once (it is kept by its address).
int templateColumn(const char *header)
{
    static QHash<const void *, int> found;
    if (const auto known = found.constFind(header); known != found.constEnd())
        return *known;
    for (size_t c = 0; c < kColumns.size(); ++c) {
        if (qstrcmp(kColumns[c].header, header) == 0) {
            found.insert(header, int(c));
            return int(c);
        }
    }
    throw std::logic_error("not an import header");
}

} // namespace

// The sheet's data rows read once: each row's number in the sheet and the
// template's 49 cells, trimmed, packed into one string with their offsets
// (columns the sheet lacks read as empty). The checking pass reads them, the
// import pass writes what was checked without reading the file again.
class ImportRows {
public:
    static constexpr int kCells = 49;

    // The rows kept (those with a number); the sheet's rows also count those discarded.
    int size() const { return int(m_rows.size()); }
    int sheetRows() const { return size() + m_discarded; }
    void countDiscarded() { ++m_discarded; }
    // What the kept rows take, roughly.
    qint64 bytes() const { return m_bytes; }
    int rowNumber(int row) const { return m_rows[size_t(row)].number; }
    QString cell(int row, int column) const
    {
        const Row &r = m_rows[size_t(row)];
        return r.text.mid(r.ends[size_t(column)], r.ends[size_t(column) + 1] - r.ends[size_t(column)]);
    }
    bool isEmpty(int row, int column) const
    {
        const Row &r = m_rows[size_t(row)];
        return r.ends[size_t(column)] == r.ends[size_t(column) + 1];
    }
    // The cell held a number in the sheet (not a text).
    bool isNumber(int row, int column) const { return (m_rows[size_t(row)].numbers >> column) & 1; }
    void append(int rowNumber, const QStringList &cells, const QBitArray &numberCells,
                const std::vector<int> &sheetColumnOf)
    {
        Row row;
        row.number = rowNumber;
        row.ends[0] = 0;
        for (int c = 0; c < kCells; ++c) {
            const int at = sheetColumnOf[size_t(c)];
            if (at >= 0 && at < cells.size())
                row.text += QStringView(cells.at(at)).trimmed();
            row.ends[size_t(c) + 1] = quint32(row.text.size());
            if (at >= 0 && at < numberCells.size() && numberCells.testBit(at))
                row.numbers |= quint64(1) << c;
        }
        row.text.squeeze();
        m_bytes += qint64(sizeof(Row)) + 2 * row.text.capacity() + 16;
        m_rows.push_back(std::move(row));
    }

private:
    static_assert(kCells <= 64, "a row's number cells are kept in one word");
    struct Row {
        int number = 0;
        quint64 numbers = 0; // bit c: template column c held a number
        QString text;
        std::array<quint32, kCells + 1> ends{};
    };
    // In blocks: a vector would copy every row each time it grew, for a while holding them twice.
    std::deque<Row> m_rows;
    int m_discarded = 0;
    qint64 m_bytes = 0;
};

namespace {

// One data row with its cells found by their template column.
class SheetRow {
public:
    SheetRow(const ImportRows &rows, int row) : m_rows(rows), m_row(row) {}
    QString cell(int column) const { return m_rows.cell(m_row, column); }
    // By header, for the rules that name their columns; each caller keeps the index it finds.
    QString cell(const char *header) const { return cell(templateColumn(header)); }
    bool isEmpty(int column) const { return m_rows.isEmpty(m_row, column); }
    bool isNumber(int column) const { return m_rows.isNumber(m_row, column); }
    int rowNumber() const { return m_rows.rowNumber(m_row); }

private:
    const ImportRows &m_rows;
    int m_row;
};

// What one import keeps while it checks and writes: the rows and the
// workbook's shared texts. With the program itself it stays under 200 MB
// (about 250,000 personnel rows of the usual length).
constexpr qint64 kMaxKeptBytes = 100LL * 1024 * 1024;

QString tooManyRowsMessage(const QString &path, int rowNumber)
{
    return QStringLiteral("Excel文件“%1”太大：读到第%2行时，要导入的数据已超过一次导入的上限 %3 MB。"
                          "请把工作表分成几个较小的工作簿，分别导入。")
        .arg(QDir::toNativeSeparators(path))
        .arg(rowNumber)
        .arg(kMaxKeptBytes >> 20);
}

// Reads the sheet's header row, then every data row into compact rows.
class ImportSheet {
public:
    explicit ImportSheet(const QString &path, const ImportProgress &progress = {})
        : m_rows(std::make_shared<ImportRows>())
    {
        if (kColumns.size() != size_t(ImportRows::kCells))
            throw std::logic_error("the template's columns changed");
        const std::unique_ptr<SheetReader> reader = openFirstSheet(path);
        int rowNumber = 0;
        QStringList cells;
        if (!reader->nextRow(rowNumber, cells))
            return; // an empty sheet has no header and no rows
        QHash<QString, int> headers;
        for (int c = 0; c < cells.size(); ++c) {
            const QString header = cells.at(c).trimmed();
            if (!header.isEmpty() && !headers.contains(header))
                headers.insert(header, c);
        }
        // Each template column's place in the sheet, found once.
        std::vector<int> sheetColumnOf;
        for (const ImportColumn &column : kColumns) {
            const int at = headers.value(QString::fromUtf8(column.header), -1);
            sheetColumnOf.push_back(at);
            if (at < 0)
                m_missing << QString::fromUtf8(column.header);
        }
        if (!m_missing.isEmpty())
            return;
        // Rows without a number are discarded by the import: only counted.
        const int numberAt = sheetColumnOf[size_t(templateColumn("编号"))];
        while (reader->nextRow(rowNumber, cells)) {
            if (numberAt >= cells.size() || QStringView(cells.at(numberAt)).trimmed().isEmpty()) {
                m_rows->countDiscarded();
            } else {
                m_rows->append(rowNumber, cells, reader->numberCells(), sheetColumnOf);
                if (m_rows->bytes() + reader->heldBytes() > kMaxKeptBytes)
                    throw AppError(tooManyRowsMessage(path, rowNumber));
            }
            if (progress)
                progress(m_rows->sheetRows(), 0);
        }
    }

    // The headers of the template that the sheet lacks, in the template's order.
    const QStringList &missingHeaders() const { return m_missing; }
    std::shared_ptr<const ImportRows> rows() const { return m_rows; }

private:
    std::shared_ptr<ImportRows> m_rows;
    QStringList m_missing;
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
        : m_holders(db, QStringLiteral("select count(*) from baseinfo where BID=? and sflz=0")),
          m_numberWidth(readBaseSettings(db).idLength)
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

    std::optional<QString> mangledNumberCell(const SheetRow &row) const;

    Statement m_holders;
    int m_numberWidth; // the digits a personnel number is padded to
    QHash<QString, int> m_numbersSeen;
};

// Columns that hold digits as text. Typed into a cell the sheet took for a
// number, they are changed before they are saved: an ID card number of 18
// digits keeps only 15 of them and shows in E notation, and "0902" loses its
// zero. Such a cell is refused rather than imported as a different number.
std::optional<QString> RowRules::mangledNumberCell(const SheetRow &row) const
{
    static const QRegularExpression exponent(QStringLiteral("[eE][+-]?\\d+$"));
    for (const char *header : {"编号", "身份证号码", "养老保险帐号", "医疗保险帐号", "住房公积金帐号", "工资银行帐号"}) {
        const int column = templateColumn(header);
        if (!row.isNumber(column))
            continue;
        const QString shown = row.cell(column);
        QString what;
        if (exponent.match(shown).hasMatch())
            what = QStringLiteral("位数过多，已被Excel改成科学记数法，后面的数字已经丢失");
        else if (shown.contains(QLatin1Char('.')))
            what = QStringLiteral("带有小数");
        else if (qstrcmp(header, "编号") == 0 && shown.size() < m_numberWidth)
            what = QStringLiteral("不足%1位，开头的0已被Excel去掉").arg(m_numberWidth);
        if (!what.isEmpty())
            return QStringLiteral("行的“%1”是数字单元格，值为“%2”，%3，不能导入！请把这一栏设为文本格式后重新输入。")
                .arg(QString::fromUtf8(header), shown, what);
    }
    return std::nullopt;
}

std::optional<QString> RowRules::refusal(const SheetRow &row, int rowNumber)
{
    if (const auto mangled = mangledNumberCell(row))
        return mangled;
    static const int numberColumn = templateColumn("编号");
    const QString number = row.cell(numberColumn);
    if (number.contains(QLatin1Char('\'')))
        return QStringLiteral("行的“编号”中出现了引号，不能导入！");
    if (heldByCurrentEmployee(number))
        return QStringLiteral("行的“编号”在数据库中重复，请检查！");
    if (const int earlier = m_numbersSeen.value(number, 0))
        return QStringLiteral("行的“编号”与第%1行重复，请检查！").arg(earlier);
    m_numbersSeen.insert(number, rowNumber);
    static const int nameColumn = templateColumn("姓名");
    if (row.isEmpty(nameColumn))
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
    record.reserve(qsizetype(kColumns.size()) + 2);
    for (size_t c = 0; c < kColumns.size(); ++c) {
        const ImportColumn &column = kColumns[c];
        const QString text = row.cell(int(c));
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

int countImportRows(const QString &path, const ImportProgress &progress)
{
    // Counted as the rows go by, none of them kept.
    const std::unique_ptr<SheetReader> reader = openFirstSheet(path);
    int rowNumber = 0;
    QStringList cells;
    if (!reader->nextRow(rowNumber, cells))
        return 0; // no header, no rows
    int rows = 0;
    while (reader->nextRow(rowNumber, cells)) {
        ++rows;
        if (progress)
            progress(rows, 0);
    }
    return rows;
}

ImportCheck checkImportFile(Database &db, const QString &path, const ImportProgress &progress)
{
    const ImportSheet sheet(path, progress);
    ImportCheck check;
    if (!sheet.missingHeaders().isEmpty()) {
        check.refusal = missingHeadersMessage(sheet.missingHeaders());
        return check;
    }
    const ImportRows &rows = *sheet.rows();
    check.rows = rows.sheetRows();
    // One read of the archive for all the rows' look-ups, not a lock taken and given back per row.
    Transaction reading(db);
    RowRules rules(db);
    static const int numberColumn = templateColumn("编号");
    for (int r = 0; r < rows.size(); ++r) {
        const SheetRow row(rows, r);
        if (row.isEmpty(numberColumn))
            continue;
        if (const auto refusal = rules.refusal(row, row.rowNumber())) {
            check.refusal = rowMessage(row.rowNumber(), *refusal);
            return check;
        }
    }
    check.sheet = sheet.rows();
    return check;
}

ImportOutcome importChecked(Database &db, const ImportCheck &check, const QString &workbookName,
                            const PersonInserter &insert, const ImportProgress &progress)
{
    if (!check.sheet || check.refusal)
        throw AppError(QStringLiteral("要导入的数据没有通过检查，不能导入！"));
    const ImportRows &rows = *check.sheet;
    Transaction transaction(db);
    ImportOutcome outcome;
    RowRules rules(db);
    // Inside the transaction nobody else writes: the keys follow one another.
    qint64 nextId = NewPersonId(db);
    // One history entry per imported employee, naming the workbook.
    changelog::Writer history(db);
    changelog::Entry imported;
    imported.command = QStringLiteral("Excel导入");
    imported.table = QStringLiteral("baseinfo");
    imported.newValue = QStringLiteral("从“%1”导入").arg(workbookName);
    static const int numberColumn = templateColumn("编号");
    static const int nameColumn = templateColumn("姓名");
    for (int r = 0; r < rows.size(); ++r) {
        const SheetRow row(rows, r);
        if (!row.isEmpty(numberColumn)) {
            // Checked again: the archive may have changed since the checking pass.
            if (const auto refusal = rules.refusal(row, row.rowNumber()))
                throw AppError(rowMessage(row.rowNumber(), *refusal));
            imported.rowKey = QString::number(nextId);
            imported.bid = row.cell(numberColumn);
            imported.name = row.cell(nameColumn);
            insert(personRecord(nextId++, row));
            history.append(imported);
            ++outcome.imported;
        }
        if (progress)
            progress(r + 1, rows.sheetRows());
    }
    // The rows without a number were passed over while the sheet was read.
    if (progress && rows.sheetRows() > rows.size())
        progress(rows.sheetRows(), rows.sheetRows());
    transaction.commit();
    outcome.discarded = rows.sheetRows() - outcome.imported;
    return outcome;
}

ImportOutcome importFile(Database &db, const QString &path, const PersonInserter &insert,
                         const ImportProgress &progress)
{
    const ImportSheet sheet(path);
    if (!sheet.missingHeaders().isEmpty())
        throw AppError(missingHeadersMessage(sheet.missingHeaders()));
    ImportCheck read;
    read.rows = sheet.rows()->sheetRows();
    read.sheet = sheet.rows();
    return importChecked(db, read, QFileInfo(path).fileName(), insert, progress);
}

PersonInserter tableInserter(Database &db)
{
    // Prepared once from the first record's columns; every record has the same ones.
    auto insert = std::make_shared<std::unique_ptr<Statement>>();
    return [&db, insert](const Record &record) {
        if (!*insert)
            *insert = std::make_unique<Statement>(db, insertStatement(db, QStringLiteral("baseinfo"), record));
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
