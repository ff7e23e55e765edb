// The history's heads written down outside the archive: what a list holds, and
// which head a changed history no longer holds.

#include "support/TempArchive.h"

#include "data/ChainAnchors.h"
#include "data/ChangeLog.h"
#include "data/Database.h"
#include "data/RowWrites.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace qh;
using namespace qh::test;

TEST(ChainAnchors, AListKeepsItsWholeLinesAndTheFirstLostHeadIsNamed)
{
    TempArchive archive;
    const qint64 person = archive.addPerson(QStringLiteral("0001"), QStringLiteral("张三"));
    for (int i = 1; i <= 3; ++i)
        updateRow(archive.db(), QStringLiteral("baseinfo"), QStringLiteral("id"), person, {{QStringLiteral("Phone1"), QString::number(i)}});
    const QString list = archive.file(QString::fromUtf8(kAnchorListName));
    ChainAnchor head = chainHead(archive.db(), QStringLiteral("检查"));
    ASSERT_GT(head.id, 0);
    ASSERT_TRUE(appendAnchor(list, head));
    ASSERT_TRUE(appendAnchor(list, head)); // the same head twice: looked up once
    {
        QFile file(list);
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write("no anchor here\n7\tcut"); // a stray line and a line a crash cut short
    }
    EXPECT_EQ(QFile::permissions(list) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions()) << "owner only";
    QStringList unreadable;
    const QList<ChainAnchor> anchors =
        readAnchors({list, archive.file(QStringLiteral("没有这个文件.txt"))}, TempArchive::key(), unreadable);
    ASSERT_EQ(anchors.size(), 2);
    EXPECT_EQ(anchors.first().id, head.id);
    EXPECT_EQ(anchors.first().source, QStringLiteral("检查"));
    EXPECT_EQ(unreadable, QStringList{archive.file(QStringLiteral("没有这个文件.txt"))});
    EXPECT_FALSE(firstLostAnchor(archive.db(), anchors)) << "the history holds its heads";
    EXPECT_FALSE(firstLostAnchor(archive.db(), {ChainAnchor{0, {}, QStringLiteral("2020-01-01 00:00:00"), QStringLiteral("备份")}}))
        << "a head of an empty history holds nothing to lose";
    EXPECT_TRUE(anchorLine(head).startsWith(QStringLiteral("变更记录校验链头：第 %1 条，").arg(head.id)));

    // The head's entry changed, then removed: each is named.
    archive.db().exec(QStringLiteral("update changelog set hash='0' where id=?"), {head.id});
    const auto lost = firstLostAnchor(archive.db(), anchors);
    ASSERT_TRUE(lost);
    EXPECT_TRUE(lost->contains(QStringLiteral("第 %1 条变更记录已不是当时的内容").arg(head.id))) << lost->toStdString();
    archive.db().exec(QStringLiteral("delete from changelog where id=?"), {head.id});
    EXPECT_TRUE(firstLostAnchor(archive.db(), anchors)->contains(QStringLiteral("已不在档案中")));
}
