#include "RecordCardPrint.h"

#include "admin/CheckPermission.h"
#include "archive/RecordCard.h"
#include "data/AppPaths.h"
#include "data/DM_Data.h"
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
    if (!ReportEngine::templateExists(file))
        return false;
    engine.clear();
    if (!engine.load(file)) {
        Msg::error(engine.error(), QStringLiteral("错误"), parent);
        return false;
    }
    return true;
}

void previewRecordCards(ReportEngine &engine, const ListModel &rows, QWidget *parent)
{
    applyRecordCardCaptions(engine, DM_Data::instance()->UniCon1());
    {
        BusyCursor busy;
        engine.bindList(&rows);
    }
    showReportPreview(engine, parent);
}

void printPersonnelList(const ListModel &personnel, QWidget *parent)
{
    ReportEngine engine;
    if (!loadRecordCard(engine, parent))
        return;
    if (!CheckPermission(QStringLiteral("printinfo")))
        return;
    previewRecordCards(engine, personnel, parent);
}

} // namespace qh
