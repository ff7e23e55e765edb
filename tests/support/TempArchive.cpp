/*
 * Builds one template database per process and gives each archive object its own copy, so changes
 * made by one test don't reach another. The constructor copies the file and sets the application
 * folder before it opens the copy under the key the template was built with.
 */
#include "TempArchive.h"

#include "data/AppPaths.h"
#include "data/Database.h"
#include "data/DatabaseKey.h"
#include "maintenance/DatabaseBuilder.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace qh::test {

QString TempArchive::key()
{
    return defaultDatabaseKey();
}

QString TempArchive::templateFile()
{
    // Static, so the folder outlives every copy made from it; declared before path, whose
    // initializer needs it.
    static QTemporaryDir holder;
    static const QString path = [] {
        const QString p = QDir(holder.path()).filePath(QStringLiteral("persondata.mdb"));
        buildDeliveredDatabase(QStringLiteral(QH_DELIVER_DIR), p, key(), HashCost::Minimal);
        return p;
    }();
    return path;
}

TempArchive::TempArchive()
{
    const QString target = file(QStringLiteral("persondata.mdb"));
    QFile::copy(templateFile(), target);
    // QFile::copy carries the source's permissions over; the database needs a writable file.
    QFile(target).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    paths::setAppDirForTesting(m_dir.path());
    m_dm = DM_Data::openFile(target, key());
}

TempArchive::~TempArchive()
{
    // Closes the database while its folder still exists: m_dir is removed after this body.
    m_dm.reset();
    paths::setAppDirForTesting(QString());
}

QString TempArchive::file(const QString &name) const
{
    return QDir(m_dir.path()).filePath(name);
}

qint64 TempArchive::addPerson(const QString &bid, const QString &name, int sflz)
{
    const qint64 id = db().nextId(QStringLiteral("baseinfo"));
    db().exec(QStringLiteral("insert into baseinfo (id, BID, Name, sflz) values (?,?,?,?)"), {id, bid, name, sflz});
    return id;
}

void damageMiddlePages(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadWrite))
        return;
    const qint64 pages = f.size() / Database::kCipherPageSize;
    // A file of 100 pages gets 64 bytes overwritten in pages 50, 51 and 52, counted from 0.
    for (qint64 page = pages / 2; page < pages / 2 + 3; ++page) {
        f.seek(page * Database::kCipherPageSize + 200);
        f.write(QByteArray(64, '\x5a'));
    }
}

} // namespace qh::test
