/*
 * Builds the archive that fault sweeps start from and prints one aligned line of figures per write
 * path.
 */
#include "SweepArchives.h"

#include <cstdio>

namespace qh::test {

void threeEmployees(TempArchive &archive)
{
    // Contract IDs are set to 1, 2 and 3 to match employees 0001 to 0003, so a sweep can name the
    // record it changes by a fixed ID.
    for (int i = 1; i <= 3; ++i) {
        archive.addPerson(QStringLiteral("000%1").arg(i), QStringLiteral("员工%1").arg(i));
        archive.db().exec(QStringLiteral("update baseinfo set Department='技术部' where BID=?"), {QStringLiteral("000%1").arg(i)});
        archive.db().exec(QStringLiteral("insert into ldht (ID, BID, StartDate, EndDate) values (?, ?, '2024-01-01', '2026-12-31')"),
                          {i, QStringLiteral("000%1").arg(i)});
    }
    archive.db().exec(QStringLiteral("insert into qingjia (ID, BID, Qjrq, Qjts, Yuanyin, Xjrq, Zt) values "
                                     "(1, '0001', '2026-12-01', 3, '事假', '2026-12-04', '未销假')"));
}

void report(const char *name, const SweepFigures &f)
{
    std::printf("%-28s %4d fault points, %4d runs told the operator, %4d absorbed by the engine\n", name, f.points,
                f.told, f.unharmed);
}


} // namespace qh::test
