/*
 * Runs the subcommands of the command-line program. runCli finds the first argument in a table of
 * Subcommand entries, parses the rest against that entry's options and settles which permission is
 * needed; for a command that needs one it then opens the archive with the operator's password and
 * hands the open DM_Data to the entry's function. Results go to context.out and complaints to
 * context.err, and the returned number is the exit status. The permission callbacks also vet
 * arguments, so several functions rely on being reached through runCli. The busy wait is
 * registered before the archive opens, and the change log gets its operator once the login has
 * succeeded.
 */
#include "CliCommands.h"

#include "history/HistoryRules.h"
#include "data/SqlDialect.h"
#include "data/ChangeLog.h"
#include "admin/OperatorRules.h"
#include "admin/PasswordHash.h"
#include "admin/PermissionCatalog.h"
#include "personnel/PersonnelColumns.h"
#include "personnel/ExcelImport.h"
#include "data/AppPaths.h"
#include "personnel/PersonnelList.h"
#include "personnel/RecordCard.h"
#include "personnel/PersonEntryRules.h"
#include "workbooks/WorkbookWriter.h"
#include "maintenance/Maintenance.h"
#include "stats/Statistics.h"
#include "report/ReportEngine.h"
#include "tools/ascidnum.h"
#include "app/StartupReminders.h"
#include "data/BaseSettings.h"
#include "data/Values.h"
#include "data/DM_Data.h"
#include "data/DatabaseKey.h"
#include "data/ItemCaptions.h"
#include "data/OutputFile.h"
#include "maintenance/ArchiveCheck.h"
#include "maintenance/ServerArchive.h"
#include "data/SchemaUpgrade.h"
#include "maintenance/LeftoverCopies.h"
#include "maintenance/ExitBackup.h"
#include "changes/ChangeRules.h"
#include "records/PrintedLists.h"
#include "personnel/UpdateImport.h"
#include "data/ChainAnchors.h"
#include "records/RecordImport.h"
#include "records/RecordKinds.h"
#include "tools/LssCalendarRules.h"
#include "tools/CalendarFestivals.h"
#include "tools/TransDate.h"

#include <QDate>
#include <QDir>
#include <new>
#include <QFileInfo>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <csignal>
#include <termios.h>
#include <unistd.h>

namespace qh::cli {

namespace {

constexpr int kDefaultWaitSeconds = 600;
// Seven days, 604800 seconds. runCli refuses a longer --wait and quotes this number in its
// message.
constexpr int kMaxWaitSeconds = 7 * 24 * 3600;
// A command whose items each need their own permission (the reminders): the
// login checks only the password, the command the rest.
constexpr const char *kEachItemItsOwn = "*";

// Options of the form --name VALUE (repeatable) and the remaining positional arguments.
struct Arguments {
    // QMultiMap::value returns the value inserted last, so of a repeated single option the last
    // one counts, while --where reads all of its values with values(). A flag is stored with the
    // value "1" and is tested with contains.
    QMultiMap<QString, QString> options;
    QStringList positional;
    bool help = false;
    QString usage; // the subcommand's usage line

    // An option that was not given and one given as --name= both come back empty, so callers
    // testing isEmpty treat the two alike.
    QString option(const QString &name) const { return options.value(name); }
};

// Sorts the arguments into options and positional ones; options may stand before, between or after
// the positional ones. On a bad option it fills `error` and returns what it has collected so far,
// so the caller must look at `error` before using the result. runCli does that before it looks at
// `help`, which means that a wrong option wins over --help.
Arguments parse(const QStringList &args, const QStringList &valued, const QStringList &flags, QString &error)
{
    Arguments parsed;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            parsed.help = true;
        } else if (a.startsWith(QLatin1String("--"))) {
            // --name value, or --name=value.
            const qsizetype equals = a.indexOf(QLatin1Char('='));
            // Only the first equals sign splits. In --db=a=b it stands at index 4, so the name is
            // the 2 characters from index 2, "db", and the value is everything from index 5,
            // "a=b".
            const QString name = equals < 0 ? a.mid(2) : a.mid(2, equals - 2);
            if (flags.contains(name)) {
                if (equals >= 0) {
                    error = QStringLiteral("选项 --%1 不带值").arg(name);
                    return parsed;
                }
                parsed.options.insert(name, QStringLiteral("1"));
                continue;
            }
            if (!valued.contains(name)) {
                error = QStringLiteral("未知的选项：%1").arg(equals < 0 ? a : a.left(equals));
                return parsed;
            }
            if (equals >= 0) {
                parsed.options.insert(name, a.mid(equals + 1));
                continue;
            }
            // The next argument is taken as the value whatever it looks like, even with leading
            // dashes; a value beginning with dashes can therefore be given either way. The ++i
            // below keeps it from being read again as an argument of its own.
            if (i + 1 >= args.size()) {
                error = QStringLiteral("选项 %1 需要一个值").arg(a);
                return parsed;
            }
            parsed.options.insert(name, args[++i]);
        } else {
            // A lone "-" ends up here because it does not begin with two dashes; the export relies
            // on that to recognise standard output as its target.
            parsed.positional << a;
        }
    }
    return parsed;
}

// One row of the command table. With a null `permission` runCli skips the login and calls `run`
// with a null DM_Data; otherwise `run` gets an open archive. Where `permissionFor` is set, its
// answer replaces `permission`, but `permission` must still be non-null, since it alone decides
// whether there is a login at all.
struct Subcommand {
    QString usage;
    QStringList options;
    const char *permission; // nullptr: no operator needed
    std::function<int(const Arguments &, CliContext &, DM_Data *)> run;
    QStringList flags = {};  // options without a value
    // The permission when it depends on the arguments; nullptr for a usage error.
    std::function<const char *(const Arguments &)> permissionFor = {};
};

// A subcommand given the wrong arguments: its usage line, and the usage error's status.
int usageError(const Arguments &args, CliContext &context)
{
    *context.err << "用法：qinghe-cli " << args.usage << "\n";
    return 2;
}

// The terminal as it was before a password prompt turned its echo off.
termios g_terminalBeforePrompt{};
// Says whether g_terminalBeforePrompt holds settings that must be put back. restoreTerminalNow
// reads it and can be called while the prompt is still waiting, hence the type that C++ lets a
// signal handler read.
volatile std::sig_atomic_t g_echoTakenAway = 0;

// One line of standard input, at most kMaxPasswordLength characters: a longer
// line is no password and is not read further into memory.
std::optional<QString> readPassword(CliContext &context)
{
    // One character more than the limit is read, so that a line of exactly kMaxPasswordLength
    // characters can be told from a longer one: only the longer one comes back with limit + 1
    // characters.
    auto readCapped = [&context] { return context.in->readLine(kMaxPasswordLength + 1); };
    QString line;
    if (context.interactive) {
        *context.err << "密码：" << Qt::flush;
        termios saved{};
        // tcgetattr fails when standard input is not a terminal. The line is then read without
        // touching any settings, and there is nothing to put back.
        const bool terminal = tcgetattr(STDIN_FILENO, &saved) == 0;
        if (terminal) {
            termios quiet = saved;
            // Only the echo goes off. Line editing and the interrupt key keep working, so the
            // operator can correct a typing error or break off at the prompt.
            quiet.c_lflag &= ~tcflag_t(ECHO);
            // The order matters: first the copy, then the mark, then the terminal. An interruption
            // between these steps finds either the echo still on or a mark with a filled copy
            // behind it. After the read the order is reversed, so the mark goes only once the echo
            // is back.
            g_terminalBeforePrompt = saved;
            g_echoTakenAway = 1;
            tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
        }
        line = readCapped();
        if (terminal) {
            tcsetattr(STDIN_FILENO, TCSANOW, &saved);
            g_echoTakenAway = 0;
        }
        *context.err << "\n";
    } else {
        line = readCapped();
    }
    // A line that is too long is refused as a whole instead of being compared in its cut form. An
    // empty line, or the end of the input, is passed on as an empty password and left to the
    // check.
    if (line.size() > kMaxPasswordLength)
        return std::nullopt;
    return line;
}

