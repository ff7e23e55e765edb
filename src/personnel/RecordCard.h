#pragma once

#include <QString>
#include <QStringList>

namespace qh {

class Database;
class ReportEngine;

// The card's field of the employee's scanned documents (kind, title and
// expiry of each; never the files), read per printed card.
inline constexpr const char *kDocumentsField = "Attachments";

// The record card and list printouts (report/baseinfo.rmf) label every item with
// its current caption, head the card with the unit's name, and fill the
// documents field of each card whose row carries the personnel id.
void applyRecordCardCaptions(ReportEngine &engine, Database &db);
// The fields a card may print: the personnel columns and the documents field.
QStringList recordCardFields(Database &db);

// The caption memo of a personnel item on the card ("Meo_Csny" for BirthDate, ...).
QString recordCardMemo(const QString &itemKey);

} // namespace qh
