/*
 * Builds the query for current employees and opens the personnel list with it, ordered by id.
 */
#include "PersonnelList.h"

#include "data/ListModel.h"

namespace qh {

QString personnelListSql(const QString &condition)
{
    // The photo column is left out, so opening the list does not fetch picture data; p_type is
    // still included.
    static const QString columns = QStringLiteral(
        "id, BID, Name, Cym, Sex, Nation, BirthDate, NativePlace, Polity, PolityDate, Marriage, Address, Hukou, "
        "Literacy, Specialty, School, Bysj, CodeID, Phone1, Mobile, Email, Interest, JobDate, gl, EmployDate, "
        "bdwgl, Hkgk, hkgksj, hkqcsj, WorkType, Department, Technical, TechnicalDate, Business, BusinessDate, "
        "zzdjqk, jhsyqk, ndkhqk, Gongzi, Yiliao, Yanglao, Zhufang, grjl, jtcy, xljy, jckh, gzjl, dah, reguser, "
        "regdate, p_type, sflz, df_scjfsj, df_ljjfcs");
    // The parentheses keep an "or" in the condition from bypassing the sflz test, as "and" binds
    // tighter.
    const QString where = condition.isEmpty() ? QStringLiteral("sflz=0")
                                              : QStringLiteral("(%1) and sflz=0").arg(condition);
    return QStringLiteral("select %1 from baseinfo where %2 order by id").arg(columns, where);
}

void loadPersonnelList(Database &db, ListModel &list, const PersonnelFilter &filter)
{
    list.open(db, personnelListSql(filter.condition), filter.params);
    // Names the table and key column for writes made through the list.
    list.setWriteTarget(QStringLiteral("baseinfo"), QStringLiteral("id"));
}

} // namespace qh