// Opens the archive and checks the operator's password and the command's permission.
std::unique_ptr<DM_Data> openAsOperator(const Arguments &args, const char *permission, CliContext &context,
                                        int &status)
{
    // Failure is the starting value, so a plain return of nullptr ends the program with 1. A
    // missing --operator raises it to 2, and it becomes 0 only just before an opened archive is
    // returned.
    status = 1;
    const QString name = args.option(QStringLiteral("operator"));
    // With --server given, --db plays no part in opening: the file branch below is reached only
    // when the address is empty.
    if (const QString uri = args.option(QStringLiteral("server")); !uri.isEmpty()) {
        // On a server the operator is its login role, and the server checks the password.
        if (name.isEmpty()) {
            *context.err << "请用 --operator 指定操作员。\n用法：qinghe-cli " << args.usage << "\n";
            status = 2;
            return nullptr;
        }
        // The password is needed to connect at all, so it is read before the archive is opened.
        // For a file it is the other way round.
        const std::optional<QString> password = readPassword(context);
        if (!password) {
            *context.err << "密码太长（最多 " << kMaxPasswordLength << " 个字符）。\n";
            return nullptr;
        }
        std::unique_ptr<DM_Data> dm;
        try {
            dm = DM_Data::openServer(uri, serverRoleOf(name), *password);
        } catch (const AppError &e) {
            *context.err << e.message() << "\n";
            return nullptr;
        }
        // The login has proved only the server role. The name must also stand among this archive's
        // operators, whose permissions are looked up next.
        if (!operatorExists(dm->UniCon1(), name)) {
            *context.err << "档案中没有操作员“" << name << "”。\n";
            return nullptr;
        }
        // The comparison is by text, not by pointer. For kEachItemItsOwn nothing is checked here,
        // and the command itself has to ask hasPermission for each item, as reminders does.
        if (qstrcmp(permission, kEachItemItsOwn) != 0 &&
            !hasPermission(dm->UniCon1(), name, QString::fromLatin1(permission))) {
            *context.err << "对不起，您没有这个权限！\n";
            return nullptr;
        }
        // The change log gets the name only after the password and the permission have been
        // accepted, so a refused login never becomes the operator of later entries.
        changelog::setOperator(name);
        status = 0;
        return dm;
    }
    const QString file = args.option(QStringLiteral("db")).isEmpty()
        ? QDir(context.appDir).filePath(QStringLiteral("persondata.mdb"))
        : args.option(QStringLiteral("db"));
    // Tested before opening, so that a wrong path is reported as such. A folder of that name is
    // refused too, because isFile is false for it.
    if (!QFileInfo(file).isFile()) {
        // The archive named is missing; the program's own one missing means a broken installation.
        if (!args.option(QStringLiteral("db")).isEmpty())
            *context.err << "没有找到档案文件“" << QDir::toNativeSeparators(file) << "”。\n";
        else
            *context.err << "没有找到数据库文件，请重新安装软件！\n";
        return nullptr;
    }
    std::unique_ptr<DM_Data> dm;
    try {
        // The file is opened before the operator's name is checked and the password read. A file
        // that cannot be opened is thus reported without waiting for any input.
        dm = DM_Data::openFile(file, settledDatabaseKey(QDir(context.appDir).filePath(QStringLiteral("qinghe.ini")), file));
    } catch (const AppError &e) {
        *context.err << e.message() << "\n";
        return nullptr;
    }
    if (name.isEmpty()) {
        *context.err << "请用 --operator 指定操作员。\n用法：qinghe-cli " << args.usage << "\n";
        status = 2;
        return nullptr;
    }
    const std::optional<QString> password = readPassword(context);
    if (!password) {
        *context.err << "密码太长（最多 " << kMaxPasswordLength << " 个字符）。\n";
        return nullptr;
    }
    // For a file the program compares the password itself with what the archive holds, which is
    // possible only now that the archive is open.
    if (!passwordMatches(dm->UniCon1(), name, *password)) {
        *context.err << "密码错误，请重新输入！\n";
        return nullptr;
    }
    if (qstrcmp(permission, kEachItemItsOwn) != 0 && !hasPermission(dm->UniCon1(), name, QString::fromLatin1(permission))) {
        *context.err << "对不起，您没有这个权限！\n";
        return nullptr;
    }
    changelog::setOperator(name);
    status = 0;
    return dm;
}

int idcard(const Arguments &args, CliContext &context, DM_Data *)
{
    if (args.positional.size() != 1) {
        return usageError(args, context);
    }
    TIDNumInfo info;
    // Upper-casing lets a number typed with a small x as its last character pass as the X that the
    // standard uses.
    if (!ParseIDNumber(args.positional[0].toUpper(), info)) {
        *context.err << "输入的身份证号码不正确！\n";
        return 1;
    }
    TRegionCodeTransArray regions;
    // Delivered with the program; an installed copy's data folder has none of its own.
    QString table = context.appDir.isEmpty() ? QString() : QDir(context.appDir).filePath(QStringLiteral("regioncode.dat"));
    // appDir can be empty here because runCli does not prepare the data folder for commands
    // without a permission. A table in the data folder goes before the delivered one.
    if (table.isEmpty() || !QFileInfo::exists(table))
        table = paths::inDeliveredDir(QStringLiteral("regioncode.dat"));
    regions.LoadRegionTable(table);
    const QString region = regions.RegionName(info.regionCode);
    QTextStream &out = *context.out;
    out << "类型=" << (info.kind == 0 ? QStringLiteral("15位号码") : QStringLiteral("18位号码")) << "\n";
    out << "地区代码=" << info.regionCode << "\n";
    out << "地区名称=" << (region.isEmpty() ? QStringLiteral("未知") : region) << "\n";
    out << "生日=" << idBirthText(info.birthDate) << "\n";
    out << "性别=" << (info.sex == 1 ? QStringLiteral("男") : QStringLiteral("女")) << "\n";
    // A 15-digit number carries no check digit, so there is nothing to report as verified. An
    // 18-digit number printed here was accepted by ParseIDNumber; a refused one has already
    // returned 1.
    out << "校验=" << (info.kind == 0 ? QStringLiteral("无校验") : QStringLiteral("校验正确")) << "\n";
    return 0;
}

// Writes the list to the workbook with cells framed, as the windows' exports do; the exit status.
// The rows as text a script reads: a header line of the titles, then one line
// a row; CSV quoted as RFC 4180 has it (CRLF), TSV escaped as tabSeparatedLine.
void writeTextRows(QTextStream &out, const ListModel &list, const QStringList &fields, const QStringList &titles, bool csv)
{
    // The titles and the rows go through the same function, so a caption containing a comma or a
    // tab is quoted or escaped like any value and the header keeps the same number of columns as
    // the rows. Only CSV ends its lines with CRLF; TSV uses a bare line feed.
    const auto line = [&out, csv](const QStringList &cells) {
        if (!csv) {
            out << values::tabSeparatedLine(cells) << "\n";
            return;
        }
        QStringList quoted;
        for (const QString &cell : cells)
            quoted << values::csvCell(cell);
        out << quoted.join(QLatin1Char(',')) << "\r\n";
    };
    line(titles);
    QStringList cells;
    for (int r = 0; r < list.rowCount(); ++r) {
        cells.clear();
        for (const QString &field : fields)
            cells << list.text(r, field);
        line(cells);
    }
}

int exportText(const ListModel &list, const QStringList &fields, const QStringList &titles, const QString &file,
               CliContext &context, bool csv)
{
    if (file == QLatin1String("-")) {
        writeTextRows(*context.out, list, fields, titles, csv);
        return 0; // standard output holds the rows alone
    }
    try {
        // The rows are written to partialPath and reach `file` only through commit, the last step.
        // Whatever fails earlier throws past the commit, so an incomplete list is not handed over
        // under the requested name.
        OutputFile output(file);
        QFile partial(output.partialPath());
        if (!partial.open(QIODevice::WriteOnly))
            throw AppError(QStringLiteral("无法写入文件“%1”。").arg(QDir::toNativeSeparators(file)));
        QTextStream stream(&partial);
        stream.setEncoding(QStringConverter::Utf8);
        writeTextRows(stream, list, fields, titles, csv);
        stream.flush();
        // Both ends are tested because a full disk can show at either: the text stream reports a
        // failed write in its status, while data still in the file's own buffer fails only when
        // that is flushed.
        if (stream.status() != QTextStream::Ok || !partial.flush())
            throw AppError(QStringLiteral("无法写入文件“%1”。").arg(QDir::toNativeSeparators(file)));
        partial.close();
        output.commit();
    } catch (const AppError &e) {
        *context.err << e.message() << "\n";
        return 1;
    }
    *context.out << list.rowCount() << "\n";
    return 0;
}

// The common end of every export. An empty list is refused here for all formats with status 1, so
// exportText is never called without rows. CSV and TSV branch off; any other format value, the
// empty one included, writes a workbook, which is why exportList rejects unknown formats
// beforehand.
int exportRows(ListModel &list, const QStringList &fields, const QVector<int> &widths, const QStringList &titles,
               const QString &file, CliContext &context, const QString &sheet, const QSet<QString> &dateFields,
               const QString &format)
{
    if (list.isEmpty()) {
        *context.err << "表格内没有要导出的数据！\n";
        return 1;
    }
    if (format == QLatin1String("csv") || format == QLatin1String("tsv"))
        return exportText(list, fields, titles, file, context, format == QLatin1String("csv"));
    WorkbookWriter writer;
    writer.Grid = true;
    writer.SheetName = sheet;
    writer.DateFields = dateFields;
    int rows = 0;
    try {
        rows = writer.write(list.rows(), fields, widths, titles, file, [&context](int count) {
            // On a terminal only: a scheduled job's standard error is mailed.
            if (context.progressShown && count % 10000 == 0)
                *context.err << "已导出 " << count << " 行\n" << Qt::flush;
        });
    } catch (const AppError &e) {
        *context.err << e.message() << "\n";
        return 1;
    }
    // The list is known to have rows at this point, so a count of zero can only mean that no
    // column was written.
    if (rows == 0) {
        *context.err << "没有可导出的列。\n";
        return 1;
    }
    // Shortened cells are a warning, not a failure: the message goes to standard error, the status
    // stays 0, and standard output holds nothing but the row count for a script to read.
    if (!writer.cutCells().isEmpty())
        *context.err << writer.cutCellsMessage(writer.cutCells()) << "\n";
    *context.out << rows << "\n";
    return 0;
}

