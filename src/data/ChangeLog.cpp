#include "ChangeLog.h"

#include "Database.h"
#include "SqlCipher.h"

#include <QDateTime>

#include <openssl/evp.h>

#include <limits>
#include <optional>

namespace qh::changelog {

namespace {

QString g_operator;
QString g_command;
CaptionSource g_captions;

const QString kTable = QStringLiteral("changelog");

// The text an entry keeps for a value: pictures and other bytes by their
// size only, never their content.
QString bytesText(qint64 size)
{
    return size == 0 ? QString() : QStringLiteral("（图片或文件，%1 字节）").arg(size);
}

QString valueText(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    if (value.typeId() == QMetaType::QByteArray) {
        return bytesText(value.toByteArray().size());
    }
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    return value.toString();
}

QString nowText()
{
    // The local time asks the system for its zone on every call; the entries
    // a command writes within one second share the text.
    thread_local qint64 second = -1;
    thread_local QString text;
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    if (now != second) {
        second = now;
        text = QDateTime::fromSecsSinceEpoch(now).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    return text;
}

// The employee's number column of a table, empty when its rows belong to nobody.
QString employeeColumn(Database &db, const QString &table)
{
    for (const QString &column : db.columnNames(table)) {
        if (column.compare(QLatin1String("BID"), Qt::CaseInsensitive) == 0)
            return column;
    }
    return {};
}

QVariant valueOf(const Record &record, const QString &column)
{
    for (const auto &[name, value] : record) {
        if (name.compare(column, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

bool isBaseinfo(const QString &table)
{
    return table.compare(QLatin1String("baseinfo"), Qt::CaseInsensitive) == 0;
}

// The employee a row belongs to, as far as the row says: the number, and the
// name when the row holds it. Returns whether the name is still to be looked up.
bool fillEmployeeFromRow(Database &db, const QString &table, const Record &row, Entry &entry)
{
    const QString column = employeeColumn(db, table);
    if (column.isEmpty())
        return false;
    entry.bid = valueText(valueOf(row, column));
    if (isBaseinfo(table)) {
        entry.name = valueText(valueOf(row, QStringLiteral("Name")));
        if (!entry.name.isEmpty())
            return false;
    }
    return !entry.bid.isEmpty();
}

// Current employees first: a number a former employee once had may be in use again.
const char kNameOfNumber[] = "select Name from baseinfo where BID=? order by sflz, id limit 1";

// The employee a row belongs to: number and name at the time of the change.
void fillEmployee(Database &db, const QString &table, const Record &row, Entry &entry)
{
    if (fillEmployeeFromRow(db, table, row, entry))
        entry.name = db.scalar(QLatin1String(kNameOfNumber), {entry.bid}).toString();
}

// "caption：value；…" of a whole row's non-empty values.
QString rowSummary(const QString &table, const Record &row)
{
    QString summary;
    for (const auto &[column, value] : row) {
        if (isSecretColumn(column))
            continue;
        const QString text = valueText(value);
        if (text.isEmpty())
            continue;
        if (!summary.isEmpty())
            summary += QStringLiteral("；");
        summary += columnCaption(table, column);
        summary += QStringLiteral("：");
        summary += text;
    }
    return summary;
}

bool isNumberType(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a.typeId() == QMetaType::QByteArray || b.typeId() == QMetaType::QByteArray)
        return a.toByteArray() == b.toByteArray();
    const QString x = valueText(a);
    const QString y = valueText(b);
    if (x == y)
        return true;
    // A number column read back as 3 is the 3 a window writes as text.
    if (isNumberType(a) || isNumberType(b)) {
        bool okX = false;
        bool okY = false;
        const double dx = x.toDouble(&okX);
        const double dy = y.toDouble(&okY);
        return okX && okY && dx == dy;
    }
    return false;
}

} // namespace

void setOperator(const QString &name)
{
    g_operator = name;
}

CommandScope::CommandScope(const QString &command) : m_previous(g_command)
{
    g_command = command;
}

CommandScope::~CommandScope()
{
    g_command = m_previous;
}

QString currentCommand()
{
    return g_command;
}

void setCaptionSource(CaptionSource source)
{
    g_captions = std::move(source);
}

QString tableCaption(const QString &table)
{
    const QString caption = g_captions ? g_captions(table, QString()) : QString();
    return caption.isEmpty() ? table : caption;
}

QString columnCaption(const QString &table, const QString &column)
{
    const QString caption = g_captions ? g_captions(table, column) : QString();
    return caption.isEmpty() ? column : caption;
}

bool hasTable(Database &db)
{
    return db.hasTable(kTable);
}

namespace {

// The hash over the previous entry's hash and an entry's fields (the id as
// decimal text), each as UTF-8, separated by the unit separator. The check
// feeds it the engine's text as stored; the writer feeds it the entry.
QString chainHash(const QByteArray &previousHash, const QByteArrayView *fields, int count)
{
    // The crypto library's SHA-256 uses the processor's hashing instructions
    // where there are any: a deletion hashes every removed row's whole text.
    static EVP_MD *const sha256 = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!sha256 || !context || EVP_DigestInit_ex(context.get(), sha256, nullptr) != 1)
        throw AppError(QStringLiteral("无法计算变更记录的校验值"));
    const auto add = [&context](QByteArrayView bytes) { EVP_DigestUpdate(context.get(), bytes.data(), size_t(bytes.size())); };
    add(previousHash);
    for (int i = 0; i < count; ++i) {
        add(QByteArrayView("\x1f", 1));
        add(fields[i]);
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(context.get(), digest, &length);
    return QString::fromLatin1(QByteArray::fromRawData(reinterpret_cast<const char *>(digest), int(length)).toHex());
}

} // namespace

Writer::Writer(Database &db, const QString &nameOfNumber)
{
    // The next id follows the highest ever given (the chain's head), so an
    // entry removed from the end leaves a gap the check finds.
    // The head, the last entry and the employee's name in one statement: on a
    // server each is a round trip.
    QString sql = QStringLiteral("select h.last_id, c.id, c.hash");
    QVariantList params;
    if (!nameOfNumber.isEmpty()) {
        sql += QStringLiteral(", (%1) as employee_name").arg(QLatin1String(kNameOfNumber));
        params << nameOfNumber;
    }
    sql += QStringLiteral(" from changelog_head h left join (select id, hash from changelog order by id desc limit 1) c on 1=1");
    const ResultSet last = db.query(sql, params);
    m_lastId = std::max(last.integer(0, QStringLiteral("last_id")), last.integer(0, QStringLiteral("id")));
    m_lastHash = last.text(0, QStringLiteral("hash"));
    m_employeeName = last.text(0, QStringLiteral("employee_name"));
    m_insert = std::make_unique<Statement>(
        db, QStringLiteral("insert into changelog (id, at, operator, command, tbl, rowkey, BID, name, field, "
                           "old_value, new_value, hash) values (?,?,?,?,?,?,?,?,?,?,?,?)"));
    m_head = std::make_unique<Statement>(db, QStringLiteral("update changelog_head set last_id=?"));
}

Writer::~Writer() = default;

qint64 Writer::append(Entry e)
{
    e.id = m_lastId + 1;
    if (e.at.isEmpty())
        e.at = nowText();
    if (e.operatorName.isEmpty())
        e.operatorName = g_operator;
    if (e.command.isEmpty())
        e.command = g_command;
    // Each field is made UTF-8 once: the hash and the stored text are the same bytes.
    const QByteArray id = QByteArray::number(e.id);
    const QByteArray fields[] = {e.at.toUtf8(),    e.operatorName.toUtf8(), e.command.toUtf8(), e.table.toUtf8(),
                                 e.rowKey.toUtf8(), e.bid.toUtf8(),          e.name.toUtf8(),    e.field.toUtf8(),
                                 e.oldValue.toUtf8(), e.newValue.toUtf8()};
    QByteArrayView hashed[1 + std::size(fields)] = {id};
    for (size_t i = 0; i < std::size(fields); ++i)
        hashed[i + 1] = fields[i];
    e.hash = chainHash(m_lastHash.toLatin1(), hashed, int(std::size(hashed)));
    m_insert->reset();
    m_insert->bind(1, e.id);
    for (size_t i = 0; i < std::size(fields); ++i)
        m_insert->bindText(int(i) + 2, fields[i]);
    m_insert->bindText(int(std::size(fields)) + 2, e.hash.toLatin1());
    // The history is part of the caller's transaction: its commit tells a failure.
    m_insert->queue();
    m_head->reset();
    m_head->bind(1, e.id);
    m_head->queue();
    m_lastId = e.id;
    m_lastHash = e.hash;
    return e.id;
}

void appendEntry(Database &db, const Entry &entry)
{
    Writer(db).append(entry);
}

QString lastChangeOf(Database &db, const QString &table, const QVariant &key)
{
    if (!hasTable(db))
        return {};
    // The newest entries come first: the colleague's change is found at once.
    const ResultSet last = db.query(QStringLiteral("select operator, at from changelog where tbl=? and rowkey=? "
                                                   "order by id desc limit 1"),
                                    {table, valueText(key)});
    if (last.isEmpty() || last.text(0, QStringLiteral("operator")).isEmpty())
        return {};
    return QStringLiteral("操作员“%1”（%2）").arg(last.text(0, QStringLiteral("operator")), last.text(0, QStringLiteral("at")));
}

bool isSecretColumn(const QString &column)
{
    return column.compare(QLatin1String("userpass"), Qt::CaseInsensitive) == 0;
}

namespace {

// An entry about one row: its table, key, employee, and the command it is
// written under (`action` when no command scope names one).
Entry rowEntryWithoutName(const QString &table, const QVariant &key, const QString &action)
{
    Entry e;
    e.table = table;
    e.rowKey = valueText(key);
    e.command = g_command.isEmpty() ? action : g_command;
    return e;
}

Entry rowEntry(Database &db, const QString &table, const QVariant &key, const Record &row, const QString &action)
{
    Entry e = rowEntryWithoutName(table, key, action);
    fillEmployee(db, table, row, e);
    return e;
}

// An entry about one row and the writer to append it with: the employee's
// name, when the row does not hold it, comes with the chain's head.
std::unique_ptr<Writer> rowEntryAndWriter(Database &db, const QString &table, const QVariant &key, const Record &row,
                                          const QString &action, Entry &entry)
{
    entry = rowEntryWithoutName(table, key, action);
    const bool lookUpName = fillEmployeeFromRow(db, table, row, entry);
    auto writer = std::make_unique<Writer>(db, lookUpName ? entry.bid : QString());
    if (lookUpName)
        entry.name = writer->employeeName();
    return writer;
}

} // namespace

Entry deletionEntry(Database &db, const QString &table, const QVariant &key, const Record &before)
{
    Entry e = rowEntry(db, table, key, before, QStringLiteral("删除"));
    e.oldValue = rowSummary(table, before);
    return e;
}

Entry insertionEntry(Database &db, const QString &table, const QVariant &key, const Record &values, const QString &name)
{
    Entry e = rowEntryWithoutName(table, key, QStringLiteral("新增"));
    if (fillEmployeeFromRow(db, table, values, e))
        e.name = name.isEmpty() ? db.scalar(QLatin1String(kNameOfNumber), {e.bid}).toString() : name;
    e.newValue = rowSummary(table, values);
    return e;
}

void recordInsert(Database &db, const QString &table, const QVariant &key, const Record &values)
{
    Entry e;
    const std::unique_ptr<Writer> writer = rowEntryAndWriter(db, table, key, values, QStringLiteral("新增"), e);
    e.newValue = rowSummary(table, values);
    writer->append(e);
}

void recordUpdate(Database &db, const QString &table, const QVariant &key, const Record &before,
                  const Record &changes)
{
    // The employee is looked up, and the chain's head read, only once a field did change.
    std::optional<Entry> base;
    std::unique_ptr<Writer> writer;
    for (const auto &[column, value] : changes) {
        const QVariant old = valueOf(before, column);
        if (sameValue(old, value))
            continue;
        if (!base) {
            base.emplace();
            writer = rowEntryAndWriter(db, table, key, before, QStringLiteral("修改"), *base);
        }
        Entry e = *base;
        e.field = columnCaption(table, column);
        if (isSecretColumn(column)) {
            e.newValue = QStringLiteral("（已更改）");
        } else {
            e.oldValue = valueText(old);
            e.newValue = valueText(value);
        }
        writer->append(e);
    }
}

void recordDelete(Database &db, const QString &table, const QVariant &key, const Record &before)
{
    Entry e;
    const std::unique_ptr<Writer> writer = rowEntryAndWriter(db, table, key, before, QStringLiteral("删除"), e);
    e.oldValue = rowSummary(table, before);
    writer->append(e);
}

Record rowRecord(const ResultSet &rows, int row)
{
    Record record;
    for (int c = 0; c < rows.columnCount() && row < rows.rowCount(); ++c)
        record.append({rows.columns().at(c), rows.value(row, c)});
    return record;
}

RowReader::RowReader(Database &db, const QString &table, const QString &keyColumn)
{
    const QString from = QStringLiteral(" from %1 where %2=?")
                             .arg(Database::quoteIdentifier(table), Database::quoteIdentifier(keyColumn));
    // The declared types say which columns hold bytes; those are read by their size.
    const Statement probe(db, QStringLiteral("select *") + from);
    QStringList selected;
    for (int c = 0; c < probe.columnCount(); ++c) {
        const QString name = probe.columnName(c);
        const bool bytes = probe.declaredType(c) == QLatin1String("BLOB");
        m_columns << name;
        m_sizedColumn << bytes;
        selected << (bytes ? QStringLiteral("length(%1) as %1").arg(Database::quoteIdentifier(name))
                           : Database::quoteIdentifier(name));
    }
    m_select = std::make_unique<Statement>(db, QStringLiteral("select ") + selected.join(QLatin1Char(',')) + from);
}

RowReader::~RowReader() = default;

Record RowReader::read(const QVariant &key)
{
    Record row;
    m_select->reset();
    m_select->bindAll({key});
    if (m_select->step()) {
        row.reserve(m_columns.size());
        for (int c = 0; c < int(m_columns.size()); ++c) {
            const QVariant value = m_select->column(c);
            row.append({m_columns.at(c), m_sizedColumn.at(c) && !value.isNull() ? QVariant(bytesText(value.toLongLong()))
                                                                                : value});
        }
    }
    m_select->reset();
    return row;
}

Record rowValues(Database &db, const QString &table, const QString &keyColumn, const QVariant &key,
                 const Record &columns)
{
    QStringList names;
    for (const auto &column : columns)
        names << Database::quoteIdentifier(db.checkedColumn(table, column.first));
    const QString employee = employeeColumn(db, table);
    if (!employee.isEmpty()) {
        names << Database::quoteIdentifier(employee);
        if (isBaseinfo(table))
            names << QStringLiteral("Name");
    }
    if (names.isEmpty())
        return {};
    return rowRecord(db.query(QStringLiteral("select %1 from %2 where %3=?")
                                  .arg(names.join(QLatin1Char(',')), Database::quoteIdentifier(table),
                                       Database::quoteIdentifier(keyColumn)),
                              {key}));
}

bool ChainVerifier::step(Database &db, int maxEntries)
{
    if (m_done)
        return false;
    if (m_check.entries == 0 && !hasTable(db)) {
        m_done = true;
        return false;
    }
    // Read as the engine stores it: hundreds of thousands of entries a second
    // count here. Each step reads afresh from where the last one ended, so no
    // lock is held between steps.
    Statement rows(db, QStringLiteral("select id, at, operator, command, tbl, rowkey, BID, name, field, "
                                      "old_value, new_value, hash from changelog where id >= ? order by id limit ?"));
    rows.bindAll({m_expectedId == 1 ? std::numeric_limits<qint64>::min() : m_expectedId, maxEntries});
    constexpr int kFields = 11;
    int read = 0;
    while (rows.step()) {
        ++read;
        const qint64 id = rows.integer(0);
        ++m_check.entries;
        if (id != m_expectedId) {
            m_check.firstBrokenId = id;
            m_check.reason = id > m_expectedId ? QStringLiteral("它前面的第 %1 条记录已被删除").arg(m_expectedId)
                                               : QStringLiteral("它的序号不在记录的顺序里");
            m_done = true;
            return false;
        }
        QByteArrayView fields[kFields];
        for (int c = 0; c < kFields; ++c)
            fields[c] = rows.textBytes(c);
        const QByteArray storedHash = rows.textBytes(kFields).toByteArray();
        if (chainHash(m_previousHash, fields, kFields).toLatin1() != storedHash) {
            m_check.firstBrokenId = id;
            m_check.reason = QStringLiteral("它的内容与校验值不符（被改写或被插入）");
            m_done = true;
            return false;
        }
        m_previousHash = storedHash;
        ++m_expectedId;
    }
    if (read == maxEntries)
        return true;
    // The end: entries removed from it leave the chain's head ahead of the last id.
    const qint64 sequence = db.scalar(QStringLiteral("select last_id from changelog_head")).toLongLong();
    if (sequence >= m_expectedId) {
        m_check.firstBrokenId = m_expectedId;
        m_check.reason = QStringLiteral("从这一条起到第 %1 条的记录已被删除").arg(sequence);
    }
    m_done = true;
    return false;
}

ChainCheck verifyChangeChain(Database &db)
{
    ChainVerifier verifier;
    while (verifier.step(db, 50000)) {
    }
    return verifier.result();
}

QString brokenChainMessage(const ChainCheck &check)
{
    return QStringLiteral("变更记录的校验链在第 %1 条断开：%2。变更记录可能被人在本系统之外改动过。")
        .arg(check.firstBrokenId)
        .arg(check.reason);
}

} // namespace qh::changelog
