/*
 * Maps a report template's file name to the statement, permission and department column behind its
 * printout, with the employee card handled apart from the record kinds.
 */
#include "PrintedLists.h"

#include "RecordKinds.h"

#include <QFileInfo>

namespace qh {

std::optional<PrintedList> printedList(const QString &templ)
{
    const QString name = QFileInfo(templ).fileName();
    if (name == QLatin1String("baseinfo.rmf"))
        return PrintedList{name, QStringLiteral("select * from baseinfo where sflz=0"), "printinfo",
                           QStringLiteral("Department")};
    for (const RecordKind &kind : recordKinds()) {
        // The condition "1" is true for every row, so the printout covers the kind's whole list.
        if (name == QLatin1String(kind.reportTemplate))
            return PrintedList{name, recordSelectSql(kind, QStringLiteral("1")), kind.permission,
                               QStringLiteral("baseinfo.Department")};
    }
    return std::nullopt;
}

QStringList printableTemplates()
{
    QStringList names{QStringLiteral("baseinfo.rmf")};
    for (const RecordKind &kind : recordKinds())
        names << QLatin1String(kind.reportTemplate);
    return names;
}

} // namespace qh
