#include "Startup.h"

#include "admin/OperatorRules.h"
#include "data/DatabaseKey.h"
#include "maintenance/LeftoverCopies.h"
#include "ui/Dialogs.h"
#include "ui/Msg.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace qh {

std::unique_ptr<DM_Data> createDataModule(const QString &appDir)
{
    // An office's archive on a server, when the settings name one.
    const QString serverUri =
        QSettings(QDir(appDir).filePath(QStringLiteral("qinghe.ini")), QSettings::IniFormat).value(QStringLiteral("server/uri")).toString();
    if (!serverUri.trimmed().isEmpty()) {
        try {
            return DM_Data::openServerForLogin(serverUri.trimmed());
        } catch (const DbError &e) {
            Msg::error(e.message());
            App::requestEnd();
            return nullptr;
        }
    }
    const QString file = QDir(appDir).filePath(QStringLiteral("persondata.mdb"));
    if (!QFileInfo(file).isFile()) {
        Msg::error(QStringLiteral("没有找到数据库文件，请重新安装软件！"));
        App::requestEnd();
        return nullptr;
    }
    // What a program killed on the way left behind (a restore's copy, the
    // decrypted viewing copies of documents) goes before anything else is read.
    removeLeftoverCopies(file);
    try {
        const QString key = settledDatabaseKey(QDir(appDir).filePath(QStringLiteral("qinghe.ini")), file);
        std::unique_ptr<DM_Data> data = DM_Data::openFile(file, key);
        // Working on a file that silently refuses every save would lose the operator's work.
        if (const QString reason = data->unwritableReason(); !reason.isEmpty()) {
            Msg::error(reason.chopped(1) + QStringLiteral("后重新启动软件。"));
            App::requestEnd();
            return nullptr;
        }
        return data;
    } catch (const DbError &e) {
        Msg::error(e.message());
        App::requestEnd();
        return nullptr;
    }
}

} // namespace qh
