#pragma once

#include <QString>
#include <QVariantList>

namespace qh {

class Database;
class ListModel;

// Rows of current employees for the personnel list: every column but the photo,
// which the list never shows and which would cost memory for nothing.
struct PersonnelFilter {
    QString condition; // SQL with ? placeholders, ANDed with sflz=0; empty for all
    QVariantList params;
};
QString personnelListSql(const QString &condition);
void loadPersonnelList(Database &db, ListModel &list, const PersonnelFilter &filter = {});

} // namespace qh