// A side-record list as its window shows it: every record joined to its employee.
// --dept: the department of that path and those under it ("技术部" takes
// "技术部/软件组", not "研发技术部"); compared as text, so a name may hold % or _.
void addDepartmentCondition(const Arguments &args, const QString &column, QStringList &conditions, QVariantList &params)
{
    const QString dept = args.option(QStringLiteral("dept")).trimmed();
    // Without a department, or with only blanks, no condition is added and the export covers
    // everyone.
    if (dept.isEmpty())
        return;
    // For "技术部" (3 characters) the first 4 characters of "技术部/软件组" are "技术部/", which equals the
    // path plus a slash, so the row is taken; "技术部门" gives "技术部门" and is not. The brackets keep
    // the `or` together when further conditions are joined with `and`. The path is bound three
    // times, once for each placeholder. The column name goes into the SQL text itself, so callers
    // must pass one from the program and never one that was typed.
    conditions << QStringLiteral("(%1 = ? or substr(%1, 1, length(?) + 1) = ? || '/')").arg(column);
    params << dept << dept << dept;
}

// Exports one table of side records or history. Of the filters only --dept is used, against the
// department of the joined employee, and all the columns of the kind are written. The list model
// is borrowed from the DM_Data, so opening it replaces whatever it held before.
int exportRecords(const RecordKind &kind, const Arguments &args, CliContext &context, DM_Data *dm)
{
    Database &db = dm->UniCon1();
    QStringList conditions;
    QVariantList params;
    addDepartmentCondition(args, QStringLiteral("baseinfo.Department"), conditions, params);
    ListModel &list = dm->UniQuery8();
    list.open(db, recordListSql(kind, conditions.join(QStringLiteral(" and "))), params);
    QStringList fields;
    QVector<int> widths;
    QSet<QString> dates;
    for (const RecordColumn &column : kind.columns) {
        fields << QLatin1String(column.field);
        widths << column.width / 7;
        if (column.kind == ColumnKind::Date)
            dates.insert(QLatin1String(column.field));
    }
    return exportRows(list, fields, widths, recordColumnTitles(db, kind), args.positional[0], context,
                      WorkbookWriter::sheetNameFor(kindText(kind.listCaption)), dates, args.option(QStringLiteral("format")));
}

// Refuses an output that would destroy something (the archive, an installed file) or is a folder.
bool outputAllowed(const QString &target, CliContext &context)
{
    try {
        // checkTarget reports a refusal by throwing; here that becomes a printed message and
        // false. exportList and report ask before they query anything, so a forbidden target costs
        // no work on the archive.
        OutputFile::checkTarget(target);
    } catch (const AppError &e) {
        *context.err << e.message() << "\n";
        return false;
    }
    return true;
}

int exportList(const Arguments &args, CliContext &context, DM_Data *dm)
{
    if (args.positional.size() != 1)
        return usageError(args, context);
    const QString format = args.option(QStringLiteral("format"));
    if (!format.isEmpty() && format != QLatin1String("xlsx") && format != QLatin1String("csv") && format != QLatin1String("tsv")) {
        *context.err << "--format 只能是 xlsx、csv 或 tsv\n";
        return usageError(args, context);
    }
    const bool toStandardOutput = args.positional[0] == QLatin1String("-");
    // Without --format the result would be a workbook, which is not text for a pipe, so standard
    // output demands that csv or tsv is named explicitly.
    if (toStandardOutput && format != QLatin1String("csv") && format != QLatin1String("tsv")) {
        *context.err << "导出到标准输出（-）时请用 --format csv 或 --format tsv\n";
        return usageError(args, context);
    }
    if (!toStandardOutput && !outputAllowed(args.positional[0], context))
        return 1;
    // Dereferenced without a test because exportPermission has already looked up the same name and
    // let an unknown one end as a usage error.
    if (const QString table = args.option(QStringLiteral("table")); !table.isEmpty())
        return exportRecords(findRecordKind(table) ? *findRecordKind(table) : *findHistoryKind(table), args, context, dm);
    Database &db = dm->UniCon1();
    // A department with those under it, other fields exactly.
    QStringList conditions;
    QVariantList params;
    addDepartmentCondition(args, QStringLiteral("Department"), conditions, params);
    for (const QString &where : args.options.values(QStringLiteral("where"))) {
        // At least one character must stand before the equals sign, and only the first sign
        // splits: "Name=a=b" compares Name with "a=b", and "Name=" compares it with an empty text.
        // The typed name is used only to find the column.
        const qsizetype eq = where.indexOf(QLatin1Char('='));
        const GridColumn *column = eq > 0 ? personnelDesignColumn(where.left(eq)) : nullptr;
        if (!column) {
            *context.err << "无法识别的条件：" << where << "\n";
            return 2;
        }
        // The column's own field name goes into the SQL text and the typed value is bound.
        // Condition and parameter are appended together, after those of the department, because
        // placeholders are filled by position.
        conditions << QStringLiteral("%1=?").arg(column->field);
        params << where.mid(eq + 1);
    }
    loadPersonnelList(db, dm->UniQuery1(), {conditions.join(QStringLiteral(" and ")), params});

    const auto captions = readItemCaptions(db);
    // Empty parts are dropped, so no --columns at all, or one holding only commas, leaves the
    // selection empty, which stands for every column.
    QStringList chosen = args.option(QStringLiteral("columns")).split(QLatin1Char(','), Qt::SkipEmptyParts);
    QStringList fields, titles;
    QVector<int> widths;
    QSet<QString> dates;
    for (const GridColumn &c : personnelDesignColumns()) {
        if (!chosen.isEmpty() && !chosen.contains(c.field, Qt::CaseInsensitive))
            continue;
        fields << c.field;
        widths << c.width / 7;
        if (c.kind == ColumnKind::Date)
            dates.insert(c.field);
        QString title = c.caption;
        // The built-in caption is the default, and one stored in the archive for the same field
        // replaces it, so the header shows the names this archive uses.
        for (const ItemCaption &item : captions) {
            if (item.key.compare(c.field, Qt::CaseInsensitive) == 0)
                title = item.caption;
        }
        titles << title;
    }
    // Names in --columns that match no field are passed over, so this is reached only when none of
    // them matched. It counts as wrong usage, hence 2.
    if (fields.isEmpty()) {
        *context.err << "没有可导出的列。\n";
        return 2;
    }
    return exportRows(dm->UniQuery1(), fields, widths, titles, args.positional[0], context, QStringLiteral("人事档案"), dates,
                      args.option(QStringLiteral("format")));
}

// The side-record kinds' tables, as the import's usage lists them.
QString recordKindTables()
{
    QStringList tables;
    for (const RecordKind &kind : recordKinds())
        tables << QLatin1String(kind.table);
    return tables.join(QLatin1Char('|'));
}

// The tables `export --table` takes, as its usage lists them: every side-record kind and history.
QString exportableTables()
{
    QStringList tables;
    for (const RecordKind &kind : recordKinds())
        tables << QLatin1String(kind.table);
    // The histories can be exported but not imported: importPermission looks a table up with
    // findRecordKind alone, and recordKindTables leaves them out of the import's usage line.
    for (const RecordKind *kind : {&transferHistory(), &resignationHistory(), &reinstatementHistory()})
        tables << QLatin1String(kind->table);
    return tables.join(QLatin1Char('|'));
}

// Chooses the permission by what is exported: "export" for the personnel list, the kind's own for
// a table of records or history. An unknown table gives nullptr, on which runCli prints the usage
// and stops before anyone is asked for a password.
const char *exportPermission(const Arguments &args)
{
    const QString table = args.option(QStringLiteral("table"));
    if (table.isEmpty())
        return "export";
    const RecordKind *kind = findRecordKind(table) ? findRecordKind(table) : findHistoryKind(table);
    return kind ? kind->permission : nullptr;
}

// The folder whose backup folder an archive's copies go to by default: the
// archive named with --db has its own, beside it, so that a backup of one
// archive never replaces the day's backup of another.
QString archiveFolder(const Arguments &args, const CliContext &context)
{
    const QString file = args.option(QStringLiteral("db"));
    // For --db /data/a.mdb this is /data; a relative path is resolved against the current
    // directory. Without --db, and so for a server archive named alone, it is the data folder.
    return file.isEmpty() ? context.appDir : QFileInfo(file).absolutePath();
}

int backup(const Arguments &args, CliContext &context, DM_Data *dm)
{
    if (args.positional.size() > 1) {
        return usageError(args, context);
    }
    try {
        Database &db = dm->UniCon1();
        QString folder = args.positional.value(0);
        if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
            folder += QLatin1Char('/');
        // The folder argument goes before the path stored in the base settings. A typed folder has
        // got a closing slash above, "/bak" becoming "/bak/", while the stored path is handed on
        // as it is.
        const QString backPath = folder.isEmpty() ? readBaseSettings(db).backPath : folder;
        *context.out << backupDatabaseForDay(db, backPath, archiveFolder(args, context), QDate::currentDate()) << "\n";
        // The last line: the history's head, for the office to keep with its records.
        *context.out << anchorLine(chainHead(db, QStringLiteral("备份"))) << "\n";
    } catch (const AppError &e) {
        *context.err << e.message() << "\n";
        return 1;
    }
    return 0;
}

