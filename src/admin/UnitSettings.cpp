/*
 * Checks and saves the unit-wide settings and item captions that the system windows edit. A window
 * first takes a snapshot with readShownSettings and later hands it back with the entered values;
 * both are turned into the same list of columns, and saveChangedSettings writes the difference.
 * The saves don't run the checks themselves, so the caller must do that first. Captions live in
 * two tables, zdsz and fieldshow, which are changed together in one transaction.
 */
#include "UnitSettings.h"

#include "data/ChangeLog.h"
#include "data/BaseSettings.h"
#include "data/Database.h"
#include "data/Transaction.h"

#include <QDir>
#include <QFileInfo>

namespace qh {

std::optional<QString> checkUnitInfo(const BaseSettings &unit)
{
    // Trimming here is for the test only, so a name of blanks counts as missing. unitInfoColumns
    // trims again when it builds the value to write.
    if (unit.title.trimmed().isEmpty())
        return QStringLiteral("请填写单位名称！");
    return std::nullopt;
}

ShownSettings readShownSettings(Database &db)
{
    ShownSettings settings;
    // The raw row is kept beside the typed settings because the save compares the stored columns
    // with it to notice a change made by someone else.
    settings.read = changelog::rowRecord(db.query(QStringLiteral("select * from baseset limit 1")));
    settings.shown = readBaseSettings(db);
    return settings;
}

namespace {

// Writes the columns changed between `shown` and `entered`, refusing with the
// items' captions when the stored row changed them meanwhile.
void saveChangedSettings(Database &db, const Record &read, const Record &shown, const Record &entered)
{
    // A stale row is reported by column names, which mean nothing to an operator. They are
    // translated to captions and rethrown as a DbError with a readable message; other exceptions
    // pass through unchanged.
    try {
        saveChangedSoleRow(db, QStringLiteral("baseset"), read, shown, entered);
    } catch (const StaleRowError &stale) {
        QStringList captions;
        for (const QString &column : stale.columns())
            captions << changelog::columnCaption(QStringLiteral("baseset"), column);
        throw DbError(StaleRowError::messageFor(QStringLiteral("这些设置"), captions, stale.changedBy()));
    }
}

// Called once for the shown and once for the entered values. Both calls must use the same
// withTitle, or Title would stand on one side of the comparison only.
Record unitInfoColumns(const BaseSettings &unit, bool withTitle)
{
    Record columns{{QStringLiteral("fr"), unit.fr}, {QStringLiteral("yx"), unit.yx}, {QStringLiteral("dh"), unit.dh},
                   {QStringLiteral("cz"), unit.cz}, {QStringLiteral("dz"), unit.dz}, {QStringLiteral("jj"), unit.jj}};
    if (withTitle)
        columns.prepend({QStringLiteral("Title"), unit.title.trimmed()});
    return columns;
}

Record otherParameterColumns(const BaseSettings &p)
{
    // Switches are turned into 1 or 0, the form in which the columns hold them, so that the two
    // sides compare as numbers.
    Record columns{{QStringLiteral("IsExit"), p.isExit ? 1 : 0},     {QStringLiteral("ishetong"), p.isHetong ? 1 : 0},
                   {QStringLiteral("iszhen"), p.isZhen ? 1 : 0},     {QStringLiteral("isjia"), p.isJia ? 1 : 0},
                   {QStringLiteral("isadd"), p.isAdd ? 1 : 0},       {QStringLiteral("alerhetong"), p.alerHetong},
                   {QStringLiteral("alerzhen"), p.alerZhen},         {QStringLiteral("alerjia"), p.alerJia},
                   {QStringLiteral("id_length"), p.idLength}};
    const QString folder = p.backPath.trimmed();
    // A blank folder adds no column, so the save has nothing to write for BackPath. The default
    // marker is kept literally, because storedFolder would append "/" and it would no longer be
    // recognised as the marker.
    if (!folder.isEmpty())
        columns.append({QStringLiteral("BackPath"), folder == QLatin1String(kDefaultPathMarker) ? folder : storedFolder(folder)});
    return columns;
}

} // namespace

void saveUnitInfo(Database &db, const ShownSettings &before, const BaseSettings &unit, bool withTitle)
{
    // The scope object lives until the function returns, so it must be created before the write it
    // names.
    changelog::CommandScope command(QStringLiteral("单位信息修改"));
    saveChangedSettings(db, before.read, unitInfoColumns(before.shown, withTitle), unitInfoColumns(unit, withTitle));
}

void renameItem(Database &db, const QString &key, const QString &shownName, const QString &newName)
{
    const QString name = newName.trimmed();
    // Opened before the row is read, so that the check, both updates and the log entry belong
    // together; the throws below leave before commit().
    Transaction transaction(db);
    changelog::Entry entry;
    entry.command = QStringLiteral("自定义项目名称");
    entry.table = QStringLiteral("zdsz");
    entry.rowKey = key;
    entry.field = QStringLiteral("项目名称");
    const ResultSet stored =
        db.query(QStringLiteral("select zd_name, old_name, sg from zdsz where biao='baseinfo' and zd=?"), {key});
    // Must come before the row is used: everything below reads row 0 of the result.
    if (stored.isEmpty())
        throw DbError(QStringLiteral("这个项目在数据库中已不存在，名称没有修改。"));
    entry.oldValue = stored.text(0, QStringLiteral("zd_name"));
    // Example: the window showed "A", and another operator has since stored "B". The names differ,
    // so the rename to "C" is refused instead of overwriting "B".
    if (entry.oldValue != shownName)
        throw DbError(QStringLiteral("项目“%1”在打开之后已被其他操作员或程序改名为“%2”。为了不覆盖别人的修改，这次没有保存；"
                                     "请关闭窗口重新打开后再修改。")
                          .arg(shownName, entry.oldValue));
    entry.newValue = name;
    // sg keeps its value when the default caption is typed again.
    const QVariant sg = name == stored.text(0, QStringLiteral("old_name")) ? stored.value(0, QStringLiteral("sg")) : QVariant(0);
    // With default "A" and sg 1, typing "A" writes sg 1 back, while typing "B" writes 0.
    updateWhere(db, QStringLiteral("zdsz"), {{QStringLiteral("biao"), QStringLiteral("baseinfo")}, {QStringLiteral("zd"), key}},
                {{QStringLiteral("zd_name"), name}, {QStringLiteral("sg"), sg}});
    updateWhere(db, QStringLiteral("fieldshow"),
                {{QStringLiteral("field_name"), key}, {QStringLiteral("table_name"), QStringLiteral("baseinfo")}},
                {{QStringLiteral("f_name"), name}});
    // Typing the current name again still runs the updates but leaves no entry in the change log.
    if (entry.oldValue != entry.newValue)
        changelog::appendEntry(db, entry);
    transaction.commit();
}

void restoreDefaultItemNames(Database &db)
{
    Transaction transaction(db);
    // Each item and its grid caption back to the item's default.
    const ResultSet items = db.query(QStringLiteral("select zd, old_name from zdsz where biao='baseinfo'"));
    // Renames made elsewhere since the window opened are reset as well, since no shown name is
    // compared here.
    for (int r = 0; r < items.rowCount(); ++r) {
        const QString key = items.text(r, QStringLiteral("zd"));
        const QString caption = items.text(r, QStringLiteral("old_name"));
        updateWhere(db, QStringLiteral("zdsz"), {{QStringLiteral("biao"), QStringLiteral("baseinfo")}, {QStringLiteral("zd"), key}},
                    {{QStringLiteral("zd_name"), caption}, {QStringLiteral("sg"), 1}});
        updateWhere(db, QStringLiteral("fieldshow"),
                    {{QStringLiteral("field_name"), key}, {QStringLiteral("table_name"), QStringLiteral("baseinfo")}},
                    {{QStringLiteral("f_name"), caption}});
    }
    // One entry stands for the whole reset, so it carries no row key, field or old value. It is
    // written even when no item was found.
    changelog::Entry entry;
    entry.command = QStringLiteral("自定义项目名称");
    entry.table = QStringLiteral("zdsz");
    entry.newValue = QStringLiteral("全部项目名称恢复为默认名称");
    changelog::appendEntry(db, entry);
    transaction.commit();
}

std::optional<ParameterRefusal> checkOtherParameters(const BaseSettings &p)
{
    // The first failing check wins, so the operator gets one message and one box to correct at a
    // time.
    if (p.alerHetong == 0)
        return ParameterRefusal{QStringLiteral("合同到期提醒天数不能为零！"), ParameterBox::ContractDays};
    if (p.alerZhen == 0)
        return ParameterRefusal{QStringLiteral("证件复审到期提醒天数不能为零！"), ParameterBox::CertificateDays};
    if (p.alerJia == 0)
        return ParameterRefusal{QStringLiteral("销假到期提醒天数不能为零！"), ParameterBox::LeaveDays};
    if (p.idLength == 0)
        return ParameterRefusal{QStringLiteral("编号位数不能为零！"), ParameterBox::Digits};
    // 8 digits pass and 9 are refused; zero has already been caught above with its own message.
    if (p.idLength >= 9)
        return ParameterRefusal{QStringLiteral("编号位数最多只能为8位！"), ParameterBox::Digits};
    return std::nullopt;
}

void saveOtherParameters(Database &db, const ShownSettings &before, const BaseSettings &p)
{
    changelog::CommandScope command(QStringLiteral("其它参数设置"));
    saveChangedSettings(db, before.read, otherParameterColumns(before.shown), otherParameterColumns(p));
}

QString storedFolder(const QString &folder)
{
    QString path = QDir::fromNativeSeparators(folder.trimmed());
    // An empty folder stays empty, since a lone "/" would mean the root directory. "data/bak"
    // becomes "data/bak/", and "data/bak/" is left alone.
    if (!path.isEmpty() && !path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

QString shownBackgroundPicture(const QString &picPath, const QString &appDir)
{
    const QString stored = picPath.trimmed();
    // A blank path is replaced by the default marker, so both take the same route to the default
    // picture.
    const QString file = stored.isEmpty() ? backgroundPicture(QLatin1String(kDefaultPathMarker), appDir)
                                          : backgroundPicture(stored, appDir);
    // isFile() is also false for a directory, so a path that names a folder gives an empty result
    // too.
    return QFileInfo(file).isFile() ? file : QString();
}

void saveBackgroundPicture(Database &db, const QString &path)
{
    // Written directly, without a snapshot to compare: the last save wins.
    writeBaseSettings(db, {{QStringLiteral("PicPath"), path.trimmed()}});
}

} // namespace qh
