#include "RecordRules.h"

#include "data/ChangeLog.h"
#include "data/SqlDialect.h"
#include "data/Database.h"
#include "data/ListModel.h"
#include "data/RowWrites.h"
#include "data/Transaction.h"
#include "data/Values.h"

#include <QRegularExpression>

namespace qh {

namespace {

const QString kHint = QStringLiteral("提示");
const QString kReminder = QStringLiteral("提醒");

RecordRefusal refusal(const QString &text, const QString &caption, MsgIcon icon, const QString &focus)
{
    return {text, caption, icon, focus};
}

// A typed date, also with a time after it ("2008-08-08 10:30"), written yyyy-MM-dd.
std::optional<QString> typedDate(const QString &text)
{
    // Matches a trailing time with one or two hour digits and optional seconds, so "2008-08-08
    // 9:05:30" leaves "2008-08-08". The blank before the time is required, which keeps the date's
    // own digits out of the match.
    static const QRegularExpression time(QStringLiteral("\\s+\\d{1,2}:\\d{2}(:\\d{2})?$"));
    QString day = text.trimmed();
    day.remove(time);
    return values::normalizedDate(day);
}

} // namespace

QString notMoneyMessage()
{
    return QStringLiteral("输入的不是货币型数据！请检查。");
}

void openRecordList(Database &db, ListModel &list, const RecordKind &kind, const RecordFilter &filter)
{
    const QString sql = recordListSql(kind, filter.condition);
    list.open(db, sql, filter.params);
    list.setWriteTarget(QLatin1String(kind.table), QLatin1String(kind.keyColumn));
    // The employee's name, department and dates come from the personnel row beside each record.
    const QString people = QStringLiteral("baseinfo");
    const bool joinsPeople =
        people.compare(QLatin1String(kind.table), Qt::CaseInsensitive) != 0 && sql.contains(people, Qt::CaseInsensitive);
    list.setAlsoShows(joinsPeople ? QStringList{people} : QStringList());
}

std::optional<QHash<QString, QString>> currentEmployee(Database &db, const QString &bid, bool formerToo)
{
    // The current holder of the number first; a former one only when asked for.
    const ResultSet rs = db.query(QStringLiteral("select Name, Department, EmployDate, df_scjfsj, df_ljjfcs from "
                                                 "baseinfo where BID=? %1 order by sflz, id limit 1")
                                      .arg(formerToo ? QString() : QStringLiteral("and sflz=0")),
                                  {bid});
    if (rs.isEmpty())
        return std::nullopt;
    QHash<QString, QString> values;
    for (const char *column : {"Name", "Department", "EmployDate", "df_scjfsj"})
        values.insert(QLatin1String(column), rs.text(0, QLatin1String(column)));
    values.insert(QStringLiteral("df_ljjfcs"), QString::number(rs.integer(0, QStringLiteral("df_ljjfcs"))));
    return values;
}

// The days are added to the start itself: "2024-02-27" and "3" give 2024-03-01, and "0" gives the
// start date. A start that is no date or a count that is no integer gives an empty text, which
// callers take as "nothing to derive".
QString derivedDateText(const QString &from, const QString &days)
{
    const QDate start = values::parseDate(from.trimmed());
    bool ok = false;
    const int count = days.trimmed().toInt(&ok);
    if (!start.isValid() || !ok)
        return {};
    return values::dateText(start.addDays(count));
}

std::optional<RecordRefusal> checkFieldText(const RecordKind &kind, const RecordField &field, QString &text)
{
    return checkedFieldValue(kind, field, text, nullptr);
}

std::optional<RecordRefusal> checkedFieldValue(const RecordKind &kind, const RecordField &field, QString &text, QVariant *stored)
{
    // The value as a save stores it, once the text is what the check made of it.
    const auto keep = [&](std::optional<RecordRefusal> fault = std::nullopt) {
        if (!fault && stored)
            *stored = storedFieldValue(field, text);
        return fault;
    };
    const QString trimmed = text.trimmed();
    switch (field.kind) {
    case EntryKind::DateText:
    case EntryKind::OptionalDate:
    case EntryKind::DatePicker:
        if (trimmed.isEmpty()) {
            text.clear();
            return keep();
        }
        if (const auto day = typedDate(trimmed)) {
            text = *day;
            return keep();
        }
        return refusal(QString::fromUtf8(kind.dateMessage), kHint, MsgIcon::Information, QLatin1String(field.column));
    case EntryKind::Money: {
        if (trimmed.isEmpty()) {
            text = QStringLiteral("0");
            return keep();
        }
        // Parsed once: a salary sheet has a dozen amounts a row.
        const auto cents = values::parseMoneyCents(trimmed);
        if (!cents)
            return refusal(notMoneyMessage(), kHint, MsgIcon::Critical, QLatin1String(field.column));
        text = trimmed;
        if (stored)
            *stored = values::moneyValue(*cents);
        return std::nullopt;
    }
    case EntryKind::Integer: {
        static const QRegularExpression digits(QStringLiteral("^\\d{1,9}$"));
        // The separators a grouped box shows are no part of the number.
        const QString number = field.groupsDigits ? QString(trimmed).remove(QLatin1Char(',')) : trimmed;
        if (number.isEmpty()) {
            text = QStringLiteral("0");
            return keep();
        }
        if (!digits.match(number).hasMatch())
            return refusal(QStringLiteral("请输入整数！"), kHint, MsgIcon::Information, QLatin1String(field.column));
        text = QString::number(number.toLongLong());
        return keep();
    }
    default:
        text = trimmed;
        return keep();
    }
}

namespace {

// The field's text as it will be stored (normalised into the entry), or why it cannot be.
std::optional<RecordRefusal> checkStoredText(const RecordKind &kind, const RecordField &field, RecordEntry &entry)
{
    const QString column = QLatin1String(field.column);
    QString text = entry.values.value(column);
    if (auto fault = checkFieldText(kind, field, text))
        return fault;
    // Runs after checkFieldText because that has already turned an empty count into "0": a blank
    // and a typed 0 get the same message.
    if (field.zeroMessage && text.toLongLong() == 0)
        return refusal(QString::fromUtf8(field.zeroMessage), kHint, MsgIcon::Information, column);
    // Written back only once the field has passed, so a refused field keeps its old text in the
    // entry while the fields before it are already normalised.
    entry.values.insert(column, text);
    return std::nullopt;
}

} // namespace

std::optional<RecordRefusal> checkRecordEntry(Database &db, const RecordKind &kind, RecordEntry &entry)
{
    entry.bid = entry.bid.trimmed();
    entry.name = entry.name.trimmed();
    if (entry.bid.isEmpty())
        return refusal(QStringLiteral("请填写编号！"), kHint, MsgIcon::Information, QStringLiteral("BID"));
    const auto employeeCheck = [&]() -> std::optional<RecordRefusal> {
        const int matches = db.scalar(QStringLiteral("select count(*) as ID_Count from baseinfo where BID=? and Name=? "
                                                     "and sflz=0"),
                                      {entry.bid, entry.name})
                                .toInt();
        if (matches == 0)
            return refusal(QString::fromUtf8(kind.mismatchMessage), QStringLiteral("错误"), MsgIcon::Critical,
                           QStringLiteral("BID"));
        return std::nullopt;
    };
    if (!kind.employeeCheckLast) {
        if (auto fault = employeeCheck())
            return fault;
    }
    // The required fields first, in the form's order; then what each field's text must be.
    for (const RecordField &field : kind.fields) {
        if (field.requiredMessage && entry.values.value(QLatin1String(field.column)).trimmed().isEmpty())
            return refusal(QString::fromUtf8(field.requiredMessage),
                           field.requiredCaption ? QString::fromUtf8(field.requiredCaption) : kReminder, MsgIcon::Information,
                           QLatin1String(field.column));
    }
    for (const RecordField &field : kind.fields) {
        // What was checked when the field was left is checked again: focus may have skipped it.
        if (auto fault = checkStoredText(kind, field, entry))
            return fault;
    }
    if (kind.employeeCheckLast) {
        if (auto fault = employeeCheck())
            return fault;
    }
    return std::nullopt;
}

namespace {

Record storedValues(const RecordKind &kind, const RecordEntry &entry)
{
    Record record;
    for (const RecordField &field : kind.fields) {
        const QString column = QLatin1String(field.column);
        record.append({column, storedFieldValue(field, entry.values.value(column))});
    }
    return record;
}

// What the kind keeps beside its records, brought up to date in the save's transaction.
void runHook(Database &db, const RecordKind &kind, const QString &bid)
{
    // Kinds with another hook value, or none, keep nothing beside their own table.
    if (kind.hook == RecordHook::PartyDuesChain)
        syncDuesChain(db, bid);
}

} // namespace

void syncDuesChain(Database &db, const QString &bid)
{
    const ResultSet latest = db.query(QStringLiteral("select JF_StartDate, Ljjfcs from dfgl where BID=? "
                                                     "order by (JF_StartDate is null), JF_StartDate desc, ID desc limit 1"),
                                      {bid});
    const QVariant date = latest.isEmpty() ? QVariant(QString()) : latest.value(0, QStringLiteral("JF_StartDate"));
    const qint64 count = latest.isEmpty() ? 0 : latest.integer(0, QStringLiteral("Ljjfcs")) + 1;
    // Through the write path: each employee row of the number gets its history
    // entry and shows in the lists; a row that already holds the chain is left alone.
    const ResultSet holders =
        db.query(QStringLiteral("select id, df_scjfsj, df_ljjfcs from baseinfo where BID=? order by id"), {bid});
    for (int r = 0; r < holders.rowCount(); ++r) {
        if (holders.text(r, QStringLiteral("df_scjfsj")) == date.toString() &&
            !holders.value(r, QStringLiteral("df_ljjfcs")).isNull() && holders.integer(r, QStringLiteral("df_ljjfcs")) == count)
            continue;
        updateRow(db, QStringLiteral("baseinfo"), QStringLiteral("id"), holders.value(r, QStringLiteral("id")),
                  {{QStringLiteral("df_scjfsj"), date}, {QStringLiteral("df_ljjfcs"), count}});
    }
}

namespace {

// The employee number a stored record belongs to, read only for kinds whose
// hook needs it (the note books have no number).
QString recordBid(Database &db, const RecordKind &kind, qint64 id)
{
    // An empty result is harmless for these kinds because runHook does not look at the number.
    if (kind.hook == RecordHook::None)
        return {};
    // Table and column names cannot be bound as values, so they are checked and quoted before they
    // go into the statement; the id is bound.
    return db.scalar(QStringLiteral("select BID from %1 where %2=?")
                         .arg(Database::quoteIdentifier(db.checkedTable(QLatin1String(kind.table))),
                              Database::quoteIdentifier(QLatin1String(kind.keyColumn))),
                     {id})
        .toString();
}

// The history's name for a write of the kind: "劳动合同管理：新增".
QString recordCommand(const RecordKind &kind, const char *action)
{
    return QString::fromUtf8(kind.listCaption) + QStringLiteral("：") + QString::fromUtf8(action);
}

} // namespace

QVariant storedFieldValue(const RecordField &field, const QString &text)
{
    if (field.kind == EntryKind::Money)
        return values::moneyValue(values::parseMoneyCents(text).value_or(0));
    if (field.kind == EntryKind::Integer)
        return text.isEmpty() ? QVariant() : QVariant(text.toLongLong());
    return text;
}

void followRecordsOf(Database &db, const RecordKind &kind, const QString &bid)
{
    runHook(db, kind, bid);
}

qint64 addRecord(Database &db, const RecordKind &kind, const RecordEntry &entry)
{
    return addRecord(db, kind, entry, recordCommand(kind, "新增"));
}

qint64 addRecord(Database &db, const RecordKind &kind, const RecordEntry &entry, const QString &commandName)
{
    changelog::CommandScope command(commandName);
    Transaction transaction(db);
    const qint64 id = db.nextId(QLatin1String(kind.table), QLatin1String(kind.keyColumn));
    Record stored{{QLatin1String(kind.keyColumn), id}, {QStringLiteral("BID"), entry.bid}};
    stored += storedValues(kind, entry);
    insertRow(db, QLatin1String(kind.table), QLatin1String(kind.keyColumn), stored);
    runHook(db, kind, entry.bid);
    transaction.commit();
    return id;
}

void changeRecord(Database &db, const RecordKind &kind, qint64 id, const RecordEntry &entry)
{
    // An empty list of columns stands for all of them.
    changeRecordColumns(db, kind, id, entry, {});
}

void changeRecordColumns(Database &db, const RecordKind &kind, qint64 id, const RecordEntry &entry,
                         const QStringList &columns)
{
    Record changes;
    // All fields are converted first and then filtered by name. With columns given, texts of other
    // fields may be blank or unchecked, since their values are dropped here.
    for (const auto &[column, value] : storedValues(kind, entry)) {
        if (columns.isEmpty() || columns.contains(column))
            changes.append({column, value});
    }
    changelog::CommandScope command(recordCommand(kind, "修改"));
    Transaction transaction(db);
    updateRow(db, QLatin1String(kind.table), QLatin1String(kind.keyColumn), id, changes);
    // The number comes from the stored row, not from entry.bid: a change does not move a record to
    // another employee, so the stored owner is the one to bring up to date.
    runHook(db, kind, recordBid(db, kind, id));
    transaction.commit();
}

void changeRecordAsShown(Database &db, const RecordKind &kind, qint64 id, const Record &read, const RecordEntry &shown,
                         const RecordEntry &entered)
{
    changelog::CommandScope command(recordCommand(kind, "修改"));
    Transaction transaction(db);
    saveChangedFields(db, QLatin1String(kind.table), QLatin1String(kind.keyColumn), id, read, storedValues(kind, shown),
                      storedValues(kind, entered));
    runHook(db, kind, recordBid(db, kind, id));
    transaction.commit();
}

void deleteRecord(Database &db, const RecordKind &kind, qint64 id)
{
    changelog::CommandScope command(recordCommand(kind, "删除"));
    Transaction transaction(db);
    // Must be read before the row is gone; afterwards the hook would not know whose dues to bring
    // up to date.
    const QString bid = recordBid(db, kind, id);
    deleteRow(db, QLatin1String(kind.table), QLatin1String(kind.keyColumn), id);
    runHook(db, kind, bid);
    transaction.commit();
}

std::optional<RecordRefusal> checkReturnEntry(const RecordKind &kind, RecordEntry &entry)
{
    // Looks for the field that holds the days and checks that one alone. Required fields are not
    // tested, which lets the form show them blank during a return. A kind without such a field
    // passes.
    for (const RecordField &field : kind.fields) {
        if (qstrcmp(field.column, kind.derivedDate.days) == 0)
            return checkStoredText(kind, field, entry);
    }
    return std::nullopt;
}

void saveReturn(Database &db, const RecordKind &kind, qint64 id, const RecordEntry &entry)
{
    // Naming the three columns protects the rest of the record: what the form holds for other
    // fields does not reach the table.
    changeRecordColumns(db, kind, id, entry,
                        {QLatin1String(kind.derivedDate.days), QLatin1String(kind.derivedDate.target),
                         QLatin1String(kind.stateColumn)});
}

const QStringList &moneyOperators()
{
    static const QStringList operators{QStringLiteral("="), QStringLiteral("<"), QStringLiteral(">"),
                                       QStringLiteral("<="), QStringLiteral(">=")};
    return operators;
}

std::optional<RecordRefusal> recordSearchFilter(const RecordKind &kind, const RecordSearch &search, RecordFilter &filter)
{
    if (search.criterion < 0 || search.criterion >= kind.criteria.size())
        return refusal(QStringLiteral("请选择查询依据！"), kHint, MsgIcon::Information, {});
    const RecordCriterion &criterion = kind.criteria[search.criterion];
    const QString column = QLatin1String(criterion.column);
    switch (criterion.kind) {
    case CriterionKind::Integer: {
        static const QRegularExpression digits(QStringLiteral("^\\d{1,9}$"));
        const QString number = search.amount.trimmed();
        if (!digits.match(number).hasMatch())
            return refusal(QStringLiteral("请输入整数！"), kHint, MsgIcon::Information, {});
        const QString op = moneyOperators().contains(search.moneyOperator) ? search.moneyOperator : QStringLiteral("=");
        filter = {QStringLiteral("%1%2?").arg(column, op), {number.toLongLong()}};
        break;
    }
    case CriterionKind::Choice:
        filter = {QStringLiteral("%1=?").arg(column), {search.choice}};
        break;
    case CriterionKind::Date:
        filter = {QStringLiteral("(%1 between ? and ?)").arg(column),
                  {values::dateText(search.from), values::dateText(search.to)}};
        break;
    case CriterionKind::Money: {
        const QString amount = search.amount.trimmed().isEmpty() ? QStringLiteral("0") : search.amount.trimmed();
        const auto cents = values::parseMoneyCents(amount);
        if (!cents)
            return refusal(notMoneyMessage(), kHint, MsgIcon::Critical, {});
        const QString op = moneyOperators().contains(search.moneyOperator) ? search.moneyOperator : QStringLiteral("=");
        // Compared as numbers: the stored amount against the typed one.
        filter = {QStringLiteral("%1%2?").arg(column, op), {double(*cents) / 100.0}};
        break;
    }
    default: {
        const QString text = search.text.trimmed();
        // A fuzzy search keeps like's meaning: % and _ typed by the operator stay wildcards.
        filter = search.fuzzy ? RecordFilter{sql::likeIgnoringCase(column), {QStringLiteral("%") + text + QStringLiteral("%")}}
                              : RecordFilter{QStringLiteral("%1=?").arg(column), {text}};
    }
    }
    return std::nullopt;
}

RecordFilter expiryFilter(const RecordKind &kind, const ExpiryItem &item, const QDate &today, int days)
{
    // The condition names baseinfo, so it fits only a list statement that includes that table.
    QString condition = QStringLiteral("%1.%2 between ? and ? and baseinfo.sflz=0")
                            .arg(QLatin1String(kind.table), QLatin1String(item.column));
    // Appended without brackets: an extra condition with a bare "or" would loosen the range and
    // the current-employee test, so it must bring its own.
    if (item.extraCondition)
        condition += QStringLiteral(" and ") + QString::fromUtf8(item.extraCondition);
    // With 2024-01-30 and 5 days the range runs to 2024-02-04; with 0 days it is today alone.
    return {condition, {values::dateText(today), values::dateText(today.addDays(days))}};
}

int expiryDays(Database &db, const RecordKind &kind)
{
    // A kind without a setting has 0 days, as has one whose setting is null or no number.
    if (!kind.expiryDaysSetting)
        return 0;
    // The setting is itself a column name of baseset, so it is checked and quoted instead of
    // bound.
    const QString column = db.checkedColumn(QStringLiteral("baseset"), QLatin1String(kind.expiryDaysSetting));
    return db.scalar(QStringLiteral("select %1 from baseset").arg(Database::quoteIdentifier(column))).toInt();
}

namespace {

// The texts of a standalone record's fields, trimmed, by column.
Record storedStandalone(const RecordKind &kind, const QHash<QString, QString> &values)
{
    Record record;
    for (const RecordField &field : kind.fields) {
        const QString column = QLatin1String(field.column);
        // Each column is stored as text whatever the field's kind, and one missing from `values`
        // as an empty text.
        record.append({column, values.value(column).trimmed()});
    }
    return record;
}

} // namespace

std::optional<RecordRefusal> checkStandaloneEntry(const RecordKind &kind, QHash<QString, QString> &values)
{
    for (auto it = values.begin(); it != values.end(); ++it)
        it.value() = it.value().trimmed();
    // Both tests run field by field, so a quote in the first field is reported before an empty
    // second one. The texts were trimmed above, which makes a field of blanks count as empty.
    for (const RecordField &field : kind.fields) {
        const QString column = QLatin1String(field.column);
        if (field.requiredMessage && values.value(column).isEmpty())
            return RecordRefusal{QString::fromUtf8(field.requiredMessage), QStringLiteral("提示"), MsgIcon::Information,
                                 column};
        if (field.quoteMessage && values.value(column).contains(QLatin1Char('\'')))
            return RecordRefusal{QString::fromUtf8(field.quoteMessage), QStringLiteral("提示"), MsgIcon::Information,
                                 column};
    }
    return std::nullopt;
}

// Like addRecord, but without a number and without a hook, as these rows belong to no employee.
qint64 addStandaloneRecord(Database &db, const RecordKind &kind, const QHash<QString, QString> &values)
{
    const QString key = QLatin1String(kind.keyColumn);
    changelog::CommandScope command(recordCommand(kind, "新增"));
    Transaction transaction(db);
    const qint64 id = db.nextId(QLatin1String(kind.table), key);
    Record stored{{key, id}};
    stored += storedStandalone(kind, values);
    insertRow(db, QLatin1String(kind.table), key, stored);
    transaction.commit();
    return id;
}

void changeStandaloneAsShown(Database &db, const RecordKind &kind, qint64 id, const Record &read,
                             const QHash<QString, QString> &shown, const QHash<QString, QString> &entered)
{
    changelog::CommandScope command(recordCommand(kind, "修改"));
    saveChangedFields(db, QLatin1String(kind.table), QLatin1String(kind.keyColumn), id, read, storedStandalone(kind, shown),
                      storedStandalone(kind, entered));
}

void changeStandaloneRecord(Database &db, const RecordKind &kind, qint64 id, const QHash<QString, QString> &values)
{
    changelog::CommandScope command(recordCommand(kind, "修改"));
    updateRow(db, QLatin1String(kind.table), QLatin1String(kind.keyColumn), id, storedStandalone(kind, values));
}

} // namespace qh