// Registers the employees of a workbook, checked whole first: the window's
// success message on standard output, or the first refusal on standard error.
// Side records of one kind from a workbook (--table), or that kind's empty template (--template).
int importRecordWorkbook(const RecordKind &kind, const Arguments &args, CliContext &context, DM_Data *dm)
{
    Database &db = dm->UniCon1();
    // The list window holds the import: its permission and the add permission both.
    if (!hasPermission(db, args.option(QStringLiteral("operator")), QString::fromLatin1(kind.permission))) {
        *context.err << "对不起，您没有这个权限！\n";
        return 1;
    }
    try {
        // With --template the positional argument names a file to write instead of one to read.
        // That is why the target is checked in this branch only, and why it comes before any
        // attempt to read a workbook.
        if (args.options.contains(QStringLiteral("template"))) {
            if (!outputAllowed(args.positional[0], context))
                return 1;
            writeRecordImportTemplate(kind, args.positional[0]);
            *context.out << QDir::toNativeSeparators(args.positional[0]) << "\n";
            return 0;
        }
        // The check goes over the workbook first, and a refusal returns before importRecords is
        // called, so nothing has been written. The same check result is handed on, which makes the
        // rows registered the very ones that were checked.
        const RecordImportCheck check = checkRecordImport(db, kind, args.positional[0]);
        if (check.refusal) {
            *context.err << *check.refusal << "\n";
            return 1;
        }
        *context.out << recordImportSuccessMessage(kind, importRecords(db, kind, check, QFileInfo(args.positional[0]).fileName())) << "\n";
    } catch (const AppError &e) {
        *context.err << e.message() << "\n";
        return 1;
    }
    return 0;
}

// Corrections of current employees' items from a workbook: the changes, then the summary.
int importUpdates(const Arguments &args, CliContext &context, DM_Data *dm)
{
    Database &db = dm->UniCon1();
    try {
        const UpdateImportCheck check = checkUpdateImport(db, args.positional[0]);
        if (check.refusal) {
            *context.err << *check.refusal << "\n";
            return 1;
        }
        // A workbook that agrees with the archive is a success: the command says so and returns 0
        // without calling applyUpdateImport.
        if (check.changes.empty()) {
            *context.out << kNothingToUpdate << "\n";
            return 0;
        }
        *context.out << "编号\t姓名\t项目\t原值\t新值\n";
        // The old and new values are printed before anything is written. If writing then throws,
        // the listing already stands on standard output, so a script must go by the exit status or
        // the closing summary line and not by the listing.
        for (const PersonnelItemChange &change : check.changes)
            *context.out << values::tabSeparatedLine({change.bid, change.name, change.caption, change.oldValue, change.newValue})
                         << "\n";
        applyUpdateImport(db, check, QFileInfo(args.positional[0]).fileName());
        *context.out << QStringLiteral("已更新 %1 名员工的 %2 项内容。").arg(check.employees).arg(check.changes.size()) << "\n";
    } catch (const AppError &e) {
        *context.err << e.message() << "\n";
        return 1;
    }
    return 0;
}

// Also decides which options go together. --update alone needs "modify" and excludes both --table
// and --template; a plain import needs "fromexcel"; --template makes sense only with --table; and
// with --table the permission is the one for adding that kind of record. Every other combination,
// and an unknown table, gives nullptr and ends as a usage error.
const char *importPermission(const Arguments &args)
{
    const QString table = args.option(QStringLiteral("table"));
    const bool update = args.options.contains(QStringLiteral("update"));
    if (update)
        return table.isEmpty() && !args.options.contains(QStringLiteral("template")) ? "modify" : nullptr;
    if (table.isEmpty())
        return args.options.contains(QStringLiteral("template")) ? nullptr : "fromexcel";
    const RecordKind *kind = findRecordKind(table);
    // The catalogue's own text of the kind's add permission.
    const Permission *add = kind ? findPermission(kind->permissionFor("_add")) : nullptr;
    return add ? add->column : nullptr;
}

int importWorkbook(const Arguments &args, CliContext &context, DM_Data *dm)
{
    if (args.positional.size() != 1) {
        return usageError(args, context);
    }
    // The table's kind can be dereferenced because importPermission has returned nullptr for an
    // unknown one. Because it also rejects --template without --table, the code below never has to
    // deal with a template.
    if (const QString table = args.option(QStringLiteral("table")); !table.isEmpty())
        return importRecordWorkbook(*findRecordKind(table), args, context, dm);
    if (args.options.contains(QStringLiteral("update")))
        return importUpdates(args, context, dm);
    Database &db = dm->UniCon1();
    try {
        // As with side records, everything is checked before anything is registered. The refusal
        // is looked at first, since the row count means something only for a workbook that was
        // accepted.
        const ImportCheck check = checkImportFile(db, args.positional[0]);
        if (check.refusal) {
            *context.err << *check.refusal << "\n";
            return 1;
        }
        if (check.rows == 0)
            return 0; // an empty sheet: the window says nothing either
        const ImportOutcome outcome =
            importChecked(db, check, QFileInfo(args.positional[0]).fileName(), tableInserter(db));
        *context.out << importSuccessMessage(outcome) << "\n";
    } catch (const AppError &e) {
        *context.err << e.message() << "\n";
        return 1;
    }
    return 0;
}

// Replaces the archive with a checked backup copy; a safety copy of the archive goes to the backup folder first.
int restore(const Arguments &args, CliContext &context, DM_Data *dm)
{
    if (args.positional.size() != 1) {
        return usageError(args, context);
    }
    const QString key = databaseKey(QDir(context.appDir).filePath(QStringLiteral("qinghe.ini")));
    Database &live = dm->UniCon1();
    try {
        // The returned path names the copy made of the data as they were, and it is printed so
        // that the operator can go back to it. With --db the default backup folder is looked for
        // beside that archive and not in the data folder.
        const QString safety =
            restoreWithSafetyCopy(live, args.positional[0], key, backupFolderShown(live, archiveFolder(args, context)),
                                  QDateTime::currentDateTime(), args.options.contains(QStringLiteral("accept-broken-history")));
        *context.out << "数据恢复成功！恢复前的数据已另存为：" << safety << "\n";
    } catch (const AppError &e) {
        *context.err << e.message() << "\n";
        return 1;
    }
    return 0;
}

// Gives the archive a key of its own: the new key on the two lines after the password.
int rekey(const Arguments &args, CliContext &context, DM_Data *dm)
{
    // Stricter than the command's own permission: holding "datacomp" is enough to log in, but only
    // the administrator may go on. This and the two refusals after it come before the new key is
    // read from standard input.
    if (args.option(QStringLiteral("operator")) != administratorName()) {
        *context.err << "只有系统管理员才能设置数据库密钥！\n";
        return 1;
    }
    if (dm->UniCon1().isServer()) {
        *context.err << serverKeyMeaning() << "\n";
        return 1;
    }
    // The key is a setting of the program's own archive; another file's key would overwrite it.
    const QString db = args.option(QStringLiteral("db"));
    // Absolute paths are compared, so persondata.mdb named relatively from inside the data folder
    // counts as the program's own archive. Symbolic links are not resolved: a link elsewhere that
    // points to it is refused.
    if (!db.isEmpty() && QFileInfo(db).absoluteFilePath() !=
                             QFileInfo(QDir(context.appDir).filePath(QStringLiteral("persondata.mdb"))).absoluteFilePath()) {
        *context.err << "只能为程序文件夹中的档案 persondata.mdb 设置密钥。\n";
        return 1;
    }
    const QString settings = QDir(context.appDir).filePath(QStringLiteral("qinghe.ini"));
    // openAsOperator has taken the first line of the same stream as the password, so these two
    // reads get the second and the third. Reading one character over the limit lets newKeyRefusal
    // see that a key is too long instead of getting it cut to a permitted length.
    const QString key = context.in->readLine(kMaxPasswordLength + 1);
    const QString again = context.in->readLine(kMaxPasswordLength + 1);
    if (const auto refusal = newKeyRefusal(key, again, databaseKey(settings))) {
        *context.err << *refusal << "\n";
        return 1;
    }
    // An AppError from here is not caught in this function; runCli prints it and returns 1, and
    // the success message is then never written. Compact, check, reminders, history and stats
    // leave their errors to runCli in the same way.
    changeArchiveKey(dm->UniCon1(), settings, key);
    *context.out << "数据库密钥已经更换，新密钥保存在 " << settings << "\n";
    return 0;
}

int compact(const Arguments &, CliContext &context, DM_Data *dm)
{
    // For a server this is no error: the explanation goes to standard output and the status is 0,
    // unlike rekey, which refuses a server archive with 1.
    if (dm->UniCon1().isServer()) {
        *context.out << serverCompactMeaning() << "\n";
        return 0;
    }
    compactArchive(dm->UniCon1());
    *context.out << "数据库压缩成功！\n";
    return 0;
}

