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
    QString shown;            // the window's text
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
        // On a server the program that writes is known: the window names it.
        state.shown = archiveBusyText(Database::serverBusyHolder());
        state.task = std::make_unique<LongTask>(lastingWindow(QApplication::activeWindow()), state.shown, 0);
        // The timer below deletes this window whenever the wait is over, even
        // while a message runs its own loop: nothing may be put over it.
        state.task->window()->setProperty(kPassingWindowProperty, true);
        state.closer->start();
    }
    // Who writes, and for how long, as the engine last asked.
    if (const QString text = archiveBusyText(Database::serverBusyHolder()); text != state.shown) {
        state.shown = text;
        state.task->beginStage(text, 0);
    }
    try {
        state.task->advance(0);
        return true;
    } catch (const WorkCancelled &) {
        state.task.reset();
        state.closer->stop();
        return false;
    }
}

} // namespace

QString archiveBusyText(const QString &holder)
{
    return holder.isEmpty() ? QString::fromUtf8(kArchiveBusyText) : QStringLiteral("档案正由%1写入，正在等待它完成……").arg(holder);
}

QWidget *lastingWindow(QWidget *window)
{
    QWidget *w = window ? window->window() : nullptr;
    while (w && w->property(kPassingWindowProperty).toBool())
        w = w->parentWidget() ? w->parentWidget()->window() : nullptr;
    return w;
}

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
