#pragma once

#include <QString>

class QWidget;

namespace qh {

class DM_Data;
class Database;
class ListModel;
class ReportEngine;

// report/baseinfo.rmf beside the executable: the card and the list printout.
QString recordCardTemplateFile();

// Clears the engine and loads report/baseinfo.rmf; shows the missing-file or
// load error and answers false when it cannot.
bool loadRecordCard(ReportEngine &engine, QWidget *parent);

// Labels the loaded card with the current captions and previews one card per row of `rows`.
void previewRecordCards(ReportEngine &engine, Database &db, const ListModel &rows, QWidget *parent);

// 打印(&P): the card of every employee of the personnel list, in its order
// (template first, then the printinfo permission).
void printPersonnelList(DM_Data &data, QWidget *parent);

} // namespace qh