// The engine's integrity check and the archive's own rules; prints one line per finding.
int check(const Arguments &args, CliContext &context, DM_Data *dm)
{
    Database &db = dm->UniCon1();
    // Leftover copies are looked for beside an archive file only, as a server archive has no such
    // file; for it the loop runs over an empty list.
    for (const QString &leftover : db.isServer() ? QStringList() : removeLeftoverCopies(db.path()))
        *context.out << "已删除异常中断后留下的临时副本“" << QDir::toNativeSeparators(leftover) << "”。\n";
    // The history's heads written down elsewhere: the files named, else the list beside the backups.
    const QString ownList = historyHeadList(db, archiveFolder(args, context));
    // --anchors is a flag, and the files it speaks of are the positional arguments. Given without
    // any file it falls back to the archive's own list, just as when it is left out; if that list
    // does not exist either, the check runs without written-down heads.
    QStringList sources = args.options.contains(QStringLiteral("anchors")) ? args.positional : QStringList();
    if (sources.isEmpty() && QFileInfo::exists(ownList))
        sources << ownList;
    QStringList unreadable;
    // A source that cannot be read does not stop the check. It is collected in `unreadable`,
    // reported on standard error, and makes the exit status 1 at the end even if the archive
    // itself has no findings.
    const QList<ChainAnchor> anchors =
        readAnchors(sources, databaseKey(QDir(context.appDir).filePath(QStringLiteral("qinghe.ini"))), unreadable);
    for (const QString &source : std::as_const(unreadable))
        *context.err << "无法读取校验链头的记录“" << QDir::toNativeSeparators(source) << "”。\n";
    const QStringList findings = archiveFindings(db, anchors);
    for (const QString &f : findings)
        *context.out << f << "\n";
    if (findings.isEmpty()) {
        // A history found whole is written down as it is now.
        const ChainAnchor head = chainHead(db, QStringLiteral("检查"));
        // Only a run without findings adds to the list. Otherwise the head of a history that had
        // just failed the check would be written down and serve as a reference for later checks.
        appendAnchor(ownList, head);
        *context.out << "检查完毕，没有发现问题。\n" << anchorLine(head) << "\n";
        return unreadable.isEmpty() ? 0 : 1;
    }
    return 1;
}

// The change history, oldest first, one tab-separated entry a line.
const ReminderKindInfo *findReminderKind(const QString &name)
{
    // The name must match exactly, upper and lower case included. The null for an unknown name
    // becomes a usage error in the permission callback of the reminders entry.
    for (const ReminderKindInfo &k : reminderKinds()) {
        if (name == QLatin1String(k.name))
            return &k;
    }
    return nullptr;
}

// --days: a whole number of days from 0 to ten years; nullopt when given wrongly.
std::optional<int> reminderDaysOption(const Arguments &args)
{
    const QString text = args.option(QStringLiteral("days"));
    if (text.isEmpty())
        return -1; // each reminder's own setting
    bool ok = false;
    const int days = text.toInt(&ok);
    // "30" gives 30 and "0" gives 0, while "-1", "3661" and "abc" give nullopt. A result of -1
    // therefore always means that the option was not given and cannot be typed.
    if (!ok || days < 0 || days > 3660)
        return std::nullopt;
    return days;
}

int reminders(const Arguments &args, CliContext &context, DM_Data *dm)
{
    Database &db = dm->UniCon1();
    const QString operatorName = args.option(QStringLiteral("operator"));
    const BaseSettings settings = readBaseSettings(db);
    const QDate today = QDate::currentDate();
    const QString asked = args.option(QStringLiteral("kind"));
    // The permission callback has already turned a wrong --days into a usage error, so -1 stands
    // here for "not given" only.
    const int days = reminderDaysOption(args).value_or(-1);
    QStringList counts;
    QStringList withheld;
    QList<DueItem> items;
    for (const ReminderKindInfo &k : reminderKinds()) {
        if (!asked.isEmpty() && asked != QLatin1String(k.name))
            continue;
        // A kind that the operator may not see is skipped and named in the summary instead of
        // ending the command, so a person holding some of the permissions still gets those
        // reminders. This is the check that the login left out for kEachItemItsOwn.
        if (!hasPermission(db, operatorName, QString::fromLatin1(k.permission))) {
            withheld << QString::fromUtf8(k.caption);
            continue;
        }
        // A typed 0 counts as a value and overrides the stored setting; only the -1 for "not
        // given" falls back to the number of days set for this kind.
        const QList<DueItem> due = dueItems(db, k.kind, today, days >= 0 ? days : reminderDays(settings, k.kind));
        counts << QStringLiteral("%1 %2").arg(QString::fromUtf8(k.caption)).arg(due.size());
        items += due;
    }
    // A permitted kind adds an entry even when nothing is due, so an empty list means that every
    // kind asked for was withheld, not that there is nothing to report.
    if (counts.isEmpty()) {
        *context.err << "对不起，您没有这个权限！\n";
        return 1;
    }
    QString summary = items.isEmpty()
        ? QStringLiteral("到期提醒（%1）：没有到期的事项。").arg(values::dateText(today))
        : QStringLiteral("到期提醒（%1）：共 %2 项（%3）。").arg(values::dateText(today)).arg(items.size()).arg(counts.join(QStringLiteral("，")));
    if (!withheld.isEmpty())
        summary += QStringLiteral("没有权限查看：%1。").arg(withheld.join(QStringLiteral("、")));
    *context.out << summary << "\n";
    if (!items.isEmpty())
        *context.out << "事项\t编号\t姓名\t部门\t日期\t剩余天数\n";
    for (const DueItem &item : std::as_const(items))
        *context.out << values::tabSeparatedLine({item.label, item.number, item.name, item.department,
                                                  values::dateText(item.date), QString::number(item.daysLeft)})
                     << "\n";
    // The mail of each morning carries the history's head, and the list beside the backups gets it.
    const ChainAnchor head = chainHead(db, QStringLiteral("提醒"));
    appendAnchor(historyHeadList(db, archiveFolder(args, context)), head);
    *context.out << anchorLine(head) << "\n";
    return 0;
}

int history(const Arguments &args, CliContext &context, DM_Data *dm)
{
    HistoryFilter filter;
    // Each option is paired with the address of its filter field, so one loop reads both dates. An
    // option not given leaves its field untouched. A day that does not exist, such as 2026-02-30,
    // parses to an invalid date and ends the command with 2 before the header is printed.
    for (const auto &[option, date] : {std::pair{QStringLiteral("from"), &filter.from}, {QStringLiteral("to"), &filter.to}}) {
        const QString text = args.option(option);
        if (text.isEmpty())
            continue;
        *date = QDate::fromString(text, Qt::ISODate);
        if (!date->isValid()) {
            *context.err << "日期“" << text << "”不正确，请写成 年-月-日，如 2026-01-31。\n";
            return 2;
        }
    }
    filter.employee = args.option(QStringLiteral("employee"));
    filter.operatorName = args.option(QStringLiteral("by"));
    *context.out << "时间\t操作员\t命令\t编号\t姓名\t数据表\t项目\t原值\t新值\n";
    // Each line is written as it arrives instead of being gathered first, so a long history takes
    // no extra memory here. When nothing matches, the header stands alone and the status is still
    // 0.
    forEachHistoryLine(dm->UniCon1(), filter, [&context](const QString &line) { *context.out << line << "\n"; });
    return 0;
}

int report(const Arguments &args, CliContext &context, DM_Data *dm)
{
    if (!outputAllowed(args.positional.value(1), context))
        return 1;
    // Looked up by the name as typed, before it is turned into a path below. The permission
    // callback made the same lookup and required exactly two arguments, which is why the result
    // and positional[1] are used without a test.
    const std::optional<PrintedList> printed = printedList(args.positional.value(0));
    QString templ = args.positional.value(0);
    // A relative name is first tried from the current directory; if no file is there, it is taken
    // from the report folder inside the data folder. An absolute path is used as it stands.
    if (!QFileInfo(templ).isAbsolute() && !QFileInfo::exists(templ))
        templ = QDir(context.appDir).filePath(QStringLiteral("report/") + templ);
    if (!ReportEngine::templateExists(templ)) {
        *context.err << ReportEngine::missingTemplateMessage(templ) << "\n";
        return 1;
    }
    ReportEngine engine;
    if (!engine.load(templ)) {
        *context.err << engine.error() << "\n";
        return 1;
    }
    Database &db = dm->UniCon1();
    applyRecordCardCaptions(engine, db);
    // The stored statement must already contain a where clause and no ordering, because the
    // department condition is appended with "and" and the order by comes last.
    QString sql = printed->sql;
    QVariantList params;
    QStringList conditions;
    addDepartmentCondition(args, printed->departmentColumn, conditions, params);
    for (const QString &condition : std::as_const(conditions))
        sql += QStringLiteral(" and ") + condition;
    ListModel list;
    list.open(db, sql + QStringLiteral(" order by 1"), params);
    if (list.isEmpty()) {
        *context.err << "没有要打印的数据！\n";
        return 1;
    }
    // The engine is given the address of this local list, so the list has to stay alive and
    // unchanged until the PDF has been written.
    engine.bindList(&list);
    const int pages = engine.prepare();
    try {
        engine.exportPdf(args.positional[1]);
    } catch (const AppError &e) {
        *context.err << e.message() << "\n";
        return 1;
    }
    *context.out << pages << "\n";
    return 0;
}

// The status bar's lunar date and festivals of a day, or with --calendar the
// perpetual calendar's texts of that day.
int lunar(const Arguments &args, CliContext &context, DM_Data *)
{
    // A wrong number of arguments produces a null date, so the single validity test below covers a
    // missing date, too many arguments and a malformed or impossible day.
    const QDate day = args.positional.size() == 1 ? QDate::fromString(args.positional[0], Qt::ISODate) : QDate();
    if (!day.isValid()) {
        return usageError(args, context);
    }
    QTextStream &out = *context.out;
    if (args.options.contains(QStringLiteral("calendar"))) {
        // The perpetual calendar and the TTransDate converter used without --calendar cover
        // different ranges. Each branch tests its own converter and names its own limits, so a day
        // can be accepted by one and refused by the other.
        if (!lss::toLunar(day).isValid()) {
            *context.err << "万年历只能查询1900年1月31日至2100年12月31日。\n";
            return 1;
        }
        out << "农历=" << lss::lunarWords(day) << "\n";
        out << "节气=" << lss::termName(lss::termOfDay(day)) << "\n";
        out << "干支=" << lss::ganZhiText(day) << "\n";
        out << "节日=" << lss::cellFestivalText(day, calendarFestivals()) << "\n";
        return 0;
    }
    TTransDate converter;
    converter.setDate(day);
    if (!converter.LunarDate().isValid()) {
        *context.err << "农历换算只能查询1900年1月1日至2057年2月3日。\n";
        return 1;
    }
    out << converter.lunarText() << "\n" << converter.Feast() << "\n";
    return 0;
}

