#include "support/TempArchive.h"
#include "support/UiDriver.h"

#include "app/HelpKey.h"
#include "app/TfrmHelp.h"
#include "admin/TfrmCzy.h"
#include "maintenance/TfrmBackup.h"
#include "app/MainCommands.h"
#include "app/TfrmMain.h"
#include "admin/Session.h"
#include "admin/PasswordHash.h"
#include "personnel/TfrmImport.h"
#include "support/TestRecorder.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QAbstractTextDocumentLayout>
#include <QPalette>
#include <QTextDocument>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QSet>
#include <QDialog>
#include <QTest>
#include <memory>
#include <gtest/gtest.h>

using namespace qh;
using namespace qh::test;
using qh::ui::TestRecorder;

namespace {

const QString kHelpDir = QStringLiteral(QH_APP_DIR "/help");

// A failed open is recorded without ending the test, because ASSERT macros cannot be used in a
// function that returns a value. The text is then empty, and the callers' own checks fail as well.
QString manualText()
{
    QFile file(kHelpDir + QStringLiteral("/index.html"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << "the staged manual is missing";
    return QString::fromUtf8(file.readAll());
}

// Collects capture group 1 of each match, so a pattern passed here needs one pair of capturing
// parentheses. The set drops repeats: a picture used three times counts once in the size checks of
// the callers.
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
    // The \b keeps out attribute names that merely end in these letters, such as valid="...". A
    // command with the id help needs an element with id="cmd-help".
    const QSet<QString> ids = matches(manualText(), QStringLiteral("\\bid=\"([^\"]+)\""));
    for (const MainCommand &command : mainCommands())
        EXPECT_TRUE(ids.contains(QStringLiteral("cmd-") + QLatin1String(command.id)))
            << command.id << " (" << command.caption << ") has no section";
}

TEST(Manual, EveryPictureAndLinkItReferencesExists)
{
    const QString text = manualText();
    const QSet<QString> pictures = matches(text, QStringLiteral("<img src=\"([^\"]+)\""));
    // The loop below passes trivially on an empty set, so this floor makes the test fail if the
    // pattern stops matching the manual's markup. It counts distinct files, not image tags.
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
    // The window names come from the source text, so a new window is covered without being listed
    // here. It is found only if its name is set as setObjectName(QStringLiteral("frm...")) in a
    // .cpp file, with letters and underscores after the prefix; a name put together at run time or
    // containing a digit does not match.
    QDirIterator sources(QStringLiteral(QH_TESTS_DIR "/../src"), {QStringLiteral("*.cpp")}, QDir::Files,
                         QDirIterator::Subdirectories);
    while (sources.hasNext()) {
        QFile file(sources.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        windows += matches(QString::fromUtf8(file.readAll()),
                           QStringLiteral("setObjectName\\(QStringLiteral\\(\"(frm[A-Za-z_]+)\"\\)\\)"));
    }
    // Guards against a wrong source path or a changed coding habit, either of which would leave
    // few or no names to check.
    EXPECT_GE(windows.size(), 35);
    for (const QString &window : windows)
        EXPECT_TRUE(ids.contains(window)) << window.toStdString() << " has no section for its F1";
}

// F1 shows the manual in the program's own window with the window's heading
// at the top (a desktop browser may drop the section of a file address);
// 使用说明 shows the start.
TEST(Manual, F1InAWindowShowsItsHeadingAtTheTopAndTheMainCommandTheStart)
{
    TempArchive archive;
    ASSERT_TRUE(QDir().mkpath(archive.file(QStringLiteral("help"))));
    for (QDirIterator it(QStringLiteral(QH_APP_DIR "/help"), QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString from = it.next();
        const QString to = archive.file(QStringLiteral("help/") + QDir(QStringLiteral(QH_APP_DIR "/help")).relativeFilePath(from));
        // QFile::copy does not create directories, so the folder of a nested file such as a
        // picture has to exist first.
        QDir().mkpath(QFileInfo(to).absolutePath());
        ASSERT_TRUE(QFile::copy(from, to)) << from.toStdString();
    }
    TestRecorder recorder;
    // The key handling and the administrator session have to be in place before the first window
    // gets its F1.
    HelpKey::install();
    session() = Session{administratorName(), true, false};
    // Reads the text block under a point just inside the browser's top left corner, which tells
    // where the view is really scrolled to; the address alone would not show that.
    auto topLine = [] {
        QTextBrowser *browser = TfrmHelp::current()->browser();
        // An anchor stands in the text as an object character.
        return browser->cursorForPosition(QPoint(4, 4)).block().text().remove(QChar::ObjectReplacementCharacter).trimmed();
    };
    auto pressF1 = [](QWidget *window) {
        activate(window);
        QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
        // The key goes to the widget with the focus, as a real key press would, or to the window
        // if nothing in it has the focus. sendEvent returns after delivery; processEvents then
        // lets posted work such as layout and scrolling finish before the checks.
        QApplication::sendEvent(window->focusWidget() ? window->focusWidget() : window, &f1);
        QApplication::processEvents();
    };
    struct Case {
        std::function<QWidget *()> make;
        const char *section;
        const char *heading;
    };
    const Case cases[] = {
        {[&] { return new TfrmImport(archive.dm()); }, "frmImport", "EXCEL导入"},
        {[&] { return new TfrmBackup(archive.dm()); }, "frmBackup", "数据备份"},
        {[&] { return new TfrmCzy(archive.dm()); }, "frmCzy", "添加或删除操作员"},
    };
    for (const Case &c : cases) {
        std::unique_ptr<QWidget> window(c.make());
        pressF1(window.get());
        ASSERT_NE(TfrmHelp::current(), nullptr) << c.section;
        EXPECT_TRUE(TfrmHelp::current()->isVisible());
        EXPECT_EQ(TfrmHelp::current()->browser()->source().fragment(), QLatin1String(c.section));
        EXPECT_EQ(topLine(), QString::fromUtf8(c.heading)) << c.section;
    }
    EXPECT_TRUE(recorder.urlsOpened().isEmpty()) << "no desktop program is asked";

    // A window without its own section opens the section of the window it came from.
    TfrmImport window(archive.dm());
    // Declared after its parent so that it is destroyed first and takes itself off the parent's
    // child list. In the other order the parent would delete an object on the stack.
    QDialog inner(&window);
    inner.setObjectName(QStringLiteral("frmNoSectionOfItsOwn"));
    EXPECT_EQ(manualSectionOf(&inner), QStringLiteral("frmImport"));

    TfrmMain main(archive.dm());
    main.runCommand(QStringLiteral("help"));
    EXPECT_FALSE(TfrmHelp::current()->browser()->source().hasFragment());
    EXPECT_EQ(TfrmHelp::current()->browser()->verticalScrollBar()->value(), 0);

    // Find: the next place that holds the text, from the start again at the end.
    auto *find = child<QLineEdit>(TfrmHelp::current(), "FindEdt");
    find->setText(QStringLiteral("数据恢复"));
    EXPECT_TRUE(TfrmHelp::current()->findNext());
    EXPECT_EQ(TfrmHelp::current()->browser()->textCursor().selectedText(), QStringLiteral("数据恢复"));
    // A text that occurs nowhere has to give false even though the search starts over at the end.
    find->setText(QStringLiteral("没有这样的文字ZZZ"));
    EXPECT_FALSE(TfrmHelp::current()->findNext());
    TfrmHelp::current()->close();
    // The session is shared by the whole process, so it is put back to its default for the tests
    // that follow.
    session() = Session{};
}

// Every picture states its size, so that the layout is final before the
// pictures load and a jump to a section lands on its heading.
TEST(Manual, EveryPictureStatesItsSize)
{
    const QString text = manualText();
    static const QRegularExpression img(QStringLiteral("<img [^>]*>"));
    int seen = 0;
    for (auto it = img.globalMatch(text); it.hasNext();) {
        const QString tag = it.next().captured(0);
        const QString src = QRegularExpression(QStringLiteral("src=\"([^\"]+)\"")).match(tag).captured(1);
        // The real size is read from the decoded file, and a missing or unreadable picture gives a
        // null image. A picture of 640 by 480 pixels needs width="640" and height="480" in its
        // tag, in either order.
        const QImage picture(kHelpDir + QLatin1Char('/') + src);
        ASSERT_FALSE(picture.isNull()) << src.toStdString();
        EXPECT_TRUE(tag.contains(QStringLiteral("width=\"%1\"").arg(picture.width()))) << tag.toStdString();
        EXPECT_TRUE(tag.contains(QStringLiteral("height=\"%1\"").arg(picture.height()))) << tag.toStdString();
        ++seen;
    }
    // Counts tags, so a picture shown twice counts twice, unlike the distinct files counted in the
    // link test.
    EXPECT_GE(seen, 61);
}

// A modal window (the login, any command window) lets only its own children
// take input: the manual opened from it is read, scrolled and searched while
// it stays open, and stays open itself when that window closes.
TEST(Manual, TheManualOpenedOverAModalWindowTakesInputAndOutlivesIt)
{
    auto typeIntoFindBox = [](const QString &text) {
        TfrmHelp *help = TfrmHelp::current();
        auto *find = child<QLineEdit>(help, "FindEdt");
        find->clear();
        activate(help);
        find->setFocus();
        // Through the window system, where a blocked window drops its keys.
        for (const char key : text.toLatin1())
            QTest::keyClick(help->windowHandle(), key);
        QApplication::processEvents();
        return find->text();
    };
    QWidget main;
    main.setObjectName(QStringLiteral("frmMain"));
    activate(&main);
    auto outer = std::make_unique<QDialog>(&main);
    outer->setWindowModality(Qt::ApplicationModal);
    activate(outer.get());
    TfrmHelp::showManual(kHelpDir + QStringLiteral("/index.html"), QStringLiteral("frmBackup"));
    ASSERT_NE(TfrmHelp::current(), nullptr);
    EXPECT_EQ(typeIntoFindBox(QStringLiteral("abc")), QStringLiteral("abc")) << "the manual takes keys over the window";

    // A second modal window over the first, and F1 there: the manual moves over it.
    auto *inner = new QDialog(outer.get()); // goes with the outer window
    inner->setWindowModality(Qt::ApplicationModal);
    activate(inner);
    TfrmHelp::showManual(kHelpDir + QStringLiteral("/index.html"), QStringLiteral("frmImport"));
    EXPECT_EQ(typeIntoFindBox(QStringLiteral("de")), QStringLiteral("de"));
    inner->hide();
    QApplication::processEvents();
    ASSERT_NE(TfrmHelp::current(), nullptr);
    EXPECT_TRUE(TfrmHelp::current()->isVisible()) << "the manual stays when the window it came from closes";
    EXPECT_EQ(typeIntoFindBox(QStringLiteral("fg")), QStringLiteral("fg")) << "and takes keys over the window under it";

    outer.reset(); // deleted while shown, as a window closed by its owner is
    QApplication::processEvents();
    ASSERT_NE(TfrmHelp::current(), nullptr) << "the manual is not deleted with the window it was opened over";
    EXPECT_TRUE(TfrmHelp::current()->isVisible());
    EXPECT_EQ(TfrmHelp::current()->parentWidget(), nullptr);
    TfrmHelp::current()->close();
}

namespace {

// Pixels of the image inside the rectangle that are near the colour.
int pixelsNear(const QImage &image, const QRect &area, QColor colour, int tolerance = 40)
{
    int n = 0;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (qAbs(c.red() - colour.red()) + qAbs(c.green() - colour.green()) + qAbs(c.blue() - colour.blue()) <= tolerance)
                ++n;
        }
    }
    return n;
}

} // namespace

// The manual names its own colours: under a dark desktop theme its text is
// still dark on white, the title white on its green banner, and the contents
// one entry a line.
TEST(Manual, ThePageKeepsItsOwnColoursUnderADarkThemeWithTheTitleShownAndTheContentsOneALine)
{
    const QPalette before = QApplication::palette();
    QPalette dark = before;
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        dark.setColor(group, QPalette::Base, QColor(30, 30, 30));
        dark.setColor(group, QPalette::Window, QColor(40, 40, 40));
        dark.setColor(group, QPalette::Text, QColor(230, 230, 230));
        dark.setColor(group, QPalette::WindowText, QColor(230, 230, 230));
    }
    QApplication::setPalette(dark);
    TfrmHelp *help = TfrmHelp::showManual(kHelpDir + QStringLiteral("/index.html"), QString());
    help->resize(900, 700);
    QApplication::processEvents();
    QTextBrowser *browser = help->browser();
    // The block that holds the text, scrolled to the top, and a picture of the window then.
    QImage shot;
    auto blockRect = [&](const QString &text) {
        QTextDocument *doc = browser->document();
        for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
            if (b.text().contains(text)) {
                QRectF r = doc->documentLayout()->blockBoundingRect(b);
                browser->verticalScrollBar()->setValue(int(r.top()));
                QApplication::processEvents();
                r.translate(0, -browser->verticalScrollBar()->value());
                shot = browser->viewport()->grab().toImage();
                return r.toRect();
            }
        }
        ADD_FAILURE() << "no block holds " << text.toStdString();
        return QRect();
    };
    const QRect title = blockRect(QStringLiteral("青禾人事档案管理系统 V4.0 使用说明"));
    const int banner = pixelsNear(shot, title, QColor(0x2e, 0x7d, 0x4f));
    const int titleInk = pixelsNear(shot, title, Qt::white, 60);
    if (const QByteArray dir = qgetenv("QH_SHOT_DIR"); !dir.isEmpty())
        shot.save(QString::fromLocal8Bit(dir) + QStringLiteral("/manual-dark.png"));
    EXPECT_GT(banner, title.width() * title.height() / 2) << "the title stands on its green banner";
    EXPECT_GT(titleInk, 200) << "in white letters";

    const QRect body = blockRect(QStringLiteral("同一时间只能运行一份程序"));
    EXPECT_GT(pixelsNear(shot, body, Qt::white, 30), body.width() * body.height() / 2) << "the text stands on white";
    EXPECT_GT(pixelsNear(shot, body, QColor(0x22, 0x22, 0x22), 90), 100) << "in dark letters";
    EXPECT_EQ(pixelsNear(shot, body, QColor(30, 30, 30), 10) > body.width() * body.height() / 4, false)
        << "not on the theme's dark base";

    // Every entry of the contents is a line of its own.
    for (const char *entry : {"一、安装与首次登录", "操作员与权限", "十三、帮助菜单"}) {
        const QTextBlock block = browser->document()->find(QString::fromUtf8(entry)).block();
        EXPECT_EQ(block.text().trimmed(), QString::fromUtf8(entry));
    }
    help->close();
    QApplication::setPalette(before);
}
