/*
 * Decides how long a database command goes on waiting for a busy archive. The database calls
 * keepWaiting() through the hook set by installArchiveBusyWait(); after the quiet period it opens
 * a cancellable task window. A timer closes that window when the calls stop. Both share one static
 * WaitWindow.
 */
#include "ArchiveBusyWait.h"

#include "LongTask.h"
#include "data/Database.h"
#include "data/DbError.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <memory>

namespace qh {

namespace {

struct WaitWindow {
    std::unique_ptr<LongTask> task;
    QElapsedTimer lastAsked;
    QTimer *closer = nullptr; // owned by the application
};

WaitWindow &waitWindow()
{
    static WaitWindow window;
    return window;
}

bool keepWaiting(qint64 waitedMs)
{
    WaitWindow &state = waitWindow();
    state.lastAsked.start();
    if (waitedMs < kQuietBusyWaitMs)
        return true;
    if (!state.task) {
        state.task = std::make_unique<LongTask>(QApplication::activeWindow(), QString::fromUtf8(kArchiveBusyText), 0);
        // The timer exists by now, because the installer creates it before it registers this
        // function.
        state.closer->start();
    }
    try {
        state.task->advance(0);
        return true;
    } catch (const WorkCancelled &) {
        // Cancelling removes the window at once and returns false to give up the wait.
        state.task.reset();
        state.closer->stop();
        return false;
    }
}

} // namespace

void installArchiveBusyWait()
{
    WaitWindow &state = waitWindow();
    // The engine stops asking once the archive is free; the window goes when
    // it has not been asked for a moment.
    if (!state.closer)
        state.closer = new QTimer(qApp);
    state.closer->setInterval(200);
    QObject::connect(state.closer, &QTimer::timeout, [] {
        WaitWindow &waiting = waitWindow();
        if (waiting.lastAsked.isValid() && waiting.lastAsked.elapsed() < 150)
            return;
        waiting.task.reset();
        waiting.closer->stop();
    });
    Database::setBusyWait(keepWaiting);
}

} // namespace qh
