#include "admin/PasswordHash.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    // Windows are tested offscreen; a display is never needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Hashes at the lowest cost keep the tests quick; the format stays the same.
    qh::setDefaultHashCost(qh::HashCost::Minimal);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
