/*
 * Reads and writes the one row of table baseset and resolves the two paths stored in it. Reading
 * takes the whole row, while writing passes on just the columns given. The path functions work on
 * plain strings and need no database.
 */
#include "BaseSettings.h"

#include "RowWrites.h"

#include "ChangeLog.h"
#include "Transaction.h"
#include "Database.h"

#include <QDir>

namespace qh {

BaseSettings readBaseSettings(Database &db)
{
    const ResultSet rs = db.query(QStringLiteral("select * from baseset limit 1"));
    BaseSettings s;
    s.title = rs.text(0, QStringLiteral("Title"));
    s.fr = rs.text(0, QStringLiteral("fr"));
    s.yx = rs.text(0, QStringLiteral("yx"));
    s.dh = rs.text(0, QStringLiteral("dh"));
    s.cz = rs.text(0, QStringLiteral("cz"));
    s.dz = rs.text(0, QStringLiteral("dz"));
    s.jj = rs.text(0, QStringLiteral("jj"));
    s.leftWidth = int(rs.integer(0, QStringLiteral("left_width")));
    s.isBirth = rs.yes(0, QStringLiteral("IsBirth"));
    s.alerDays = int(rs.integer(0, QStringLiteral("AlerDays")));
    s.isExit = rs.yes(0, QStringLiteral("IsExit"));
    s.isHetong = rs.yes(0, QStringLiteral("ishetong"));
    s.alerHetong = int(rs.integer(0, QStringLiteral("alerhetong")));
    s.isZhen = rs.yes(0, QStringLiteral("iszhen"));
    s.alerZhen = int(rs.integer(0, QStringLiteral("alerzhen")));
    s.isJia = rs.yes(0, QStringLiteral("isjia"));
    s.alerJia = int(rs.integer(0, QStringLiteral("alerjia")));
    // Both paths are returned as stored, marker included, so saving a value that was read keeps
    // the marker; callers resolve it with backupFolder and backgroundPicture.
    s.backPath = rs.text(0, QStringLiteral("BackPath"));
    s.picPath = rs.text(0, QStringLiteral("PicPath"));
    s.idLength = int(rs.integer(0, QStringLiteral("id_length")));
    s.isAdd = rs.yes(0, QStringLiteral("isadd"));
    return s;
}

void writeBaseSettings(Database &db, const Record &columns)
{
    updateSoleRow(db, QStringLiteral("baseset"), columns);
}

QString backupFolder(const QString &backPath, const QString &appDir)
{
    // With appDir "/data", the marker gives "/data/backup/". Another value is returned as it
    // stands, with no slash added.
    if (backPath == QLatin1String(kDefaultPathMarker))
        return QDir(appDir).filePath(QStringLiteral("backup")) + QLatin1Char('/');
    return backPath;
}

QString backgroundPicture(const QString &picPath, const QString &appDir)
{
    // With appDir "/data", the marker gives "/data/background.jpg".
    if (picPath == QLatin1String(kDefaultPathMarker))
        return QDir(appDir).filePath(QStringLiteral("background.jpg"));
    return picPath;
}

} // namespace qh