// The statistic of one category, as the window's table lists it: label, count, share.
int stats(const Arguments &args, CliContext &context, DM_Data *dm)
{
    // The permission callback has made the same lookup and let a negative result end as a usage
    // error, so the category is a valid index here.
    const int category = findStatCategory(args.positional.value(0));
    const Statistic statistic = computeStatistic(dm->UniCon1(), category);
    QTextStream &out = *context.out;
    // A copy, because remove() works in place: the spaces inside the caption are taken out for the
    // header only.
    QString caption = statCategoryCaptions(dm->UniCon1()).at(category);
    out << caption.remove(QLatin1Char(' ')) << "\t人数\t所占百分比(%)\n";
    // The share is the count times 100 over the total, with two decimals: 3 of 8 gives 37.50. With
    // a total of 0 it prints 0.00 instead of dividing by zero.
    for (const StatGroup &g : statistic.groups)
        // A number a script can add up; the header says it is in per cent.
        out << values::tabSeparatedLine({g.label, QString::number(g.count),
                                         QString::number(statistic.total > 0 ? double(g.count) * 100.0 / double(statistic.total) : 0.0, 'f', 2)})
            << "\n";
    return 0;
}

// Commands that change the archive itself; a read-only archive refuses them before they start.
bool changesArchive(const QString &command)
{
    // The list goes by the subcommand's name. A new command that writes to the archive must be
    // added here, or runCli will start it on a read-only archive and let it fail halfway.
    static const QStringList changing{QStringLiteral("import"), QStringLiteral("restore"), QStringLiteral("rekey"),
                                      QStringLiteral("compact")};
    return changing.contains(command);
}

// While the job runs, a busy archive (a compaction or backup in the window
// program, another job) is waited for up to `seconds`, saying once what it
// waits for and, when it gives up, that it did.
class BusyArchiveWait {
public:
    BusyArchiveWait(int seconds, QTextStream &err) : m_limitMs(qint64(seconds) * 1000)
    {
        // The callback belongs to the Database class and not to one connection, and it holds a
        // pointer to this object. Hence the destructor removes it and copying is forbidden. Two of
        // these objects at once would not work: the second replaces the first one's callback, and
        // whichever goes first clears it for both.
        Database::setBusyWait([this, &err](qint64 waitedMs) {
            if (!m_announced) {
                err << "档案正被其他程序使用（例如正在备份或压缩），等待它完成，最多 " << m_limitMs / 1000 << " 秒……\n"
                    << Qt::flush;
                m_announced = true;
            }
            // True means keep waiting. With 600 seconds the limit is 600000 ms, and the first call
            // at or past that gives up. With --wait 0 even a call reporting 0 ms does so, right
            // after the announcement.
            if (waitedMs < m_limitMs)
                return true;
            // Later statements may run into the same busy archive and ask again. They get false
            // each time, but the message is printed only once.
            if (!m_gaveUp)
                err << "等待 " << m_limitMs / 1000 << " 秒后档案仍被占用，作业放弃。\n" << Qt::flush;
            m_gaveUp = true;
            return false;
        });
    }
    ~BusyArchiveWait() { Database::setBusyWait({}); }
    BusyArchiveWait(const BusyArchiveWait &) = delete;
    BusyArchiveWait &operator=(const BusyArchiveWait &) = delete;

private:
    qint64 m_limitMs;
    bool m_announced = false;
    bool m_gaveUp = false;
};

// Sets up an archive on a server with the database owner's rights (from the
// URI and libpq's own means: the server's peer check, a password file).
int serverArchive(const Arguments &args, CliContext &context, DM_Data *)
{
    const QString uri = args.option(QStringLiteral("server"));
    // Each action is accepted only with its exact number of arguments, so the code below can read
    // positional[1] for upload and restore without a test. The local name `restore` hides the
    // subcommand function of that name inside this function.
    const QString action = args.positional.value(0);
    const bool init = action == QLatin1String("init") && args.positional.size() == 1;
    const bool upload = action == QLatin1String("upload") && args.positional.size() == 2;
    const bool upgrade = action == QLatin1String("upgrade") && args.positional.size() == 1;
    const bool restore = action == QLatin1String("restore") && args.positional.size() == 2;
    if (uri.isEmpty() || (!init && !upload && !upgrade && !restore)) {
        *context.err << "用法：qinghe-cli server init --server 连接地址\n"
                        "      qinghe-cli server upload 档案文件 --server 连接地址 [--accept-broken-history]\n"
                        "      qinghe-cli server upgrade --server 连接地址\n"
                        "      qinghe-cli server restore 备份文件 --server 连接地址 [--accept-broken-history]\n";
        return 2;
    }
    // No operator logs in for this command, so what it may do depends entirely on the rights of
    // this connection. Errors thrown from here on are caught and printed by runCli.
    const std::unique_ptr<Database> server = Database::openServer(uri);
    if (restore) {
        // The history is replaced with the backup's: only the archive's owner may do that.
        const QString safety = restoreWithSafetyCopy(
            *server, args.positional[1], databaseKey(QDir(context.appDir).filePath(QStringLiteral("qinghe.ini"))),
            backupFolderShown(*server, context.appDir), QDateTime::currentDateTime(),
            args.options.contains(QStringLiteral("accept-broken-history")));
        *context.out << "数据恢复成功！恢复前的数据已另存为：" << safety << "\n";
        return 0;
    }
    if (upgrade) {
        const int was = upgradeServerArchive(*server);
        if (was == kSchemaVersion)
            *context.out << "数据库服务器上的档案已是第 " << kSchemaVersion << " 版，不需要升级；操作员角色的权限已按本程序核对。\n";
        else
            *context.out << "数据库服务器上的档案已从第 " << was << " 版升级到第 " << kSchemaVersion << " 版。\n";
        return 0;
    }
    if (init) {
        initialiseServerArchive(*server);
        *context.out << "已在数据库服务器“" << server->path() << "”上建立档案；系统管理员“" << administratorName()
                     << "”的初始口令是 " << initialAdministratorPassword() << "，请登录后立即修改。\n";
        return 0;
    }
    const QString file = args.positional[1];
    if (!QFileInfo(file).isFile()) {
        *context.err << "没有找到档案文件“" << file << "”。\n";
        return 1;
    }
    const std::unique_ptr<DM_Data> archive =
        DM_Data::openFile(file, settledDatabaseKey(QDir(context.appDir).filePath(QStringLiteral("qinghe.ini")), file));
    // A history whose chain is broken is told and uploaded only when asked for (as a restore of such a backup).
    QStringList findings = archiveFindings(archive->UniCon1());
    const changelog::ChainCheck chain = changelog::verifyChangeChain(archive->UniCon1());
    // A broken chain is also among the findings of archiveFindings. Its message is taken out so
    // that it can be accepted separately, while any other finding stops the upload whatever the
    // options say. The removal compares texts, so both places must word the message through
    // brokenChainMessage.
    if (!chain.intact())
        findings.removeAll(changelog::brokenChainMessage(chain));
    if (!findings.isEmpty()) {
        *context.err << "档案文件有问题，没有上传：\n" << findings.join(QLatin1Char('\n')) << "\n";
        return 1;
    }
    if (!chain.intact() && !args.options.contains(QStringLiteral("accept-broken-history"))) {
        *context.err << changelog::brokenChainMessage(chain) << "\n"
                     << "档案没有上传；确实要上传这份档案时，请加上 --accept-broken-history 再运行。\n";
        return 1;
    }
    const QStringList operators = uploadArchive(archive->UniCon1(), *server);
    *context.out << "档案已上传到数据库服务器“" << server->path() << "”。\n";
    // The names come from the upload itself. Only the administrator has a password to log in with
    // at first; every other operator waits until one has been set, and the output says so for each
    // name.
    for (const QString &name : operators) {
        if (name == administratorName())
            *context.out << "操作员“" << name << "”：初始口令 " << initialAdministratorPassword() << "，请登录后立即修改。\n";
        else
            *context.out << "操作员“" << name << "”：还没有口令，不能登录；请系统管理员为其设置口令。\n";
    }
    return 0;
}

