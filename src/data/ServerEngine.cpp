#include "ServerEngine.h"

#include "SqlDialect.h"

#include <libpq-fe.h>

#include <QRegularExpression>
#include <QElapsedTimer>
#include <QSet>
#include <QSysInfo>
#include <QUrl>

#include <algorithm>

#include <cstdlib>
#include <poll.h>
#include <utility>

namespace qh::server {

namespace {

// Type identifiers of the server's catalogue (pg_type), fixed since long ago.
constexpr Oid kBool = 16;
constexpr Oid kBytea = 17;
constexpr Oid kInt8 = 20;
constexpr Oid kInt2 = 21;
constexpr Oid kInt4 = 23;
constexpr Oid kOid = 26;
constexpr Oid kFloat4 = 700;
constexpr Oid kFloat8 = 701;
constexpr Oid kNumeric = 1700;

QString serverText(const char *text)
{
    return QString::fromUtf8(text ? text : "").trimmed();
}

// What the operator is told first, by the class of the server's error code.
const char *meaningOf(const QByteArray &state)
{
    if (state.startsWith("08"))
        return "与数据库服务器的连接中断，请检查网络后再试。";
    if (state.startsWith("28"))
        return "数据库服务器拒绝了登录：用户名或口令不对。";
    if (state == "42501")
        return "数据库服务器拒绝了这个操作：您没有这个权限。";
    if (state == "40001" || state == "40P01")
        return "另一位操作员同时修改了这些数据，这次没有保存，请重试。";
    if (state.startsWith("57P"))
        return "数据库服务器已关闭或正在重新启动，请稍后再试。";
    if (state.startsWith("53"))
        return "数据库服务器的磁盘空间或内存不足，修改无法保存。";
    if (state == "23505")
        return "数据库服务器上已有相同的记录，没有保存。";
    return nullptr;
}

} // namespace

namespace {
// Connections whose server went away, as their failures said (libpq does not
// always mark the connection bad before it is used again).
QSet<pg_conn *> &lostConnections()
{
    static QSet<pg_conn *> lost;
    return lost;
}
} // namespace

DbError serverError(pg_conn *connection, pg_result *result)
{
    QString text = serverText(result ? PQresultErrorMessage(result) : nullptr);
    if (text.isEmpty())
        text = serverText(PQerrorMessage(connection));
    const QByteArray state = result ? QByteArray(PQresultErrorField(result, PG_DIAG_SQLSTATE)) : QByteArray();
    const bool gone = PQstatus(connection) == CONNECTION_BAD || state.startsWith("08") || state.startsWith("57P") ||
                      (state.isEmpty() && text.contains(QLatin1String("server closed the connection")));
    if (gone)
        lostConnections().insert(connection);
    const char *meaning = meaningOf(state);
    if (!meaning && gone)
        meaning = "与数据库服务器的连接已断开，请检查网络或服务器。";
    if (!meaning)
        return DbError(QStringLiteral("数据库服务器报告错误（%1）").arg(text));
    return DbError(QString::fromUtf8(meaning) + QStringLiteral("（") + text + QStringLiteral("）"));
}

namespace {

// Bound values as libpq's arrays take them (they point into the values, which outlive the call).
struct LibpqValues {
    explicit LibpqValues(const std::vector<BoundValue> &bound)
    {
        for (const BoundValue &p : bound) {
            values.push_back(p.null ? nullptr : p.value.constData());
            lengths.push_back(int(p.value.size()));
            formats.push_back(p.bytes ? 1 : 0);
            types.push_back(p.bytes ? kBytea : 0); // 0: the server infers the type from where the value stands
        }
    }
    int count() const { return int(values.size()); }
    std::vector<const char *> values;
    std::vector<int> lengths;
    std::vector<int> formats;
    std::vector<Oid> types;
};

} // namespace

// ---------------------------------------------------------------- Connection

namespace {
QString &busyHolderSlot()
{
    static QString holder;
    return holder;
}
} // namespace

QString busyHolder()
{
    return busyHolderSlot();
}

void setBusyHolder(const QString &holder)
{
    busyHolderSlot() = holder;
}

QString Connection::Holder::describe() const
{
    const QString where = machine.isEmpty() ? QStringLiteral("未知机器") : machine;
    // The server shows another role's connection time to its owner and administrators only.
    QStringList about{where};
    if (!since.isEmpty())
        about << QStringLiteral("%1 起").arg(since);
    if (writingFor >= 0)
        about << QStringLiteral("已写入 %1 秒").arg(writingFor);
    return QStringLiteral("操作员“%1”（%2）").arg(role, about.join(QStringLiteral("，")));
}

std::unique_ptr<Connection> Connection::connect(const QString &uri, const QString &user, const QString &password,
                                                bool helper)
{
    // The URI is read as the database's name (expand_dbname); the operator and
    // password given after it win over what it says of them.
    const QByteArray info = uri.toUtf8();
    const QByteArray name = user.toUtf8();
    const QByteArray secret = password.toUtf8();
    std::vector<const char *> keywords{"dbname"};
    std::vector<const char *> values{info.constData()};
    if (!user.isEmpty()) {
        keywords.push_back("user");
        values.push_back(name.constData());
    }
    if (!password.isNull()) {
        keywords.push_back("password");
        values.push_back(secret.constData());
    }
    // Who is connected, as the server shows the others (a busy archive, a restore refused).
    // (Short enough for the server's 63 bytes with a write's start beside it: see markWriteStart.)
    const QByteArray application = kApplicationPrefix + QSysInfo::machineHostName().toUtf8().left(44);
    keywords.push_back("application_name");
    values.push_back(application.constData());
    keywords.push_back(nullptr);
    values.push_back(nullptr);
    pg_conn *conn = PQconnectdbParams(keywords.data(), values.data(), 1);
    if (!conn)
        throw DbError(QStringLiteral("无法连接数据库服务器（内存不足）。"));
    if (PQstatus(conn) != CONNECTION_OK) {
        const QString text = serverText(PQerrorMessage(conn));
        QString meaning;
        bool refused = false;
        if (PQconnectionNeedsPassword(conn)) {
            meaning = QStringLiteral("数据库服务器要求口令，请在登录窗口输入口令。");
            refused = true;
        } else if (text.contains(QLatin1String("authentication failed"), Qt::CaseInsensitive) ||
                   text.contains(QLatin1String("password"), Qt::CaseInsensitive)) {
            meaning = QStringLiteral("数据库服务器拒绝了登录：用户名或口令不对。");
            refused = true;
        } else if (text.contains(QLatin1String("role \""), Qt::CaseInsensitive) &&
                   text.contains(QLatin1String("does not exist"), Qt::CaseInsensitive)) {
            meaning = QStringLiteral("数据库服务器上没有这个用户。");
            refused = true;
        } else if (text.contains(QLatin1String("does not exist"), Qt::CaseInsensitive)) {
            meaning = QStringLiteral("数据库服务器上没有这个档案或这个用户。");
        } else {
            meaning = QStringLiteral("无法连接数据库服务器，请检查服务器地址和网络，或服务器是否已启动。");
        }
        PQfinish(conn);
        if (refused)
            throw RefusedLogin(meaning + QStringLiteral("（") + text + QStringLiteral("）"));
        throw DbError(meaning + QStringLiteral("（") + text + QStringLiteral("）"));
    }
    PQsetClientEncoding(conn, "UTF8");
    // The server's notices (a grant that changed nothing) are no message for
    // the operator, and a scheduled job must not print them.
    PQsetNoticeProcessor(conn, [](void *, const char *) {}, nullptr);
    std::unique_ptr<Connection> connection(new Connection(conn));
    connection->m_application = application;
    // Dates as the archive writes them, whatever the server's settings.
    connection->execScript(QStringLiteral("SET DateStyle = ISO; SET standard_conforming_strings = on"));
    // Every program holds the archive-in-use lock shared while connected (a
    // whole-archive command takes it alone); the server lets it go with the
    // connection however that ends.
    if (!helper && !connection->runNow("select pg_try_advisory_lock_shared($1::bigint)", {QByteArray::number(kInUseLock)}))
        throw DbError(QStringLiteral("服务器上的档案正在恢复、建立或升级，暂时不能使用，请稍候再试。"));
    return connection;
}

QList<Connection::Holder> Connection::holdersOf(qint64 lock, bool exceptThisConnection)
{
    settleQueued();
    const QByteArray key = QByteArray::number(lock);
    const char *values[] = {key.constData(), exceptThisConnection ? "1" : "0"};
    // An advisory lock on a number below 2^32 is listed with that number as its objid.
    pg_result *result = PQexecParams(
        m_conn,
        "select a.usename, a.application_name, to_char(a.backend_start, 'YYYY-MM-DD HH24:MI'), "
        "extract(epoch from clock_timestamp())::bigint "
        "from pg_locks l join pg_stat_activity a on a.pid = l.pid "
        "where l.locktype = 'advisory' and l.granted and l.classid = 0 and l.objid = $1::bigint "
        "and ($2::int = 0 or l.pid <> pg_backend_pid()) order by a.backend_start",
        2, nullptr, values, nullptr, nullptr, 0);
    QList<Holder> holders;
    if (PQresultStatus(result) == PGRES_TUPLES_OK) {
        for (int r = 0; r < PQntuples(result); ++r) {
            QString application = QString::fromUtf8(PQgetvalue(result, r, 1));
            if (application.startsWith(QLatin1String(kApplicationPrefix)))
                application = application.mid(int(qstrlen(kApplicationPrefix)));
            Holder holder{QString::fromUtf8(PQgetvalue(result, r, 0)), application, QString::fromUtf8(PQgetvalue(result, r, 2))};
            // A program that writes says since when, by the server's clock, after its machine's name.
            static const QRegularExpression writing(QStringLiteral("#(\\d{9,12})$"));
            if (const QRegularExpressionMatch m = writing.match(application); m.hasMatch()) {
                holder.machine = application.left(m.capturedStart());
                holder.writingFor = std::max<qint64>(0, QByteArray(PQgetvalue(result, r, 3)).toLongLong() - m.captured(1).toLongLong());
            }
            holders.append(holder);
        }
    }
    PQclear(result);
    return holders;
}

bool Connection::runNow(const char *sql, std::initializer_list<QByteArray> values)
{
    std::vector<const char *> texts;
    for (const QByteArray &value : values)
        texts.push_back(value.constData());
    pg_result *result = PQexecParams(m_conn, sql, int(texts.size()), nullptr, texts.data(), nullptr, nullptr, 0);
    const ExecStatusType status = PQresultStatus(result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        const DbError error = serverError(m_conn, result);
        PQclear(result);
        throw error;
    }
    const bool yes = status == PGRES_TUPLES_OK && PQntuples(result) == 1 && PQgetvalue(result, 0, 0)[0] == 't';
    PQclear(result);
    return yes;
}

bool Connection::tryAloneInArchive()
{
    settleQueued();
    return runNow("select pg_try_advisory_lock($1::bigint)", {QByteArray::number(kInUseLock)});
}

void Connection::leaveAloneInArchive()
{
    settleQueued();
    runNow("select pg_advisory_unlock($1::bigint)", {QByteArray::number(kInUseLock)});
}

// While it holds the write lock the program's name carries the server's time
// its write began ("qinghe@hr-pc2#1798000000"): others who wait see for how
// long. SET LOCAL: the name is as before once the transaction ends.
constexpr const char kMarkWriteStart[] =
    "select set_config('application_name', $1 || '#' || extract(epoch from now())::bigint, true)";

void Connection::queueWriteLock()
{
    // The server waits a moment for the lock itself; a longer wait is this
    // program's, under its busy rule (waitForWriteLockAndResend).
    enterPipeline();
    const auto send = [this](const char *sql, Answer::Kind kind, const QByteArray &value = {}) {
        const char *values[] = {value.constData()};
        if (!PQsendQueryParams(m_conn, sql, value.isNull() ? 0 : 1, nullptr, values, nullptr, nullptr, 0))
            throw serverError(m_conn, nullptr);
        Answer answer;
        answer.kind = kind;
        m_answers.push_back(std::move(answer));
    };
    // set_config(…, true) is SET LOCAL with a bound value.
    send("select set_config('lock_timeout', $1, true)", Answer::LockSetting, QByteArray::number(kServerLockWaitMs) + "ms");
    send("select pg_advisory_xact_lock($1::bigint)", Answer::WriteLock, QByteArray::number(kWriteLock));
    send("SET LOCAL lock_timeout TO DEFAULT", Answer::LockSetting);
    send(kMarkWriteStart, Answer::LockSetting, m_application);
    // Known before the commit is sent: should its answer be lost with the
    // connection, the server can still say whether it committed.
    m_writeXact.clear();
    send("select pg_current_xact_id()::text", Answer::TransactionId);
}

void Connection::waitForWriteLockAndResend()
{
    runNow("ROLLBACK");
    runNow("BEGIN");
    m_writeXact.clear();
    QElapsedTimer waited;
    waited.start();
    QString holder;
    QElapsedTimer asked;
    while (!runNow("select pg_try_advisory_xact_lock($1::bigint)", {QByteArray::number(kWriteLock)})) {
        // Who writes, and for how long, asked again each second.
        if (holder.isEmpty() || asked.hasExpired(1000)) {
            asked.start();
            const QList<Holder> holders = holdersOf(kWriteLock, true);
            holder = holders.isEmpty() ? QStringLiteral("另一个程序") : holders.first().describe();
            setBusyHolder(holder);
        }
        if (m_busyRule && !m_busyRule(kServerLockWaitMs + waited.elapsed())) {
            setBusyHolder({});
            runNow("ROLLBACK");
            m_resend.clear();
            throw DbError(QStringLiteral("数据库正被其他程序使用，请稍后再试。（%1正在写入档案）").arg(holder));
        }
        ::poll(nullptr, 0, 20);
    }
    setBusyHolder({});
    runNow(kMarkWriteStart, {m_application});
    {
        pg_result *id = PQexec(m_conn, "select pg_current_xact_id()::text");
        if (PQresultStatus(id) == PGRES_TUPLES_OK && PQntuples(id) == 1)
            m_writeXact = PQgetvalue(id, 0, 0);
        PQclear(id);
    }
    // Nothing queued after the lock ran: it goes again, in the same order.
    for (const Answer &answer : std::exchange(m_resend, {})) {
        enterPipeline();
        const LibpqValues values(answer.values);
        if (!PQsendQueryParams(m_conn, answer.sql.constData(), values.count(), values.types.data(), values.values.data(),
                               values.lengths.data(), values.formats.data(), 0))
            throw serverError(m_conn, nullptr);
        m_answers.push_back(answer);
    }
}

Connection::~Connection()
{
    try {
        settleQueued();
    } catch (const DbError &) {
        // Closing: a transaction left open is rolled back by the server anyway.
    }
    lostConnections().remove(m_conn);
    PQfinish(m_conn);
}

QString Connection::passwordVerifier(const QString &role, const QString &password)
{
    settleQueued();
    const QByteArray secret = password.toUtf8();
    const QByteArray user = role.toUtf8();
    char *made = PQencryptPasswordConn(m_conn, secret.constData(), user.constData(), "scram-sha-256");
    if (!made)
        throw serverError(m_conn, nullptr);
    const QString verifier = QString::fromLatin1(made);
    PQfreemem(made);
    // A verifier is base64 and separators only: nothing in it can end the quoted text.
    static const QRegularExpression safe(QStringLiteral("^[A-Za-z0-9+/=$:-]+$"));
    if (!safe.match(verifier).hasMatch())
        throw DbError(QStringLiteral("无法为口令生成服务器的校验值。"));
    return verifier;
}

int Connection::backendPid() const
{
    return PQbackendPID(m_conn);
}

bool Connection::lost() const
{
    return PQstatus(m_conn) == CONNECTION_BAD || lostConnections().contains(m_conn);
}

bool Connection::inTransaction() const
{
    const PGTransactionStatusType status = PQtransactionStatus(m_conn);
    return status == PQTRANS_INTRANS || status == PQTRANS_INERROR || status == PQTRANS_ACTIVE;
}

void Connection::execScript(const QString &script)
{
    settleQueued();
    const QByteArray utf8 = script.toUtf8();
    pg_result *result = PQexec(m_conn, utf8.constData());
    const ExecStatusType status = PQresultStatus(result);
    const bool failed = status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK;
    const std::optional<DbError> error = failed ? std::optional(serverError(m_conn, result)) : std::nullopt;
    PQclear(result);
    // A script may define tables: statements prepared before are made anew.
    forgetPrepared();
    if (error)
        throw *error;
}

namespace {

// A value as COPY's text format writes it: \N for none, backslash escapes for
// the separators, bytea as its hex form.
void appendCopyValue(QByteArray &line, const QVariant &value)
{
    if (!value.isValid() || value.isNull()) {
        line += "\\N";
        return;
    }
    QByteArray text;
    switch (value.typeId()) {
    case QMetaType::Bool:
        text = value.toBool() ? "1" : "0";
        break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        text = QByteArray::number(value.toLongLong());
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        text = QByteArray::number(value.toDouble(), 'g', 17);
        break;
    case QMetaType::QByteArray:
        text = "\\x" + value.toByteArray().toHex();
        break;
    default:
        text = value.toString().toUtf8();
    }
    for (const char c : std::as_const(text)) {
        switch (c) {
        case '\\':
            line += "\\\\";
            break;
        case '\t':
            line += "\\t";
            break;
        case '\n':
            line += "\\n";
            break;
        case '\r':
            line += "\\r";
            break;
        default:
            line += c;
        }
    }
}

} // namespace

qint64 Connection::copyIn(const QString &table, const QStringList &columns, const std::function<bool(QVariantList &)> &nextRow)
{
    settleQueued();
    QStringList names;
    for (const QString &column : columns)
        names << QLatin1Char('"') + column.toLower() + QLatin1Char('"');
    const QByteArray sql = QStringLiteral("COPY \"%1\" (%2) FROM STDIN").arg(table.toLower(), names.join(QLatin1Char(','))).toUtf8();
    pg_result *started = PQexec(m_conn, sql.constData());
    if (PQresultStatus(started) != PGRES_COPY_IN) {
        const DbError error = serverError(m_conn, started);
        PQclear(started);
        throw error;
    }
    PQclear(started);
    QVariantList values;
    QByteArray buffer;
    qint64 rows = 0;
    const auto flush = [&] {
        if (!buffer.isEmpty() && PQputCopyData(m_conn, buffer.constData(), int(buffer.size())) != 1)
            throw serverError(m_conn, nullptr);
        buffer.clear();
    };
    try {
        while (true) {
            values.clear();
            if (!nextRow(values))
                break;
            for (qsizetype c = 0; c < values.size(); ++c) {
                if (c > 0)
                    buffer += '\t';
                appendCopyValue(buffer, values[c]);
            }
            buffer += '\n';
            ++rows;
            // Small pieces: the server takes in one while the next is made
            // (a large one leaves it idle while made, then this side waits).
            if (buffer.size() > 16 * 1024)
                flush();
        }
        flush();
    } catch (...) {
        PQputCopyEnd(m_conn, "the program stopped sending rows");
        while (pg_result *rest = PQgetResult(m_conn))
            PQclear(rest);
        throw;
    }
    if (PQputCopyEnd(m_conn, nullptr) != 1)
        throw serverError(m_conn, nullptr);
    DbError failure(QString{});
    bool failed = false;
    while (pg_result *result = PQgetResult(m_conn)) {
        if (PQresultStatus(result) != PGRES_COMMAND_OK) {
            failure = serverError(m_conn, result);
            failed = true;
        }
        PQclear(result);
    }
    if (failed)
        throw failure;
    m_changes = int(rows);
    return rows;
}

QString Connection::user() const
{
    return QString::fromUtf8(PQuser(m_conn));
}

QString Connection::displayName() const
{
    const QString host = QString::fromUtf8(PQhost(m_conn));
    return QStringLiteral("%1/%2").arg(host.startsWith(QLatin1Char('/')) ? QStringLiteral("localhost") : host,
                                       QString::fromUtf8(PQdb(m_conn)));
}

void Connection::beforeSending(Statement *next)
{
    if (m_streaming && m_streaming != next) {
        Statement *streaming = m_streaming;
        m_streaming = nullptr;
        streaming->keepTheRest();
    }
    m_streaming = next;
}

void Connection::finished(Statement *statement, int changes)
{
    if (m_streaming == statement)
        m_streaming = nullptr;
    m_changes = changes;
    if (m_syncPending) {
        // The statement that closed a pipeline has all its answers: the
        // pipeline's end follows them.
        m_syncPending = false;
        endPipeline();
    }
}

const Connection::Translated &Connection::translated(const QString &statement)
{
    const auto found = m_translations.constFind(statement);
    if (found != m_translations.cend())
        return found.value();
    if (m_translations.size() > 2000)
        m_translations.clear();
    Translated made{sql::serverStatement(statement).toUtf8(), 0};
    static const QRegularExpression mark(QStringLiteral("\\$(\\d+)"));
    for (auto m = mark.globalMatch(QString::fromUtf8(made.sql)); m.hasNext();)
        made.marks = std::max(made.marks, m.next().captured(1).toInt());
    return m_translations.insert(statement, made).value();
}

void Connection::enterPipeline()
{
    if (m_pipeline)
        return;
    if (!PQenterPipelineMode(m_conn))
        throw serverError(m_conn, nullptr);
    m_pipeline = true;
}

void Connection::expectAnswer(const QByteArray &sql, const std::vector<BoundValue> &values)
{
    Answer answer;
    answer.sql = sql;
    answer.values = values;
    m_answers.push_back(std::move(answer));
}

void Connection::expectPreparation(const QByteArray &preparedKey)
{
    Answer answer;
    answer.kind = Answer::Preparation;
    answer.preparedKey = preparedKey;
    m_answers.push_back(std::move(answer));
}

QByteArray Connection::preparedFor(const QByteArray &sql, const std::vector<unsigned int> &types)
{
    QByteArray key = sql;
    key += '\0';
    for (const unsigned int type : types)
        key += type == 0 ? 't' : 'b';
    const auto found = m_prepared.constFind(key);
    if (found != m_prepared.cend())
        return found.value();
    // A statement run once (a search typed once) is not kept on the server;
    // one run again is, up to a bound.
    if (m_sightings.size() > 4000)
        m_sightings.clear();
    if (++m_sightings[key] < 2 || m_prepared.size() >= 1000)
        return {};
    const QByteArray name = "qh_" + QByteArray::number(m_prepared.size() + 1) + '_' + QByteArray::number(++m_preparedSerial);
    // Prepared in the pipeline, before the statement that uses it: no round trip of its own.
    enterPipeline();
    if (!PQsendPrepare(m_conn, name.constData(), sql.constData(), int(types.size()), types.data()))
        throw serverError(m_conn, nullptr);
    expectPreparation(key);
    m_prepared.insert(key, name);
    return name;
}

void Connection::forgetPrepared()
{
    if (m_prepared.isEmpty())
        return;
    settleQueued();
    m_prepared.clear();
    m_sightings.clear();
    // The tables changed: plans made for the old ones must not be used.
    PQclear(PQexec(m_conn, "DEALLOCATE ALL"));
}

std::optional<DbError> Connection::readQueuedAnswers()
{
    std::optional<DbError> failure;
    for (; !m_answers.empty(); m_answers.pop_front()) {
        Answer &answer = m_answers.front();
        bool answered = true;
        // Each statement's answers end with a null result.
        while (pg_result *result = PQgetResult(m_conn)) {
            const ExecStatusType status = PQresultStatus(result);
            // libpq keeps single-row mode set after a statement read row by row
            // until the next statement starts: a queued one may answer in rows.
            const bool rows = status == PGRES_TUPLES_OK || status == PGRES_SINGLE_TUPLE;
            const bool ok = status == PGRES_COMMAND_OK || rows;
            answered = answered && ok;
            const QByteArray state(PQresultErrorField(result, PG_DIAG_SQLSTATE));
            if (answer.kind == Answer::TransactionId && rows && PQntuples(result) == 1)
                m_writeXact = PQgetvalue(result, 0, 0);
            if (answer.kind == Answer::WriteLock && !ok && state == "55P03") {
                m_writeLockBusy = true; // not a failure: waited for once the pipeline has ended
            } else if (!failure && !ok && status != PGRES_PIPELINE_ABORTED) {
                // After a failure the server skips the rest: those say "aborted", not why.
                failure = serverError(m_conn, result);
            }
            PQclear(result);
        }
        if (!answered && answer.kind == Answer::Preparation)
            m_prepared.remove(answer.preparedKey); // not made: made again next time
        if (m_writeLockBusy && answer.kind == Answer::Statement)
            m_resend.push_back(std::move(answer)); // (its transaction id is asked again after the wait)
    }
    if (failure) {
        m_writeLockBusy = false;
        m_resend.clear();
    }
    return failure;
}

void Connection::endPipeline()
{
    // The sync's own answer, then the connection leaves pipeline mode.
    while (pg_result *result = PQgetResult(m_conn)) {
        const bool sync = PQresultStatus(result) == PGRES_PIPELINE_SYNC;
        PQclear(result);
        if (sync)
            break;
    }
    PQexitPipelineMode(m_conn);
    m_pipeline = false;
}

bool Connection::sentAfterQueued(bool singleRows)
{
    if (!m_pipeline)
        return false;
    if (!PQpipelineSync(m_conn))
        throw serverError(m_conn, nullptr);
    const std::optional<DbError> failure = readQueuedAnswers();
    if (failure || m_writeLockBusy) {
        // The statement just sent did not run: its answer says so, then the sync.
        while (pg_result *skipped = PQgetResult(m_conn))
            PQclear(skipped);
        endPipeline();
        if (failure)
            throw *failure;
        m_writeLockBusy = false;
        waitForWriteLockAndResend();
        return true;
    }
    if (singleRows)
        PQsetSingleRowMode(m_conn);
    m_syncPending = true;
    return false;
}

void Connection::settleQueued()
{
    beforeSending(nullptr);
    while (m_pipeline) {
        if (!PQpipelineSync(m_conn))
            throw serverError(m_conn, nullptr);
        const std::optional<DbError> failure = readQueuedAnswers();
        endPipeline();
        if (failure)
            throw *failure;
        if (!std::exchange(m_writeLockBusy, false))
            break;
        waitForWriteLockAndResend(); // and what it sent again is settled in turn
    }
}

// ---------------------------------------------------------------- Notifications

Notifications::Notifications(std::unique_ptr<Connection> connection, const QString &channel,
                             std::function<void(int, const QByteArray &)> heard)
    : m_connection(std::move(connection)), m_heard(std::move(heard))
{
    m_connection->execScript(QStringLiteral("LISTEN %1").arg(channel));
    m_notifier = new QSocketNotifier(PQsocket(m_connection->handle()), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &Notifications::readSocket);
}

Notifications::~Notifications() = default;

void Notifications::readSocket()
{
    pg_conn *conn = m_connection->handle();
    if (!PQconsumeInput(conn)) {
        // The server went away: nothing more will be heard on this connection.
        m_notifier->setEnabled(false);
        return;
    }
    while (PGnotify *note = PQnotifies(conn)) {
        const int sender = note->be_pid;
        const QByteArray payload(note->extra);
        PQfreemem(note);
        m_heard(sender, payload);
    }
}

// ---------------------------------------------------------------- Statement

Statement::Statement(Connection &connection, const QString &sql) : m_connection(connection)
{
    const Connection::Translated &translated = connection.translated(sql);
    m_sql = translated.sql;
    m_marks = translated.marks;
}

Statement::~Statement()
{
    drop();
}

void Statement::drop()
{
    // A statement let go halfway: its rows are read off the connection and forgotten.
    if (m_sent && !m_done) {
        while (pg_result *rest = PQgetResult(m_connection.handle()))
            PQclear(rest);
        m_connection.finished(this, 0);
    }
    PQclear(m_row);
    m_row = nullptr;
    PQclear(m_shape);
    m_shape = nullptr;
    for (pg_result *kept : m_kept)
        PQclear(kept);
    m_kept.clear();
    m_unescaped.clear();
    m_types.clear();
    m_keptFailure.clear();
    m_sent = false;
    m_done = false;
    m_peeked = false;
}

void Statement::bindNull(int index)
{
    if (index < 1)
        throw DbError(QStringLiteral("参数序号从 1 开始"));
    if (m_parameters.size() < size_t(index))
        m_parameters.resize(size_t(index));
    m_parameters[size_t(index - 1)] = {};
}

void Statement::bindText(int index, QByteArrayView utf8)
{
    bindNull(index);
    m_parameters[size_t(index - 1)] = {utf8.toByteArray(), false, false};
    // An empty text is '' and never NULL.
    if (m_parameters[size_t(index - 1)].value.isNull())
        m_parameters[size_t(index - 1)].value = QByteArray("");
}

void Statement::bindBytes(int index, const QByteArray &bytes)
{
    bindNull(index);
    m_parameters[size_t(index - 1)] = {bytes.isNull() ? QByteArray("") : bytes, false, true};
}

bool Statement::sendQuery()
{
    const LibpqValues values(m_parameters);
    const QByteArray prepared = m_connection.preparedFor(m_sql, values.types);
    if (!prepared.isEmpty())
        return PQsendQueryPrepared(m_connection.handle(), prepared.constData(), values.count(), values.values.data(),
                                   values.lengths.data(), values.formats.data(), 0) == 1;
    return PQsendQueryParams(m_connection.handle(), m_sql.constData(), values.count(), values.types.data(),
                             values.values.data(), values.lengths.data(), values.formats.data(), 0) == 1;
}

void Statement::send()
{
    m_connection.beforeSending(this);
    pg_conn *conn = m_connection.handle();
    // Sent again when what was queued before it had to wait for the write lock.
    for (bool again = true; again;) {
        if (!sendQuery()) {
            m_connection.finished(this, 0);
            throw serverError(conn, nullptr);
        }
        if (!m_connection.hasQueued()) {
            PQsetSingleRowMode(conn);
            break;
        }
        try {
            again = m_connection.sentAfterQueued(true);
        } catch (...) {
            m_connection.finished(this, 0);
            throw;
        }
    }
    m_sent = true;
}

void Statement::queue()
{
    m_connection.beforeSending(nullptr);
    m_connection.enterPipeline();
    if (!sendQuery())
        throw serverError(m_connection.handle(), nullptr);
    m_connection.expectAnswer(m_sql, m_parameters);
}

bool Statement::fetch()
{
    PQclear(m_row);
    m_row = nullptr;
    m_unescaped.clear();
    if (!m_kept.empty()) {
        m_row = m_kept.front();
        m_kept.pop_front();
        if (PQresultStatus(m_row) == PGRES_SINGLE_TUPLE)
            return true;
        PQclear(m_row);
        m_row = nullptr;
        m_done = true;
        return false;
    }
    if (!m_keptFailure.isEmpty())
        throw DbError(std::exchange(m_keptFailure, QString()));
    if (m_done)
        return false;
    pg_conn *conn = m_connection.handle();
    pg_result *result = PQgetResult(conn);
    const ExecStatusType status = PQresultStatus(result);
    if (status == PGRES_SINGLE_TUPLE) {
        m_row = result;
        if (!m_shape)
            m_shape = PQcopyResult(result, PG_COPYRES_ATTRS);
        return true;
    }
    // The end: the statement's last result, then nothing.
    DbError failure(QString{});
    const bool failed = status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK;
    if (failed)
        failure = serverError(conn, result);
    const QByteArray written = result ? QByteArray(PQcmdTuples(result)) : QByteArray();
    if (!m_shape && result && !failed)
        m_shape = PQcopyResult(result, PG_COPYRES_ATTRS);
    PQclear(result);
    while (pg_result *rest = PQgetResult(conn))
        PQclear(rest);
    m_done = true;
    m_connection.finished(this, written.isEmpty() ? 0 : written.toInt());
    if (failed)
        throw failure;
    return false;
}

void Statement::keepTheRest()
{
    if (!m_sent || m_done)
        return;
    pg_conn *conn = m_connection.handle();
    while (pg_result *result = PQgetResult(conn)) {
        const ExecStatusType status = PQresultStatus(result);
        if (status == PGRES_SINGLE_TUPLE) {
            m_kept.push_back(result);
            continue;
        }
        if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
            // The failure shows when the rows kept run out.
            m_keptFailure = serverError(conn, result).message();
            PQclear(result);
            while (pg_result *rest = PQgetResult(conn))
                PQclear(rest);
            break;
        }
        m_kept.push_back(result);
    }
    m_done = true;
    m_connection.finished(this, 0);
}

