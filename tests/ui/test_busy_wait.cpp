#include "support/TempArchive.h"
#include "support/UiDriver.h"

#include "data/Database.h"
#include "ui/ArchiveBusyWait.h"
#include "ui/LongTask.h"
#include "ui/Msg.h"
#include "ui/UiBackend.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

using namespace qh;
using qh::test::TempArchive;

namespace {

QDialog *waitingWindow()
{
    return qh::test::shownTopLevel<QDialog>(LongTask::kWindowName);
}

struct Seen {
    QString text;
    qint64 atMs = -1;
};

// While another connection holds the archive, a statement of the window
// program waits; `whenShown` runs once the waiting window is on screen.
Seen waitOnHeldArchive(Database &db, const std::function<void(QDialog *)> &whenShown, bool &failed)
{
    Seen seen;
    QElapsedTimer clock;
    clock.start();
    QTimer poll;
    poll.setInterval(100);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (seen.atMs >= 0)
            return;
        if (QDialog *window = waitingWindow()) {
            seen.atMs = clock.elapsed();
            seen.text = window->findChild<QLabel *>(QStringLiteral("TaskLbl"))->text();
            whenShown(window);
        }
    });
    poll.start();
    failed = false;
    try {
        db.scalar(QStringLiteral("select count(*) from baseinfo"));
    } catch (const DbError &) {
        failed = true;
    }
    return seen;
}

// An archive another program holds alone (as a compaction does), with the
// window program's waiting rule in force.
struct HeldArchive {
    HeldArchive()
    {
        installArchiveBusyWait();
        other = Database::open(archive.file(QStringLiteral("persondata.mdb")), TempArchive::key());
        other->exec(QStringLiteral("BEGIN EXCLUSIVE"));
    }
    ~HeldArchive() { Database::setBusyWait({}); }
    TempArchive archive;
    std::unique_ptr<Database> other;
};

} // namespace

// A statement that meets an archive another program holds waits quietly for
// a few seconds, then shows why it waits with 取消; 取消 gives the command up,
// and the window goes by itself when the archive becomes free.
TEST(ArchiveBusyWait, TheWindowProgramWaitsShowsWhyAndLetsTheOperatorGiveUp)
{
    HeldArchive held;
    TempArchive &archive = held.archive;
    auto &other = held.other;

    bool failed = false;
    const Seen cancelled = waitOnHeldArchive(
        archive.db(), [](QDialog *window) { window->findChild<QPushButton *>(QStringLiteral("TaskCancelBtn"))->click(); },
        failed);
    EXPECT_TRUE(failed) << "取消 gives the statement up as busy";
    EXPECT_GE(cancelled.atMs, kQuietBusyWaitMs - 100) << "the first seconds pass without a window";
    EXPECT_EQ(cancelled.text, QString::fromUtf8(kArchiveBusyText));
    EXPECT_EQ(waitingWindow(), nullptr);

    const Seen released = waitOnHeldArchive(
        archive.db(), [&other](QDialog *) { other->exec(QStringLiteral("COMMIT")); }, failed);
    EXPECT_FALSE(failed) << "the statement runs once the other program lets go";
    EXPECT_GE(released.atMs, 0);
    QElapsedTimer settle;
    settle.start();
    while (waitingWindow() && settle.elapsed() < 2000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(waitingWindow(), nullptr) << "the window goes when the wait is over";
    Database::setBusyWait({});
}

// The waiting window goes by itself once the archive is free, at any moment:
// the message of the command that waited (its success, say) must not be put
// over it, or it is deleted with the window while the operator reads it.
TEST(ArchiveBusyWait, TheMessageAfterAWaitOutlivesTheWaitingWindow)
{
    HeldArchive held;
    auto &other = held.other;
    bool failed = false;
    waitOnHeldArchive(held.archive.db(), [&other](QDialog *) { other->exec(QStringLiteral("COMMIT")); }, failed);
    ASSERT_FALSE(failed);
    QPointer<QDialog> waiting = waitingWindow();
    ASSERT_NE(waiting, nullptr) << "the waiting window is still up right after the statement";
    QApplication::setActiveWindow(waiting);

    // The real message box, answered only once the waiting window had time to go.
    QWidget *boxOwner = nullptr;
    bool waitingGoneWhileShown = false;
    QTimer::singleShot(800, [&] {
        waitingGoneWhileShown = waiting.isNull();
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            boxOwner = box->parentWidget();
            box->buttons().first()->click();
        }
    });
    ui::UiBackend *previous = ui::setBackend(nullptr);
    Msg::info(QStringLiteral("保存成功！"));
    ui::setBackend(previous);
    EXPECT_TRUE(waitingGoneWhileShown) << "the waiting window closed while the message was up";
    EXPECT_EQ(boxOwner, nullptr) << "the message belongs to no window that goes by itself";
    Database::setBusyWait({});
}
