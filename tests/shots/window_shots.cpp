// Development aid: shows windows on a scratch copy of the delivered database and
// saves a picture of each, to look at labels, layout and glyphs.
// Usage: qinghe-shots OUTPUT_DIR   (run under a display, e.g. Xvfb)

#include "support/TempArchive.h"

#include "admin/PasswordHash.h"
#include "admin/Session.h"
#include "admin/TfrmCzy.h"
#include "admin/TfrmQuanxian.h"
#include "app/AppInfo.h"
#include "app/LoginWindows.h"

#include <QApplication>
#include <QDir>
#include <QThread>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

void shoot(QWidget *window, const QString &file)
{
    window->show();
    window->activateWindow();
    for (int i = 0; i < 20; ++i) {
        QApplication::processEvents();
        QThread::msleep(10);
    }
    window->grab().save(file);
    std::printf("%s\n", qPrintable(file));
    window->close();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    qh::applyApplicationFont();
    qh::setDefaultHashCost(qh::HashCost::Minimal);
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath());
    qh::test::TempArchive archive;
    qh::session().currentOperator = qh::administratorName();

    const std::vector<std::pair<QString, std::function<QWidget *()>>> windows = {
        {QStringLiteral("login"), [] { return new qh::TfrmLogin; }},
        {QStringLiteral("relogin"), [] { return new qh::TfrmReLogin; }},
        {QStringLiteral("lock"), [] { return new qh::TfrmLock; }},
        {QStringLiteral("modifypass"), [] { return new qh::TfrmModifyPass; }},
        {QStringLiteral("operators"), [] { return new qh::TfrmCzy; }},
        {QStringLiteral("permissions"), [] { return new qh::TfrmQuanxian; }},
    };
    for (const auto &[name, make] : windows) {
        std::unique_ptr<QWidget> window(make());
        qh::session().loginSucceeded = true; // keep the login and lock windows from ending anything
        shoot(window.get(), out.filePath(name + QStringLiteral(".png")));
    }
    return 0;
}