bool Statement::step()
{
    if (!m_sent)
        send();
    if (m_peeked) {
        m_peeked = false;
        return m_row != nullptr;
    }
    return fetch();
}

void Statement::reset()
{
    drop();
    m_parameters.clear();
}

void Statement::describe()
{
    // Asked for its columns before its values are bound (a probe of a table's
    // columns): the server describes the statement without running it.
    m_connection.settleQueued();
    pg_conn *conn = m_connection.handle();
    pg_result *prepared = PQprepare(conn, "", m_sql.constData(), 0, nullptr);
    if (PQresultStatus(prepared) != PGRES_COMMAND_OK) {
        const DbError error = serverError(conn, prepared);
        PQclear(prepared);
        throw error;
    }
    PQclear(prepared);
    pg_result *described = PQdescribePrepared(conn, "");
    if (PQresultStatus(described) != PGRES_COMMAND_OK) {
        const DbError error = serverError(conn, described);
        PQclear(described);
        throw error;
    }
    m_shape = described;
}

int Statement::columnCount()
{
    if (!m_shape && !m_sent && int(m_parameters.size()) < m_marks)
        describe();
    // The columns are known once the server answered: the first row is read ahead.
    if (!m_shape) {
        if (!m_sent)
            send();
        if (!m_peeked && !m_row && !m_done) {
            fetch();
            m_peeked = true;
        }
    }
    return m_shape ? PQnfields(m_shape) : 0;
}

