// Build step: writes the delivered persondata.mdb from the deliver folder.
// Usage: qinghe-mkdb DELIVER_DIR TARGET_FILE

#include "data/DbError.h"
#include "maintenance/DatabaseBuilder.h"
#include "data/DatabaseKey.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: qinghe-mkdb DELIVER_DIR TARGET_FILE\n");
        return 2;
    }
    try {
        qh::buildDeliveredDatabase(args[1], args[2], qh::defaultDatabaseKey());
    } catch (const qh::DbError &e) {
        std::fprintf(stderr, "qinghe-mkdb: %s\n", e.what());
        return 1;
    }
    return 0;
}
