#pragma once

#include "LongTask.h"

#include <QString>
#include <functional>

class QWidget;

namespace qh {

// How a command that failed says so: the message box's caption, and a first
// line ahead of the error's own text ("备份失败！"); without one, the error's text alone.
struct FailureMessage {
    QString caption = QStringLiteral("错误");
    QString lead;
    QWidget *parent = nullptr;
};

// The one way a window runs a command's work: the hourglass while it works,
// and an AppError it raises shown as the command's failure. True when the
// work ended without an error.
bool runCommand(const std::function<void()> &work, const FailureMessage &failure = {});

// Long work (a backup, an import, a printout): the progress window of
// LongTask over `owner`, so no other window takes input until it ends; 取消
// there (when `stoppable`) ends it quietly. False when it failed or was stopped.
struct LongWork {
    QWidget *owner = nullptr;
    QString text;
    int steps = 0; // 0: a bar that only shows the work goes on
    bool stoppable = true;
};
bool runLongWork(const LongWork &what, const std::function<void(LongTask &)> &work,
                 const FailureMessage &failure = {});

} // namespace qh
