#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace qh {

class Database;
class ListModel;

// What the change history window and `qinghe-cli history` look for; empty
// parts match everything.
struct HistoryFilter {
    QDate from;
    QDate to;
    QString operatorName;
    QString employee; // number or name at the time of the change
    QString table;    // the table's name in the archive
    QString field;    // part of the item's caption
};

// Lets the history name tables and columns as the windows do (the personnel
// items, the side records' fields, code tables, permissions). Both programs
// install it before the first write.
void installHistoryCaptions();

// The tables an entry may name, as (name, caption), in the order the search offers them.
QList<QPair<QString, QString>> historyTables();

// The page of entries before `beforeId` (0: the newest), newest first, at
// most `pageSize` of them, into the list: id, at, operator, command, BID,
// name, tbl (its caption), field, old_value, new_value.
void openHistoryPage(Database &db, ListModel &list, const HistoryFilter &filter, qint64 beforeId, int pageSize);
qint64 countHistory(Database &db, const HistoryFilter &filter);

// Every matching entry, oldest first, as tab-separated lines (the command line's output).
void forEachHistoryLine(Database &db, const HistoryFilter &filter, const std::function<void(const QString &)> &line);

} // namespace qh