QString Statement::columnName(int column)
{
    return column < columnCount() ? QString::fromUtf8(PQfname(m_shape, column)) : QString();
}

QString Statement::declaredType(int column)
{
    if (column >= columnCount())
        return {};
    switch (PQftype(m_shape, column)) {
    case kBool:
    case kInt2:
    case kInt4:
    case kInt8:
    case kOid:
        return QStringLiteral("INTEGER");
    case kFloat4:
    case kFloat8:
        return QStringLiteral("REAL");
    case kNumeric:
        return QStringLiteral("NUMERIC");
    case kBytea:
        return QStringLiteral("BLOB");
    default:
        return QStringLiteral("TEXT");
    }
}

RowBuffer::CellType Statement::cellType(int column) const
{
    if (!m_row || PQgetisnull(m_row, 0, column))
        return RowBuffer::Null;
    // Every row of a statement has the same column types: looked up once.
    if (m_types.empty()) {
        const int count = PQnfields(m_row);
        m_types.reserve(size_t(count));
        for (int c = 0; c < count; ++c)
            m_types.push_back(typeOfColumn(PQftype(m_row, c)));
    }
    return m_types[size_t(column)];
}

RowBuffer::CellType Statement::typeOfColumn(unsigned int type)
{
    switch (type) {
    case kBool:
    case kInt2:
    case kInt4:
    case kInt8:
    case kOid:
        return RowBuffer::Integer;
    case kFloat4:
    case kFloat8:
    case kNumeric:
        return RowBuffer::Real;
    case kBytea:
        return RowBuffer::Blob;
    default:
        return RowBuffer::Text;
    }
}

