#include "Startup.h"

#include "data/DatabaseKey.h"
#include "ui/Dialogs.h"
#include "ui/Msg.h"

#include <QDir>
#include <QFileInfo>

namespace qh {

std::unique_ptr<DM_Data> createDataModule(const QString &appDir)
{
    const QString file = QDir(appDir).filePath(QStringLiteral("persondata.mdb"));
    if (!QFileInfo(file).isFile()) {
        Msg::error(QStringLiteral("没有找到数据库文件，请重新安装软件！"));
        App::requestEnd();
        return nullptr;
    }
    try {
        const QString key = databaseKey(QDir(appDir).filePath(QStringLiteral("qinghe.ini")));
        return DM_Data::openFile(file, key);
    } catch (const DbError &e) {
        Msg::error(e.message());
        App::requestEnd();
        return nullptr;
    }
}

} // namespace qh
