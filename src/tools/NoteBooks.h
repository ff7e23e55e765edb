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

} // namespace qh
