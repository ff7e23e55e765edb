#pragma once

#include "records/RecordKinds.h"
#include "records/RecordRules.h"

#include <QHash>
#include <optional>

namespace qh {

class Database;
class ListModel;

// The two note books of the tools menu, in the shape of the side-record
// windows but lighter: free-standing rows (no employee number), no permission
// checks inside the window, no report design.
const RecordKind &addressBook(); // "人员通讯录", table address
const RecordKind &dailyNotes();  // "日常记事", table daily

// The entry form's texts by column. Required fields first (caption "提示"),
// then the single-quote checks; the texts are trimmed on the way.
std::optional<RecordRefusal> checkNoteEntry(const RecordKind &kind, QHash<QString, QString> &values);

// Adds the row in one transaction (id = the last id + 1) and returns its id.
qint64 addNote(Database &db, const RecordKind &kind, const QHash<QString, QString> &values);
// Changes exactly the row with the id, in one transaction.
void changeNote(Database &db, const RecordKind &kind, qint64 id, const QHash<QString, QString> &values);

} // namespace qh