// Built on the first call and kept for the whole run, so references into it stay valid. As a
// std::map it lists the commands in order of their names in printUsage. An entry is filled by
// position: usage, options with a value, permission, function, flags, permission callback.
const std::map<QString, Subcommand> &subcommands()
{
    // The options that runCli and openAsOperator read themselves. parse rejects any name an entry
    // does not list, so every command that logs in has to start from these.
    static const QStringList operatorOptions{QStringLiteral("db"), QStringLiteral("server"), QStringLiteral("operator"),
                                             QStringLiteral("wait")};
    static const std::map<QString, Subcommand> commands = {
        {QStringLiteral("idcard"), {QStringLiteral("idcard 身份证号码"), {}, nullptr, idcard}},
        {QStringLiteral("server"),
         {QStringLiteral("server init|upload 档案文件|upgrade|restore 备份文件 --server 连接地址"), {QStringLiteral("server")},
          nullptr, serverArchive, {QStringLiteral("accept-broken-history")}}},
        {QStringLiteral("lunar"),
         {QStringLiteral("lunar [--calendar] 日期（年-月-日）"), {}, nullptr, lunar, {QStringLiteral("calendar")}}},
        {QStringLiteral("export"),
         {QStringLiteral("export --operator 操作员 [--db 档案文件] [--wait 秒数] [--dept 部门路径 | --where 字段=值 ... | --table %1] "
                         "[--columns 列,列,...] [--format xlsx|csv|tsv] 输出文件|-")
              .arg(exportableTables()),
          operatorOptions + QStringList{QStringLiteral("dept"), QStringLiteral("where"), QStringLiteral("columns"),
                                        QStringLiteral("table"), QStringLiteral("format")},
          "export", exportList, {}, exportPermission}},
        {QStringLiteral("backup"),
         {QStringLiteral("backup --operator 操作员 [--db 档案文件] [--wait 秒数] [备份文件夹]"), operatorOptions, "databuckup", backup}},
        {QStringLiteral("report"),
         {QStringLiteral("report --operator 操作员 [--db 档案文件] [--wait 秒数] [--dept 部门路径] 模板.rmf 输出文件.pdf"),
          operatorOptions + QStringList{QStringLiteral("dept")}, "printinfo", report, {},
          [](const Arguments &args) -> const char * {
              // The argument count is tested before the lookup, so one nullptr covers both a wrong
              // number of arguments and a template that is not printable. runCli then adds the
              // list of printable templates to the usage line.
              const auto printed = args.positional.size() == 2 ? printedList(args.positional[0]) : std::nullopt;
              return printed ? printed->permission : nullptr;
          }}},
        {QStringLiteral("stats"),
         {QStringLiteral("stats --operator 操作员 [--db 档案文件] [--wait 秒数] 统计项（0-12，或 Sex、Nation、……、bdwgl、age）"),
          operatorOptions, "sextong", stats, {},
          [](const Arguments &args) -> const char * {
              // Category 0 is a valid index, so only a negative number means unknown.
              const int category = args.positional.size() == 1 ? findStatCategory(args.positional[0]) : -1;
              return category < 0 ? nullptr : statCategories().at(category).permission;
          }}},
        {QStringLiteral("import"),
         {QStringLiteral("import --operator 操作员 [--db 档案文件] [--wait 秒数] [--update | --table %1 [--template]] "
                         "工作簿.xls|工作簿.xlsx")
              .arg(recordKindTables()),
          operatorOptions + QStringList{QStringLiteral("table")}, "fromexcel", importWorkbook,
          {QStringLiteral("template"), QStringLiteral("update")}, importPermission}},
        {QStringLiteral("restore"),
         {QStringLiteral("restore --operator 操作员 [--db 档案文件] [--wait 秒数] [--accept-broken-history] 备份文件.mdb"),
          operatorOptions, "datarestore", restore, {QStringLiteral("accept-broken-history")}}},
        {QStringLiteral("rekey"),
         {QStringLiteral("rekey --operator 操作员 [--db 档案文件] [--wait 秒数]（从标准输入依次读取密码和两遍新密钥）"),
          operatorOptions, "datacomp", rekey}},
        {QStringLiteral("compact"),
         {QStringLiteral("compact --operator 操作员 [--db 档案文件] [--wait 秒数]"), operatorOptions, "datacomp", compact}},
        {QStringLiteral("history"),
         {QStringLiteral("history --operator 操作员 [--db 档案文件] [--wait 秒数] [--employee 编号或姓名] [--from 日期] [--to 日期] "
                         "[--by 操作员]"),
          operatorOptions + QStringList{QStringLiteral("employee"), QStringLiteral("from"), QStringLiteral("to"),
                                        QStringLiteral("by")},
          "biangengjilu", history}},
        {QStringLiteral("reminders"),
         {QStringLiteral("reminders --operator 操作员 [--db 档案文件] [--wait 秒数] [--days 天数] "
                         "[--kind contracts|certificates|leave|documents|birthdays]"),
          operatorOptions + QStringList{QStringLiteral("days"), QStringLiteral("kind")}, kEachItemItsOwn, reminders, {},
          [](const Arguments &args) -> const char * {
              // A wrong --days is caught here, before the login, so it costs no password entry.
              // With --kind the login checks that kind's permission; without it the check is put
              // off to the command.
              if (!reminderDaysOption(args))
                  return nullptr;
              const QString kind = args.option(QStringLiteral("kind"));
              if (kind.isEmpty())
                  return kEachItemItsOwn;
              const ReminderKindInfo *found = findReminderKind(kind);
              return found ? found->permission : nullptr;
          }}},
        {QStringLiteral("check"),
         {QStringLiteral("check --operator 操作员 [--db 档案文件] [--wait 秒数] [--anchors 校验链头记录或备份文件 ...]"),
          operatorOptions, "datacomp", check, {QStringLiteral("anchors")}}},
    };
    return commands;
}

// What each option means, for a subcommand's help.
QString optionHelp(const QString &option)
{
    static const std::map<QString, QString> texts = {
        {QStringLiteral("operator"), QStringLiteral("--operator 操作员   以该操作员的身份和权限工作；密码从标准输入读取")},
        {QStringLiteral("db"), QStringLiteral("--db 档案文件      要打开的档案（默认：数据文件夹中的 persondata.mdb）")},
        {QStringLiteral("server"),
         QStringLiteral("--server 连接地址   打开数据库服务器上的档案，操作员以自己的登录角色连接，由服务器核对密码")},
        {QStringLiteral("wait"),
         QStringLiteral("--wait 秒数        档案正被其他程序使用时最多等待的秒数（默认 %1）").arg(kDefaultWaitSeconds)},
        {QStringLiteral("dept"), QStringLiteral("--dept 部门路径    只含该部门及其下级部门的在职员工")},
        {QStringLiteral("where"), QStringLiteral("--where 字段=值    只含该人事字段等于该值的在职员工；可重复")},
        {QStringLiteral("table"), QStringLiteral("--table 表名       导出或导入一种附属记录（导出也可以是一种历史记录），而不是人事档案")},
        {QStringLiteral("columns"), QStringLiteral("--columns 列,列,... 只导出这些列（字段名），按给出的顺序")},
        {QStringLiteral("format"),
         QStringLiteral("--format 格式      xlsx（默认）；csv：UTF-8，第一行是列名，按 RFC 4180 加引号，行尾 CRLF；"
                        "tsv：制表符分隔，值中的反斜杠、制表符和换行写成 \\\\、\\t、\\n、\\r；输出文件写 - 时输出到标准输出")},
        {QStringLiteral("calendar"),
         QStringLiteral("--calendar         显示万年历中这一天的内容：农历日期、节气、年月日的干支（和生肖）、节日；"
                        "不加时只显示农历的年月日")},
        {QStringLiteral("update"), QStringLiteral("--update           按“编号”更新在职员工已有的档案，而不是登记新员工")},
        {QStringLiteral("anchors"),
         QStringLiteral("--anchors          用后面列出的校验链头记录（“变更记录校验链头.txt”）和备份文件核对变更记录；"
                        "不加时用备份文件夹中的记录")},
        {QStringLiteral("template"), QStringLiteral("--template         写出 --table 所指记录的空白导入模板，而不是导入")},
        {QStringLiteral("accept-broken-history"),
         QStringLiteral("--accept-broken-history 备份中的变更记录校验链断开（被人在本系统之外改动过）时仍然用它恢复")},
        {QStringLiteral("employee"), QStringLiteral("--employee 编号或姓名 只列出这位员工的变更（按变更时的编号或姓名）")},
        {QStringLiteral("from"), QStringLiteral("--from 日期        只列出这一天（年-月-日）及以后的变更")},
        {QStringLiteral("to"), QStringLiteral("--to 日期          只列出这一天（年-月-日）及以前的变更")},
        {QStringLiteral("by"), QStringLiteral("--by 操作员        只列出这位操作员所做的变更")},
        {QStringLiteral("days"), QStringLiteral("--days 天数        列出今天起这么多天内到期的事项（默认：各提醒自己的天数设置）")},
        {QStringLiteral("kind"),
         QStringLiteral("--kind 种类        只列出一种：contracts 劳动合同、certificates 证件复审、leave 销假、"
                        "documents 证件到期（档案附件）、birthdays 生日")},
    };
    // An option without a text yields an empty line in the help instead of an error, so every new
    // option or flag needs an entry above.
    const auto found = texts.find(option);
    return found == texts.end() ? QString() : found->second;
}

