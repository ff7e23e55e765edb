#include "data/DbError.h"
#include "ui/LongTask.h"
#include "ui/RunCommand.h"
#include "support/TestRecorder.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

using namespace qh;
using qh::ui::TestRecorder;

namespace {

// The progress window of the work running now: the topmost modal window.
QDialog *progressWindow()
{
    auto *window = qobject_cast<QDialog *>(QApplication::activeModalWidget());
    return window && window->objectName() == QLatin1String(LongTask::kWindowName) ? window : nullptr;
}

} // namespace

// A command's outcome: what it returns and the one message the operator sees.
TEST(RunCommand, ReportsTheFailureAsTheCommandSaysIt)
{
    struct Case {
        const char *what;
        std::function<void()> work;
        FailureMessage failure;
        bool succeeds;
        QStringList texts;
        QString caption;
    };
    const Case cases[] = {
        {"succeeds", [] {}, {}, true, {}, {}},
        {"fails with the error's text", [] { throw DbError(QStringLiteral("数据库文件已损坏")); }, {}, false,
         {QStringLiteral("数据库文件已损坏")}, QStringLiteral("错误")},
        {"fails under its own first line and caption", [] { throw AppError(QStringLiteral("磁盘已满")); },
         {QStringLiteral("提示"), QStringLiteral("备份失败！")}, false, {QStringLiteral("备份失败！\n磁盘已满")},
         QStringLiteral("提示")},
        {"stopped by the operator says nothing", [] { throw WorkCancelled(); }, {}, false, {}, {}},
    };
    for (const Case &c : cases) {
        TestRecorder recorder;
        EXPECT_EQ(runCommand(c.work, c.failure), c.succeeds) << c.what;
        EXPECT_EQ(recorder.texts(), c.texts) << c.what;
        if (!c.texts.isEmpty()) {
            EXPECT_EQ(recorder.last().caption, c.caption) << c.what;
        }
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << c.what << ": the hourglass is gone";
    }
}

TEST(RunCommand, TheHourglassShowsWhileTheWorkRunsAndGoesBeforeTheMessage)
{
    TestRecorder recorder;
    Qt::CursorShape during = Qt::ArrowCursor;
    runCommand([&] {
        during = QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : Qt::ArrowCursor;
        throw AppError(QStringLiteral("失败"));
    });
    EXPECT_EQ(during, Qt::WaitCursor);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(recorder.texts(), QStringList{QStringLiteral("失败")});
}

// Long work runs under its progress window, the one window that takes input;
// 取消 there ends it without a message.
TEST(RunLongWork, OnlyTheProgressWindowTakesInputAndCancelStopsQuietly)
{
    TestRecorder recorder;
    QWidget owner;
    owner.show();
    QWidget *modalDuring = nullptr;
    int stepsDone = 0;
    const bool done = runLongWork({&owner, QStringLiteral("正在备份数据……"), 100}, [&](LongTask &task) {
        modalDuring = QApplication::activeModalWidget();
        for (int step = 1; step <= 100; ++step) {
            if (step == 10)
                progressWindow()->findChild<QPushButton *>(QStringLiteral("TaskCancelBtn"))->click();
            task.advance(step);
            stepsDone = step;
        }
    });
    EXPECT_FALSE(done);
    ASSERT_NE(modalDuring, nullptr);
    EXPECT_EQ(modalDuring->objectName(), QLatin1String(LongTask::kWindowName));
    EXPECT_EQ(stepsDone, 9) << "the work stops at the first step after 取消";
    EXPECT_TRUE(recorder.texts().isEmpty());
    EXPECT_EQ(progressWindow(), nullptr) << "the progress window is gone";
}

// Work that must end once begun (a restore) offers no 取消, and Esc or the
// close button do not stop it.
TEST(RunLongWork, WorkThatRunsToItsEndCannotBeStopped)
{
    TestRecorder recorder;
    QWidget owner;
    owner.show();
    bool hadCancel = true;
    QString text;
    int stepsDone = 0;
    const bool done = runLongWork({&owner, QStringLiteral("正在恢复数据……"), 10, false}, [&](LongTask &task) {
        QDialog *window = progressWindow();
        hadCancel = window->findChild<QPushButton *>(QStringLiteral("TaskCancelBtn")) != nullptr;
        text = window->findChild<QLabel *>(QStringLiteral("TaskLbl"))->text();
        window->reject();
        window->close();
        for (int step = 1; step <= 10; ++step) {
            task.advance(step);
            stepsDone = step;
        }
    });
    EXPECT_TRUE(done);
    EXPECT_FALSE(hadCancel);
    EXPECT_EQ(text, QStringLiteral("正在恢复数据……"));
    EXPECT_EQ(stepsDone, 10);
}

TEST(RunLongWork, AFailureEndsTheProgressWindowAndIsShown)
{
    TestRecorder recorder;
    QWidget owner;
    const bool done = runLongWork({&owner, QStringLiteral("正在导入数据……"), 0}, [](LongTask &) {
        throw DbError(QStringLiteral("磁盘已满"));
    }, {QStringLiteral("错误"), {}, &owner});
    EXPECT_FALSE(done);
    EXPECT_EQ(progressWindow(), nullptr);
    EXPECT_EQ(recorder.texts(), QStringList{QStringLiteral("磁盘已满")});
    EXPECT_EQ(recorder.last().caption, QStringLiteral("错误"));
}

// The bar shows how far the work is each time the window gets its events, and
// a burst of steps between two such moments does not paint it for every step.
TEST(RunLongWork, TheBarFollowsTheWorkWithoutAPaintPerStep)
{
    TestRecorder recorder;
    QWidget owner;
    owner.show();
    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            paints += event->type() == QEvent::Paint;
            return false;
        }
    } counter;
    QList<int> shownAfterPause;
    int paintsInBurst = -1;
    runLongWork({&owner, QStringLiteral("正在导出数据到Excel……"), 20000}, [&](LongTask &task) {
        auto *bar = progressWindow()->findChild<QProgressBar *>(QStringLiteral("TaskProgress"));
        bar->installEventFilter(&counter);
        for (int step : {1000, 2000}) {
            QTest::qWait(60);
            task.advance(step);
            shownAfterPause << bar->value();
        }
        counter.paints = 0;
        QElapsedTimer burst;
        burst.start();
        int step = 2000;
        while (step < 20000 && burst.elapsed() < 40) // well within one interval between events
            task.advance(++step);
        paintsInBurst = counter.paints;
    });
    EXPECT_EQ(shownAfterPause, QList<int>({1000, 2000}));
    // A step that comes after a stall of the machine may meet the window's events once.
    EXPECT_LE(paintsInBurst, 2);
}
