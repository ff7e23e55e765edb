#include "DocumentTables.h"

#include "Database.h"
#include "Transaction.h"

namespace qh::documents {

const QStringList &defaultKinds()
{
    static const QStringList kinds = {QStringLiteral("身份证"), QStringLiteral("学历证书"), QStringLiteral("劳动合同"),
                                      QStringLiteral("资格证书"), QStringLiteral("其他")};
    return kinds;
}

void ensureTables(Database &db)
{
    Transaction transaction(db);
    // Content is the last column: a row's other cells stay on its first page,
    // so the lists read them without touching the file's bytes.
    db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS fujian (ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                           "PID INTEGER NOT NULL, Kind TEXT, Title TEXT, Expiry TEXT, FileName TEXT, "
                           "FileSize INTEGER NOT NULL DEFAULT 0, AddedBy TEXT, AddedDate TEXT, Content BLOB)"));
    db.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_fujian_pid ON fujian(PID)"));
    db.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_fujian_expiry ON fujian(Expiry)"));
    if (!db.hasTable(QLatin1String(kKindTable))) {
        db.exec(QStringLiteral("CREATE TABLE fujian_set (id INTEGER PRIMARY KEY, fujianlx TEXT)"));
        for (qsizetype i = 0; i < defaultKinds().size(); ++i)
            db.exec(QStringLiteral("insert into fujian_set (id, fujianlx) values (?, ?)"), {i + 1, defaultKinds().at(i)});
    }
    transaction.commit();
}

} // namespace qh::documents
