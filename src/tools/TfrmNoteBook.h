#pragma once

#include "records/TfrmRecordList.h"

namespace qh {

// The list window of a note book: the side-record list window (its entry
// form takes the note book's fields, a standalone kind), with long texts
// running over several lines in their cells.
class TfrmNoteBook : public TfrmRecordList {
    Q_OBJECT
public:
    TfrmNoteBook(DM_Data &data, const RecordKind &kind, QWidget *parent = nullptr);
};

} // namespace qh
