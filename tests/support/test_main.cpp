#include "admin/PasswordHash.h"
#include "history/HistoryRules.h"
#include "ui/Application.h"
#include "support/TestRecorder.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    // Windows are tested offscreen; a display is never needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // .xls workbooks are read by the helper that the build stages beside the program.
    if (qEnvironmentVariableIsEmpty("QINGHE_XLSREAD"))
        qputenv("QINGHE_XLSREAD", QH_APP_DIR "/qinghe-xlsread");
    // The window program's application object: errors in event handlers become messages.
    qh::Application app(argc, argv);
    // A question or dialog that a test did not script fails that test.
    qh::ui::TestRecorder::setFailureReporter(
        [](const QString &what) { ADD_FAILURE() << what.toStdString(); });
    // Hashes at the lowest cost keep the tests quick; the format stays the same.
    qh::setDefaultHashCost(qh::HashCost::Minimal);
    // The history names tables and items as both programs do.
    qh::installHistoryCaptions();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
