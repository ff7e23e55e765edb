// A clerk's program for the tests of several clerks at once: it connects to a
// server archive and makes a fixed number of mixed writes as the windows make
// them (side records, registrations, edits of a shared employee), one line
// per write on standard output:
//
//   saved ldht 17           a contract with its key
//   saved person C-2-4      a registration with its number
//   saved edit 3            an edit of the shared employee's address (the value written)
//   refused person DUP …    the message the clerk would see
//   refused edit …
//   saved import 300        an import of a workbook's employees, in one transaction
//
//   qh_clerk_job URI OPERATOR COUNT [WORKBOOK]
//
// Every clerk also registers the number "DUP" once, all at about the same time.

#include "data/ChangeLog.h"
#include "data/Database.h"
#include "data/PersonnelItems.h"
#include "data/RowWrites.h"
#include "data/Transaction.h"
#include "personnel/ExcelImport.h"
#include "personnel/PersonEntryRules.h"
#include "personnel/PersonRules.h"
#include "records/RecordKinds.h"
#include "records/RecordRules.h"

#include <QCoreApplication>
#include <QThread>
#include <cstdio>

using namespace qh;

namespace {

void say(const QString &line)
{
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void registerPerson(Database &db, const QString &number)
{
    changelog::CommandScope command(QStringLiteral("档案登记"));
    Transaction transaction(db);
    if (numberHeldByCurrentEmployee(db, number)) {
        say(QStringLiteral("refused person %1 %2").arg(number, duplicateNumberRefusal().text));
        return;
    }
    insertRow(db, QStringLiteral("baseinfo"), QStringLiteral("id"),
              {{QStringLiteral("id"), NewPersonId(db)}, {QStringLiteral("BID"), number},
               {QStringLiteral("Name"), QStringLiteral("登记") + number}, {QStringLiteral("sflz"), 0}});
    transaction.commit();
    say(QStringLiteral("saved person ") + number);
}

// The shared employee's address as an entry window edits it: read when shown,
// saved a moment later onto the row as shown.
void editAddress(Database &db, const QString &value)
{
    const QVariant id = db.scalar(QStringLiteral("select id from baseinfo where BID='0001'"));
    const Record read{{QStringLiteral("Address"), db.scalar(QStringLiteral("select Address from baseinfo where id=?"), {id})}};
    QThread::msleep(2);
    try {
        changelog::CommandScope command(QStringLiteral("档案修改"));
        saveChangedFields(db, QStringLiteral("baseinfo"), QStringLiteral("id"), id, read, read,
                          {{QStringLiteral("Address"), value}});
        say(QStringLiteral("saved edit ") + value);
    } catch (const StaleRowError &stale) {
        QStringList captions;
        for (const QString &column : stale.columns())
            captions << findPersonnelItem(column)->caption;
        say(QStringLiteral("refused edit ") + StaleRowError::messageFor(QStringLiteral("这份档案"), captions, stale.changedBy()));
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4 && args.size() != 5) {
        std::fputs("usage: qh_clerk_job URI OPERATOR COUNT [WORKBOOK]\n", stderr);
        return 2;
    }
    const QString clerk = args[2];
    const int count = args[3].toInt();
    const QString workbook = args.value(4);
    try {
        const std::unique_ptr<Database> db = Database::openServer(args[1]);
        changelog::setOperator(clerk);
        const RecordKind &contracts = *findRecordKind(QStringLiteral("ldht"));
        for (int i = 0; i < count; ++i) {
            if (i == count / 2)
                registerPerson(*db, QStringLiteral("DUP"));
            if (i == count / 3 && !workbook.isEmpty()) {
                // As the import window does: the sheet checked, then written in one transaction.
                const ImportCheck check = checkImportFile(*db, workbook);
                if (check.refusal) {
                    say(QStringLiteral("refused import ") + *check.refusal);
                } else {
                    const ImportOutcome outcome = importChecked(*db, check, QStringLiteral("新员工.xlsx"), tableInserter(*db));
                    say(QStringLiteral("saved import %1").arg(outcome.imported));
                }
            }
            switch (i % 3) {
            case 0: {
                const RecordEntry entry{QStringLiteral("0002"), QStringLiteral("李四"),
                                        {{QStringLiteral("StartDate"), QStringLiteral("2027-01-01")},
                                         {QStringLiteral("EndDate"), QStringLiteral("2029-12-31")}}};
                say(QStringLiteral("saved ldht %1").arg(addRecord(*db, contracts, entry)));
                break;
            }
            case 1:
                registerPerson(*db, QStringLiteral("C-%1-%2").arg(clerk).arg(i));
                break;
            default:
                editAddress(*db, QStringLiteral("%1-%2").arg(clerk).arg(i));
            }
        }
    } catch (const AppError &e) {
        say(QStringLiteral("failed ") + e.message());
        return 1;
    }
    return 0;
}
