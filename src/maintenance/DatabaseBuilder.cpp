/*
 * Builds a new archive from the delivered scripts and postcode list, and adds an administrator
 * holding each permission in the catalogue. Everything is written to a partial file in one
 * transaction, and the target is touched only after the commit. An error before that leaves an
 * existing target as it was.
 */
#include "DatabaseBuilder.h"

#include "admin/PermissionCatalog.h"
#include "data/ChangeLog.h"
#include "data/SchemaUpgrade.h"
#include "data/Database.h"
#include "data/Transaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qh {

namespace {

QString readUtf8File(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    QString text = QString::fromUtf8(file.readAll());
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

// The file is cut at line ends before quotes are looked at, so a quoted field cannot span lines.
// The first line that is not blank is taken as the header and skipped.
void loadPostcodes(Database &db, const QString &csvPath)
{
    const QStringList lines = readUtf8File(csvPath).split(QLatin1Char('\n'));
    bool header = true;
    for (QString line : lines) {
        // Also drops the carriage return that Windows line ends leave behind.
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        if (header) { // province,city,tel_id,post_id
            header = false;
            continue;
        }
        const QStringList f = splitCsvLine(line);
        // A wrong field count throws, which abandons the whole build instead of loading a partial
        // list.
        if (f.size() != 4)
            throw DbError(QStringLiteral("bad postcode line: %1").arg(line));
        db.exec(QStringLiteral("insert into ybqh (province, city, tel_id, post_id) values (?,?,?,?)"),
                {f[0], f[1], f[2], f[3]});
    }
}

void addAdministrator(Database &db, HashCost cost)
{
    QStringList columns{QStringLiteral("username"), QStringLiteral("userpass")};
    QStringList marks{QStringLiteral("?"), QStringLiteral("?")};
    QVariantList params{administratorName(), hashPassword(initialAdministratorPassword(), cost)};
    // Columns and marks grow together, while params keeps its two values. With permissions a and b
    // the statement becomes (username,userpass,a,b) values (?,?,1,1).
    for (const Permission &p : permissionCatalog()) {
        columns << QString::fromLatin1(p.column);
        marks << QStringLiteral("1");
    }
    db.exec(QStringLiteral("insert into operator (%1) values (%2)")
                .arg(columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
            params);
}

} // namespace

// Walks the line once, with quoted telling whether a comma separates or belongs to the field. For
// example, x,"b,""c""" gives the two fields x and b,"c". An empty line gives one empty field, and
// fields are trimmed even when quoted.
QStringList splitCsvLine(const QString &line)
{
    QStringList fields;
    QString current;
    bool quoted = false;
    for (int i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < line.size() && line.at(i + 1) == QLatin1Char('"')) {
                    current += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                current += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            fields << current.trimmed();
            current.clear();
        } else {
            current += c;
        }
    }
    fields << current.trimmed();
    return fields;
}

void buildDeliveredDatabase(const QString &deliverDir, const QString &target, const QString &key, HashCost cost)
{
    const QDir dir(deliverDir);
    const QString schema = readUtf8File(dir.filePath(QStringLiteral("db/schema.sql")));
    const QString seed = readUtf8File(dir.filePath(QStringLiteral("db/seed.sql")));

    // Build beside the target and move into place, so a failed build never leaves half a file.
    const QString partial = target + QStringLiteral(".part");
    QFile::remove(partial);
    QDir().mkpath(QFileInfo(target).absolutePath());
    {
        // The inner scope closes the database before the file is moved.
        auto db = Database::create(partial, key);
        Transaction tx(*db);
        db->execScript(schema);
        db->execScript(seed);
        loadPostcodes(*db, dir.filePath(QStringLiteral("db/ybqh.csv")));
        addAdministrator(*db, cost);
        upgradeSchema(*db);
        tx.commit();
    }
    // QFile::rename does not overwrite an existing file, so the old target has to go first.
    QFile::remove(target);
    if (!QFile::rename(partial, target))
        throw DbError(QStringLiteral("cannot move %1 to %2").arg(partial, target));
}

} // namespace qh