// What each subcommand does, for its help and the manual page.
QString subcommandPurpose(const QString &name)
{
    // Shared by the two commands that describe tab-separated output. In the source each backslash
    // is doubled, so the help shows \\, \t, \n and \r.
    static const char kEscaped[] = "值中的反斜杠、制表符和换行写成 \\\\、\\t、\\n、\\r，脚本可按原样读回。";
    static const std::map<QString, QString> purposes = {
        {QStringLiteral("idcard"), QStringLiteral("查询身份证号码：类型、地区、生日、性别，并核对校验位。不打开档案。")},
        {QStringLiteral("lunar"), QStringLiteral("把公历日期换算成农历；加 --calendar 时显示万年历中这一天的内容。不打开档案。")},
        {QStringLiteral("server"),
         QStringLiteral("服务器管理员用数据库所有者的身份建立（init）、上传（upload）、升级（upgrade）或恢复（restore）数据库服务器上的档案。")},
        {QStringLiteral("export"),
         QStringLiteral("把在职员工（或一种附属记录、历史记录）导出为 Excel 工作簿，或 CSV、TSV 文本；标准输出上写导出的行数"
                        "（输出到标准输出时只写数据）。")},
        {QStringLiteral("backup"), QStringLiteral("做当天的加密备份 P年月日.mdb（同一天再做时替换当天的备份），标准输出上写备份文件的路径。")},
        {QStringLiteral("report"), QStringLiteral("按报表模板把在职员工的档案或一种附属记录打印成 PDF 文件。")},
        {QStringLiteral("stats"),
         QStringLiteral("按一个统计项统计在职员工人数：制表符分隔的“项目、人数、所占百分比”三列，百分比是保留两位小数的数。")},
        {QStringLiteral("import"),
         QStringLiteral("从 Excel 工作簿登记新员工；加 --update 时按“编号”更新在职员工的档案中工作簿有的各栏（先列出每一项的原值和新值，"
                        "再在一个事务中写入）；加 --table 时为在职员工新增一种附属记录（表头是列表的栏名，有“姓名”栏时须与编号相符），"
                        "加 --template 时写出这种记录的空白导入模板。都先检查全部行，有一处不对就一行也不写入。")},
        {QStringLiteral("restore"), QStringLiteral("用备份文件恢复档案；恢复前的档案另存一份，路径写在标准输出上。")},
        {QStringLiteral("rekey"), QStringLiteral("系统管理员为程序自己的档案换一个数据库密钥（新密钥在密码之后的两行输入）。")},
        {QStringLiteral("compact"), QStringLiteral("压缩和整理档案文件。")},
        {QStringLiteral("history"),
         QStringLiteral("列出变更记录：制表符分隔，第一行是列名。") + QString::fromUtf8(kEscaped)},
        {QStringLiteral("reminders"),
         QStringLiteral("列出即将到期的劳动合同、证件复审、销假和生日：第一行是摘要，其后制表符分隔，第一行是列名。") +
             QString::fromUtf8(kEscaped)},
        {QStringLiteral("check"),
         QStringLiteral("检查档案文件和变更记录的校验链，并与备份文件夹中（或 --anchors 列出的）各次记下的校验链头核对，每个问题写一行；"
                        "没有问题时退出码为 0，并记下现在的校验链头。")},
    };
    const auto found = purposes.find(name);
    // A command without an entry here still gets its help: printCommandHelp leaves the line out
    // when the text is empty.
    return found == purposes.end() ? QString() : found->second;
}

void printCommandHelp(QTextStream &out, const QString &name, const Subcommand &command)
{
    out << "用法：qinghe-cli " << command.usage << "\n";
    if (const QString purpose = subcommandPurpose(name); !purpose.isEmpty())
        out << "说明：" << purpose << "\n";
    const QStringList options = command.options + command.flags;
    out << "选项：\n";
    for (const QString &option : std::as_const(options))
        out << "  " << optionHelp(option) << "\n";
    out << "  --help             显示本说明\n";
    out << "退出码：0 完成；1 失败（原因写在标准错误上）；2 用法错误。\n";
}

void printUsage(QTextStream &out)
{
    out << "用法：qinghe-cli 子命令 [选项]\n"
           "读写档案的子命令先要求操作员（--operator）及其密码（从标准输入读取）。\n"
           "档案正被其他程序使用时最多等待 --wait 秒（默认 " << kDefaultWaitSeconds << " 秒）。\n";
    for (const auto &[name, command] : subcommands())
        out << "  qinghe-cli " << command.usage << "\n";
    out << "“qinghe-cli help 子命令”或“qinghe-cli 子命令 --help”说明子命令的选项；"
           "“qinghe-cli --version”显示版本。\n";
}

} // namespace

// Puts the echo back when the program is stopped in the middle of a password prompt; at any other
// time it does nothing. It uses only the two globals and tcsetattr, which POSIX allows in a signal
// handler, and it must stay that way if it is called from one.
void restoreTerminalNow()
{
    if (g_echoTakenAway)
        tcsetattr(STDIN_FILENO, TCSANOW, &g_terminalBeforePrompt);
}

// The steps go from cheap to costly: general help and version, the lookup of the subcommand,
// parsing, its help, the data folder, the permission, the waiting time, the login, the test for a
// read-only archive, and at last the command. Each step may end the run, so wrong usage is
// reported before a password is asked for and before the archive is opened.
int runCli(const QStringList &args, CliContext &context)
{
    installHistoryCaptions();
    if (args.isEmpty()) {
        printUsage(*context.err); // a usage error, as every other one
        return 2;
    }
    // Only the first argument is looked at here. A --help after the subcommand's name is found by
    // parse and explains that subcommand.
    if (args[0] == QLatin1String("--help") || args[0] == QLatin1String("-h")) {
        printUsage(*context.out);
        return 0;
    }
    if (args[0] == QLatin1String("--version") || args[0] == QLatin1String("-V")) {
        *context.out << "qinghe-cli " << QStringLiteral(QH_VERSION) << "\n";
        return 0;
    }
    if (args[0] == QLatin1String("help")) {
        if (args.size() == 1) {
            printUsage(*context.out);
            return 0;
        }
        const auto asked = subcommands().find(args[1]);
        if (asked == subcommands().end() || args.size() > 2) {
            *context.err << "未知的子命令：" << args.mid(1).join(QLatin1Char(' ')) << "\n";
            printUsage(*context.err);
            return 2;
        }
        printCommandHelp(*context.out, asked->first, asked->second);
        return 0;
    }
    const auto found = subcommands().find(args[0]);
    if (found == subcommands().end()) {
        *context.err << "未知的子命令：" << args[0] << "\n";
        printUsage(*context.err);
        return 2;
    }
    const Subcommand &command = found->second;
    QString error;
    Arguments parsed = parse(args.mid(1), command.options, command.flags, error);
    // parse returns a fresh object without the usage line. It must be filled in before the command
    // or the login runs, since usageError and openAsOperator print it.
    parsed.usage = command.usage;
    if (!error.isEmpty()) {
        *context.err << error << "\n用法：qinghe-cli " << command.usage << "\n";
        return 2;
    }
    if (parsed.help) {
        printCommandHelp(*context.out, args[0], command);
        return 0;
    }
    // Only a subcommand that works on an archive makes the data folder.
    if (context.appDir.isEmpty() && context.prepareAppDir && (command.permission || args[0] == QLatin1String("server"))) {
        QString folderError;
        // The folder is stored in the context because the later steps take the settings file, the
        // default archive and the report templates from there. An empty result means failure, with
        // the reason in folderError.
        context.appDir = context.prepareAppDir(&folderError);
        if (context.appDir.isEmpty()) {
            *context.err << folderError << "\n";
            return 1;
        }
    }
    try {
        // Commands without a login get a null DM_Data and must not use it. They still run inside
        // the try block, because the server command opens its own connection and lets errors
        // through.
        if (!command.permission)
            return command.run(parsed, context, nullptr);
        // A callback's answer replaces the fixed permission entirely, even when it is nullptr;
        // there is no falling back to the entry's own.
        const char *permission = command.permissionFor ? command.permissionFor(parsed) : command.permission;
        if (!permission) {
            *context.err << "用法：qinghe-cli " << command.usage << "\n";
            if (args[0] == QLatin1String("report"))
                *context.err << "可打印的模板：" << printableTemplates().join(QLatin1Char(' ')) << "\n";
            return 2;
        }
        bool validWait = true;
        const QString waitText = parsed.option(QStringLiteral("wait"));
        // Without --wait, validWait keeps its starting value true. toInt sets it to false for text
        // such as "10m", and the range test then catches negative numbers and anything over a
        // week.
        const int waitSeconds = waitText.isEmpty() ? kDefaultWaitSeconds : waitText.toInt(&validWait);
        if (!validWait || waitSeconds < 0 || waitSeconds > kMaxWaitSeconds) {
            *context.err << "--wait 须是 0 到 " << kMaxWaitSeconds << " 之间的秒数\n用法：qinghe-cli " << command.usage
                         << "\n";
            return 2;
        }
        // Declared before the archive, so it is destroyed after it. The waiting thus covers
        // opening and closing as well as the command itself.
        const BusyArchiveWait waiting(waitSeconds, *context.err);
        int status = 1;
        std::unique_ptr<DM_Data> dm = openAsOperator(parsed, permission, context, status);
        if (!dm)
            return status;
        // The reason can be asked only of an open archive, so this comes after the login. Commands
        // that merely read are let through on a read-only archive.
        if (changesArchive(args[0])) {
            if (const QString reason = dm->unwritableReason(); !reason.isEmpty()) {
                *context.err << reason << "\n";
                return 1;
            }
        }
        // The archive stays owned here and is closed when this scope ends; the command gets a
        // plain pointer that is valid for the length of the call.
        return command.run(parsed, context, dm.get());
    } catch (const AppError &e) {
        *context.err << e.message() << "\n";
        return 1;
    } catch (const std::bad_alloc &) {
        // Whatever ran out of memory was undone with its transaction; the job says so and ends.
        *context.err << "内存不足，操作没有完成。\n";
        return 1;
    }
}

} // namespace qh::cli
