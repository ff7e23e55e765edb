/*
 * Defines which personnel items form the three field groups and in what sequence. Each list is
 * built on the first call by looking its column names up with personnelItem, and then lives until
 * the program ends, so pointers to its elements stay valid.
 */
#include "PersonFields.h"

#include <initializer_list>

namespace qh {

namespace {

QVector<PersonField> itemsOf(std::initializer_list<const char *> columns)
{
    QVector<PersonField> fields;
    for (const char *column : columns)
        fields << personnelItem(column);
    return fields;
}

} // namespace

const QVector<PersonField> &basicInfoFields()
{
    // PersonForm places these three to a row and chains its editors in the same sequence, so
    // moving a name changes both.
    static const QVector<PersonField> fields =
        itemsOf({"BID", "Name", "Sex", "BirthDate", "NativePlace", "Nation", "Polity", "PolityDate", "Marriage", "Literacy",
                 "School", "Specialty", "Hukou", "JobDate", "Phone1", "Mobile", "CodeID", "Email", "regdate", "reguser",
                 "Address", "gl", "Interest", "Cym", "Bysj", "dah"});
    return fields;
}

const QVector<PersonField> &unitInfoFields()
{
    static const QVector<PersonField> fields =
        itemsOf({"Department", "Technical", "TechnicalDate", "Business", "BusinessDate", "WorkType", "EmployDate", "bdwgl",
                 "Gongzi", "Zhufang", "Yanglao", "Yiliao", "Hkgk", "hkgksj", "zzdjqk", "jhsyqk", "hkqcsj", "ndkhqk"});
    return fields;
}

const QVector<PersonField> &memoFields()
{
    static const QVector<PersonField> fields = itemsOf({"grjl", "jtcy", "xljy", "jckh", "gzjl"});
    return fields;
}

const char *fieldObjectPrefix()
{
    return "fld_";
}

} // namespace qh
