/*
 * Runs a command's work as a callback and turns WorkCancelled and AppError into a false result,
 * with a message box for AppError alone. Exceptions of other types pass through to the caller.
 */
#include "RunCommand.h"

#include "BusyCursor.h"
#include "Msg.h"
#include "data/DbError.h"

namespace qh {

namespace {

void showFailure(const AppError &error, const FailureMessage &failure)
{
    const QString text = failure.lead.isEmpty() ? error.message() : failure.lead + QLatin1Char('\n') + error.message();
    Msg::error(text, failure.caption, failure.parent);
}

} // namespace

bool runCommand(const std::function<void()> &work, const FailureMessage &failure)
{
    try {
        BusyCursor busy;
        work();
        return true;
    } catch (const WorkCancelled &) {
        return false;
    } catch (const AppError &e) {
        // The cursor is back before the message shows.
        showFailure(e, failure);
        return false;
    }
}

bool runLongWork(const LongWork &what, const std::function<void(LongTask &)> &work, const FailureMessage &failure)
{
    try {
        // Built inside the try block, so the progress window is gone before a catch block shows
        // its message.
        LongTask task(what.owner, what.text, what.steps, what.stoppable ? LongTask::Stoppable : LongTask::RunsToEnd);
        BusyCursor busy;
        work(task);
        return true;
    } catch (const WorkCancelled &) {
        return false; // what the work wrote is gone; the operator asked for it
    } catch (const AppError &e) {
        showFailure(e, failure);
        return false;
    }
}

} // namespace qh