qint64 Statement::integer(int column) const
{
    if (!m_row || PQgetisnull(m_row, 0, column))
        return 0;
    const char *text = PQgetvalue(m_row, 0, column);
    if (PQftype(m_row, column) == kBool)
        return text[0] == 't' ? 1 : 0;
    if (cellType(column) == RowBuffer::Real)
        return qint64(std::strtod(text, nullptr));
    return std::strtoll(text, nullptr, 10);
}

QByteArrayView Statement::textBytes(int column) const
{
    if (!m_row || PQgetisnull(m_row, 0, column))
        return QByteArrayView("", 0);
    if (cellType(column) == RowBuffer::Blob) {
        size_t length = 0;
        unsigned char *raw = PQunescapeBytea(reinterpret_cast<const unsigned char *>(PQgetvalue(m_row, 0, column)), &length);
        if (m_unescaped.size() <= size_t(column))
            m_unescaped.resize(size_t(column) + 1);
        m_unescaped[size_t(column)] = QByteArray(reinterpret_cast<const char *>(raw), qsizetype(length));
        PQfreemem(raw);
        return m_unescaped[size_t(column)];
    }
    return QByteArrayView(PQgetvalue(m_row, 0, column), PQgetlength(m_row, 0, column));
}

QVariant Statement::column(int column) const
{
    switch (cellType(column)) {
    case RowBuffer::Null:
        return {};
    case RowBuffer::Integer:
        return QVariant(integer(column));
    case RowBuffer::Real:
        return QVariant(std::strtod(PQgetvalue(m_row, 0, column), nullptr));
    case RowBuffer::Blob:
        return QVariant(textBytes(column).toByteArray());
    default:
        return QVariant(QString::fromUtf8(textBytes(column)));
    }
}

PackedRow Statement::packRow(RowArena &arena) const
{
    const int count = m_row ? PQnfields(m_row) : 0;
    std::vector<PackedCell> &cells = m_packing;
    cells.clear();
    for (int c = 0; c < count; ++c) {
        switch (cellType(c)) {
        case RowBuffer::Null:
            cells.push_back(PackedCell::null());
            break;
        case RowBuffer::Integer:
            cells.push_back(PackedCell::number(integer(c)));
            break;
        case RowBuffer::Real:
            cells.push_back(PackedCell::realNumber(std::strtod(PQgetvalue(m_row, 0, c), nullptr)));
            break;
        default: {
            const QByteArrayView bytes = textBytes(c);
            cells.push_back(PackedCell::bytes(cellType(c), bytes.data(), bytes.size()));
        }
        }
    }
    return arena.encodeCells(cells);
}

} // namespace qh::server
