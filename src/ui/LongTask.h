#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QString>

class QDialog;
class QLabel;
class QProgressBar;
class QWidget;

namespace qh {

// The one way long work runs in a window (exports, printouts): a small
// progress window with 取消 over the owner, modal for the whole program while
// the work runs. The work reads a copy of its rows (ListModel::rows()), and no window
// but this one takes input meanwhile: Esc or 取消 here stop the work; a title
// click, a key or 关闭 elsewhere never reach a window whose rows are in use.
class LongTask {
public:
    // Work that may stop midway (an export, a backup) offers 取消; work that
    // must end once begun (a restore, a compaction) shows no 取消 and ignores Esc.
    enum Stop { Stoppable, RunsToEnd };
    // `steps` 0: the work's length is unknown; the bar only shows it goes on.
    LongTask(QWidget *owner, const QString &what, int steps, Stop stop = Stoppable);
    ~LongTask();
    LongTask(const LongTask &) = delete;
    LongTask &operator=(const LongTask &) = delete;

    // Reports `done` steps and lets the progress window's own events through
    // (a few times a second); throws WorkCancelled once the operator asked to stop.
    void advance(int done);
    // A new stage of the same work: its own text and length, the bar from the start.
    void beginStage(const QString &what, int steps);
    bool cancelRequested() const;
    // The progress window, for tests that press its buttons.
    QDialog *window() const;

    static constexpr const char *kWindowName = "TaskProgressWindow";

private:
    QPointer<QDialog> m_window;
    QProgressBar *m_bar = nullptr;
    QLabel *m_label = nullptr;
    QElapsedTimer m_sinceEvents;
};

} // namespace qh
