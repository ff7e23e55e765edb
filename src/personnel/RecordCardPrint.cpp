/*
 * Prints record cards by loading the template, labelling it, binding the rows and opening the
 * preview. loadRecordCard must succeed before previewRecordCards is called, because the latter
 * works on whatever template the engine holds. printPersonnelList runs the whole sequence for the
 * main list and adds a source for the photos.
 */
#include "RecordCardPrint.h"

#include "admin/CheckPermission.h"
#include "personnel/RecordCard.h"
#include "data/AppPaths.h"
#include "data/DM_Data.h"
#include "data/Database.h"
#include "data/ListModel.h"
#include "report/ReportEngine.h"
#include "report/TfrmPreview.h"
#include "ui/BusyCursor.h"
#include "ui/Msg.h"

#include <QDir>

namespace qh {

QString recordCardTemplateFile()
{
    return QDir(paths::reportFolder()).filePath(QStringLiteral("baseinfo.rmf"));
}

bool loadRecordCard(ReportEngine &engine, QWidget *parent)
{
    const QString file = recordCardTemplateFile();
    if (!templateAvailable(file))
        return false;
    // Drops what an earlier load left, so an engine can be used again.
    engine.clear();
    if (!engine.load(file)) {
        Msg::error(engine.error(), QStringLiteral("错误"), parent);
        return false;
    }
    return true;
}

void previewRecordCards(ReportEngine &engine, Database &db, const ListModel &rows, QWidget *parent)
{
    applyRecordCardCaptions(engine, db);
    {
        // The inner block ends the busy cursor before the preview opens.
        BusyCursor busy;
        engine.bindList(&rows);
    }
    showReportPreview(engine, parent);
}

void printPersonnelList(DM_Data &data, QWidget *parent)
{
    ReportEngine engine;
    if (!loadRecordCard(engine, parent))
        return;
    if (!CheckPermission(QStringLiteral("printinfo")))
        return;
    // The personnel list holds no photos; each printed card reads its own.
    Database &db = data.UniCon1();
    // Other picture fields get empty data. The photo is found by the row's id, so the bound list
    // must carry that column. Engine and lambda both refer to things used only during this call,
    // so the preview must be finished with them before it returns.
    engine.setPictureSource([&db](const ResultSet &rows, int row, const QString &field) {
        if (field.compare(QLatin1String("photo"), Qt::CaseInsensitive) != 0)
            return QByteArray();
        return db.scalar(QStringLiteral("select photo from baseinfo where id=?"), {rows.value(row, QStringLiteral("id"))})
            .toByteArray();
    });
    previewRecordCards(engine, db, data.UniQuery1(), parent);
}

} // namespace qh
