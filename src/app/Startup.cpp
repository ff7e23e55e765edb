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
        const QString key = settledDatabaseKey(QDir(appDir).filePath(QStringLiteral("qinghe.ini")), file);
        std::unique_ptr<DM_Data> data = DM_Data::openFile(file, key);
        // Working on a file that silently refuses every save would lose the operator's work.
        if (data->UniCon1().isReadOnly()) {
            Msg::error(QStringLiteral("数据库文件“%1”是只读的，修改将无法保存。请让管理员给这个文件（和它所在的文件夹）"
                                      "写入权限后重新启动软件。")
                           .arg(QDir::toNativeSeparators(file)));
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
