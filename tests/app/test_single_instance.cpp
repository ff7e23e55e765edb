/*
 * Covers the lock that keeps a second copy of the program from starting. A lock name is derived
 * from the executable's path, acquire() claims it, and a refused acquire() makes the holder emit
 * raiseRequested. Destroying the holder frees the name.
 */
#include "app/SingleInstance.h"

#include <QSignalSpy>
#include <QUuid>
#include <gtest/gtest.h>

using namespace qh;

TEST(SingleInstance, LockNameComesFromTheExecutablesFileName)
{
    // The name ends at the first dot; its first character is kept and the rest is lowered, so
    // QINGHE.bin.old gives Qinghe and .hidden gives an empty name.
    const std::pair<const char *, const char *> cases[] = {
        {"/opt/qinghe/qinghe", "qinghe"},
        {"/opt/qinghe/QingHe", "Qinghe"},
        {"/opt/qinghe/QINGHE.bin.old", "Qinghe"},
        {"/opt/other/Archive2", "Archive2"},
        {"/x/.hidden", ""},
        {"/x/人事.exe", "人事"},
    };
    for (const auto &[path, name] : cases)
        EXPECT_EQ(SingleInstance::lockNameFor(QString::fromUtf8(path)), QString::fromUtf8(name)) << path;
    // Names that differ only in the case of letters after the first share a lock.
    EXPECT_EQ(SingleInstance::lockNameFor(QStringLiteral("/a/QingHe")),
              SingleInstance::lockNameFor(QStringLiteral("/b/QINGHE")));
    EXPECT_NE(SingleInstance::lockNameFor(QStringLiteral("/a/qinghe")),
              SingleInstance::lockNameFor(QStringLiteral("/a/Qinghe")));
}

TEST(SingleInstance, SecondStartIsRefusedAndRaisesTheFirst)
{
    // A random name avoids clashes with other test runs.
    const QString name = QStringLiteral("test-") + QUuid::createUuid().toString(QUuid::Id128);
    SingleInstance first(name);
    ASSERT_TRUE(first.acquire());
    // The spy has to listen before the second start, or the signal could be missed.
    QSignalSpy raised(&first, &SingleInstance::raiseRequested);

    SingleInstance second(name);
    EXPECT_FALSE(second.acquire());
    EXPECT_TRUE(raised.wait(3000));

    SingleInstance other(name + QStringLiteral("-other"));
    EXPECT_TRUE(other.acquire()) << "another lock name is not prevented";
}

TEST(SingleInstance, LockIsFreeAgainAfterTheFirstEnds)
{
    const QString name = QStringLiteral("test-") + QUuid::createUuid().toString(QUuid::Id128);
    {
        SingleInstance first(name);
        ASSERT_TRUE(first.acquire());
    }
    SingleInstance again(name);
    EXPECT_TRUE(again.acquire());
}
