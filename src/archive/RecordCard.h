#pragma once

#include <QString>

namespace qh {

class Database;
class ReportEngine;

// The record card and list printouts (report/baseinfo.rmf) label every item with
// its current caption and head the card with the unit's name.
void applyRecordCardCaptions(ReportEngine &engine, Database &db);

// The caption memo of a personnel item on the card ("Meo_Csny" for BirthDate, ...).
QString recordCardMemo(const QString &itemKey);

} // namespace qh
