#include "FaultSweep.h"

#include "FaultVfs.h"

#include "data/DbError.h"

#include <QCryptographicHash>
#include <gtest/gtest.h>

namespace qh::test {

QByteArray archiveDump(Database &db)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const ResultSet tables = db.query(QStringLiteral("select name from sqlite_master where type='table' order by name"));
    for (int t = 0; t < tables.rowCount(); ++t) {
        const QString table = tables.text(t, QStringLiteral("name"));
        hash.addData(table.toUtf8());
        // A history entry's time and the hash over it differ from run to run, and
        // so does a password's salted hash; what they say does not (a password
        // change leaves its history entry).
        QString columns = QStringLiteral("*");
        if (table == QLatin1String("changelog")) {
            columns = QStringLiteral("id, operator, command, tbl, rowkey, BID, name, field, old_value, new_value");
        } else if (table == QLatin1String("operator")) {
            QStringList names = db.columnNames(table);
            names.removeAll(QStringLiteral("userpass"));
            columns = names.join(QLatin1Char(',')) + QStringLiteral(", userpass <> ''");
        }
        const ResultSet rows = db.query(
            QStringLiteral("select %1 from %2 order by rowid").arg(columns, Database::quoteIdentifier(table)));
        // Cell by cell: a packed row's bytes also say which earlier row a
        // repeated text lives in, which is how it was read, not what it holds.
        for (int r = 0; r < rows.rowCount(); ++r) {
            for (int c = 0; c < rows.columnCount(); ++c) {
                const QByteArrayView bytes = RowBuffer::cellBytes(rows.rawRow(r), rows.columnCount(), c);
                const char type = char(RowBuffer::cellType(rows.rawRow(r), rows.columnCount(), c));
                hash.addData(QByteArrayView(&type, 1));
                hash.addData(QByteArray::number(bytes.size()));
                hash.addData(bytes);
            }
        }
    }
    return hash.result();
}

namespace {

// What the archive looks like after a run with a fault at `point`.
void checkAfterFault(const WritePath &path, TempArchive &archive, const QByteArray &before, const QByteArray &after,
                     bool told, SweepFigures &figures, const std::string &where)
{
    Database &db = archive.db();
    EXPECT_FALSE(db.inTransaction()) << where << ": a transaction was left open";
    EXPECT_EQ(db.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok")) << where;
    const QByteArray now = archiveDump(db);
    EXPECT_TRUE(now == before || now == after) << where << ": the archive holds neither the old nor the new data";
    if (now == before && path.changesArchive) {
        EXPECT_TRUE(told) << where << ": the write did not happen and nobody was told";
    }
    if (path.checkOutput) {
        SCOPED_TRACE(where);
        path.checkOutput(archive, told);
    }
    figures.told += told ? 1 : 0;
    figures.unharmed += (!told && now == after) ? 1 : 0;
    if (path.check)
        path.check(archive);
    // The next write on the same connection goes through.
    db.exec(QStringLiteral("insert into daily (id, DailyTitle) values (?, 'after the fault')"), {db.nextId(QStringLiteral("daily"))});
    db.exec(QStringLiteral("delete from daily where DailyTitle='after the fault'"));
}

} // namespace

SweepFigures sweepWritePath(const WritePath &path)
{
    faults::install();
    SweepFigures figures;
    TempArchive archive;
    path.prepare(archive);
    // Each run starts from this copy, put back page by page (no faults meanwhile).
    const QString pristineFile = archive.file(QStringLiteral("sweep-start.mdb"));
    archive.db().backupTo(pristineFile);
    const std::unique_ptr<Database> pristine = Database::open(pristineFile, TempArchive::key());
    const QByteArray before = archiveDump(archive.db());
    {
        const faults::Stopper stopper;
        faults::count();
        path.write(archive);
        figures.points = faults::calls();
    }
    const QByteArray after = archiveDump(archive.db());
    if (path.changesArchive) {
        EXPECT_NE(before, after) << path.name << ": the write changed nothing";
    } else {
        EXPECT_EQ(before, after) << path.name << ": the write changed the archive";
    }
    for (const bool diskFull : {false, true}) {
        for (int point = 1; point <= figures.points; ++point) {
            archive.db().restoreFrom(*pristine);
            const std::string where = std::string(path.name) + (diskFull ? ", disk full from call " : ", I/O error at call ") +
                std::to_string(point);
            bool told = false;
            {
                const faults::Stopper stopper;
                faults::failAt(point, diskFull, diskFull ? faults::Failure::DiskFull : faults::Failure::IoError);
                try {
                    path.write(archive);
                } catch (const AppError &e) {
                    told = !e.message().isEmpty();
                } catch (const std::exception &e) {
                    ADD_FAILURE() << where << ": " << e.what();
                }
            }
            checkAfterFault(path, archive, before, after, told, figures, where);
            if (::testing::Test::HasFailure())
                return figures; // the first finding is the one to read
        }
    }
    return figures;
}

} // namespace qh::test
