#include "support/TempArchive.h"
#include "support/UiDriver.h"

#include "app/HelpKey.h"
#include "app/MainCommands.h"
#include "app/TfrmMain.h"
#include "admin/Session.h"
#include "admin/PasswordHash.h"
#include "personnel/TfrmImport.h"
#include "ui/TestRecorder.h"

#include <QAction>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

using namespace qh;
using namespace qh::test;
using qh::ui::TestRecorder;

namespace {

const QString kHelpDir = QStringLiteral(QH_APP_DIR "/help");

QString manualText()
{
    QFile file(kHelpDir + QStringLiteral("/index.html"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << "the staged manual is missing";
    return QString::fromUtf8(file.readAll());
}

QSet<QString> matches(const QString &text, const QString &pattern)
{
    QSet<QString> found;
    const QRegularExpression re(pattern);
    for (auto it = re.globalMatch(text); it.hasNext();)
        found.insert(it.next().captured(1));
    return found;
}

} // namespace

TEST(Manual, EveryMainWindowCommandHasASection)
{
    const QSet<QString> ids = matches(manualText(), QStringLiteral("\\bid=\"([^\"]+)\""));
    for (const MainCommand &command : mainCommands())
        EXPECT_TRUE(ids.contains(QStringLiteral("cmd-") + QLatin1String(command.id)))
            << command.id << " (" << command.caption << ") has no section";
}

TEST(Manual, EveryPictureAndLinkItReferencesExists)
{
    const QString text = manualText();
    const QSet<QString> pictures = matches(text, QStringLiteral("<img src=\"([^\"]+)\""));
    EXPECT_GE(pictures.size(), 50);
    for (const QString &picture : pictures)
        EXPECT_TRUE(QFileInfo::exists(QDir(kHelpDir).filePath(picture))) << picture.toStdString();
    const QSet<QString> ids = matches(text, QStringLiteral("\\bid=\"([^\"]+)\""));
    for (const QString &link : matches(text, QStringLiteral("href=\"#([^\"]+)\"")))
        EXPECT_TRUE(ids.contains(link)) << "a link to the missing section #" << link.toStdString();
}

TEST(Manual, EveryNamedWindowHasTheSectionItsF1Opens)
{
    const QSet<QString> ids = matches(manualText(), QStringLiteral("\\bid=\"([^\"]+)\""));
    QSet<QString> windows;
    QDirIterator sources(QStringLiteral(QH_TESTS_DIR "/../src"), {QStringLiteral("*.cpp")}, QDir::Files,
                         QDirIterator::Subdirectories);
    while (sources.hasNext()) {
        QFile file(sources.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        windows += matches(QString::fromUtf8(file.readAll()),
                           QStringLiteral("setObjectName\\(QStringLiteral\\(\"(frm[A-Za-z_]+)\"\\)\\)"));
    }
    EXPECT_GE(windows.size(), 35);
    for (const QString &window : windows)
        EXPECT_TRUE(ids.contains(window)) << window.toStdString() << " has no section for its F1";
}

TEST(Manual, F1InAWindowOpensItsSectionAndTheMainCommandOpensTheStart)
{
    TempArchive archive;
    ASSERT_TRUE(QDir().mkpath(archive.file(QStringLiteral("help"))));
    ASSERT_TRUE(QFile::copy(kHelpDir + QStringLiteral("/index.html"), archive.file(QStringLiteral("help/index.html"))));
    TestRecorder recorder;
    HelpKey::install();
    TfrmImport window(archive.dm());
    activate(&window);
    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QApplication::sendEvent(child<QLineEdit>(&window, "FileEdt"), &f1);
    ASSERT_EQ(recorder.urlsOpened().size(), 1);
    EXPECT_TRUE(recorder.urlsOpened()[0].endsWith(QStringLiteral("help/index.html#frmImport")))
        << recorder.urlsOpened()[0].toStdString();

    // A window without its own section opens the section of the window it came from.
    QDialog inner(&window);
    inner.setObjectName(QStringLiteral("frmNoSectionOfItsOwn"));
    EXPECT_EQ(manualSectionOf(&inner), QStringLiteral("frmImport"));

    session() = Session{administratorName(), true, false};
    TfrmMain main(archive.dm());
    main.runCommand(QStringLiteral("help"));
    ASSERT_EQ(recorder.urlsOpened().size(), 2);
    EXPECT_TRUE(recorder.urlsOpened()[1].endsWith(QStringLiteral("help/index.html")));
    session() = Session{};
}
