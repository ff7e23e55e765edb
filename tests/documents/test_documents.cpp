/*
 * Tests the document rules against a real temporary archive: storing a file in chunks, refusing
 * unsuitable files, listing, expiry, history, backup and opening an older archive. Files are first
 * written to a temporary folder, go in through documents::addDocument, and are then checked both
 * through the program's own functions and by plain SQL on the fujian and changelog tables. Dates
 * are passed in as fixed values, so lists and history texts can be compared literally. The history
 * entries carry the operator that the fixture sets before each test and clears after it.
 */
#include "codes/CodeTables.h"
#include "data/ChangeLog.h"
#include "data/DM_Data.h"
#include "data/Database.h"
#include "data/DocumentTables.h"
#include "data/ListModel.h"
#include "documents/DocumentRules.h"
#include "maintenance/Maintenance.h"
#include "personnel/PersonnelRemoval.h"
#include "support/DocumentFiles.h"
#include "support/TempArchive.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace qh;
using namespace qh::test;

namespace {

// Reads the blob column directly into memory, so the stored bytes are checked without relying on
// the document functions under test.
QByteArray storedBytes(Database &db, qint64 id)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    db.readBlob(QStringLiteral("fujian"), QStringLiteral("Content"), id, buffer);
    return buffer.data();
}

class Documents : public ::testing::Test {
protected:
    void SetUp() override
    {
        person = archive.addPerson(QStringLiteral("0001"), QStringLiteral("张三"));
        changelog::setOperator(QStringLiteral("管理员"));
    }
    void TearDown() override { changelog::setOperator({}); }

    // Adds the bytes as the file `name`; without bytes, a small scan of the kind its name says.
    qint64 add(const QString &name, const QByteArray &bytes = {}, const documents::Details &details = {})
    {
        documents::Details d = details;
        // Empty details are filled in because most tests do not care about them. The title becomes
        // the full file name with its extension, which the list and history checks below rely on.
        if (d.kind.isEmpty())
            d.kind = QStringLiteral("身份证");
        if (d.title.isEmpty())
            d.title = name;
        // Empty bytes mean "make a scan", so this helper cannot add an empty file; the refusal
        // test calls fileRefusal for that.
        const QByteArray content = bytes.isEmpty() ? scanOf(name, "扫描内容") : bytes;
        return documents::addDocument(archive.db(), person, writeFile(files.path(), name, content), d,
                                      QStringLiteral("管理员"), QDate(2026, 12, 14));
    }

    TempArchive archive;
    QTemporaryDir files;
    qint64 person = 0;
};

} // namespace

TEST_F(Documents, AFileLargerThanAChunkIsStoredAndSavedByteForByte)
{
    // Three chunks and a bit, so the last write is a partial one.
    const QByteArray bytes = scanOf(QStringLiteral("合同.pdf"), patterned(3 * Database::kBlobChunkBytes + 12345));
    std::vector<qint64> reported;
    const qint64 id = documents::addDocument(archive.db(), person, writeFile(files.path(), QStringLiteral("合同.pdf"), bytes),
                                             {QStringLiteral("劳动合同"), QStringLiteral("2026年合同"), QDate(2027, 6, 30)},
                                             QStringLiteral("管理员"), QDate(2026, 12, 14),
                                             [&](qint64 done) { reported.push_back(done); });
    // Each report is the running total of bytes stored, not the size of the latest chunk. The last
    // one is the file's own size because the final chunk is not full.
    EXPECT_EQ(reported, (std::vector<qint64>{Database::kBlobChunkBytes, 2 * Database::kBlobChunkBytes,
                                             3 * Database::kBlobChunkBytes, bytes.size()}));
    EXPECT_EQ(storedBytes(archive.db(), id), bytes);

    const QString target = QDir(files.path()).filePath(QStringLiteral("另存.pdf"));
    documents::saveDocumentAs(archive.db(), id, target);
    EXPECT_EQ(readFile(target), bytes);

    ListModel list;
    documents::openDocumentList(archive.db(), list, person);
    ASSERT_EQ(list.rowCount(), 1);
    EXPECT_EQ(list.text(0, QStringLiteral("Kind")), QStringLiteral("劳动合同"));
    EXPECT_EQ(list.text(0, QStringLiteral("Expiry")), QStringLiteral("2027-06-30"));
    // Kilobytes are rounded up, so this text holds for 798,721 to 799,744 bytes. A different chunk
    // size changes the length of the test file and with it this literal.
    EXPECT_EQ(list.text(0, QStringLiteral("SizeText")), QStringLiteral("781 KB"));
    EXPECT_EQ(documents::sizeText(bytes.size()), list.text(0, QStringLiteral("SizeText")));
    EXPECT_EQ(list.text(0, QStringLiteral("AddedBy")), QStringLiteral("管理员"));
    EXPECT_EQ(list.text(0, QStringLiteral("AddedDate")), QStringLiteral("2026-12-14"));
    EXPECT_FALSE(list.hasField(QStringLiteral("Content"))) << "the list never reads the bytes";
}

TEST_F(Documents, AStoppedAddLeavesNothingBehind)
{
    const QString path = writeFile(files.path(), QStringLiteral("大.pdf"),
                                   scanOf(QStringLiteral("大.pdf"), patterned(2 * Database::kBlobChunkBytes + 1)));
    EXPECT_THROW(documents::addDocument(archive.db(), person, path, {QStringLiteral("其他"), QStringLiteral("大"), {}},
                                        QStringLiteral("管理员"), QDate(2026, 12, 14),
                                        [](qint64 done) {
                                            // The first report equals one chunk and passes; the
                                            // second, at two chunks, throws. The add is therefore
                                            // stopped when part of the file has already been
                                            // written.
                                            if (done > Database::kBlobChunkBytes)
                                                throw WorkCancelled();
                                        }),
                 WorkCancelled);
    // The row and its history entry must disappear together: an entry for a document that was
    // never kept would make the history wrong.
    EXPECT_EQ(archive.db().scalar(QStringLiteral("select count(*) from fujian")).toInt(), 0);
    EXPECT_EQ(archive.db().scalar(QStringLiteral("select count(*) from changelog where tbl='fujian'")).toInt(), 0);
}

TEST_F(Documents, FilesThatCannotBeDocumentsAreRefusedWithTheirReason)
{
    // A scan of exactly `size` bytes.
    const auto sized = [&](const QString &name, qint64 size) {
        QFile f(writeFile(files.path(), name, scanOf(name, {})));
        f.resize(size);
        return f.fileName();
    };
    // A name that is not UTF-8 (a file copied from an old Windows share): its bytes, not the text shown.
    const QByteArray legacyName = QFile::encodeName(files.path()) + "/\xB9\xA4\xD7\xCA.pdf"; // "工资" in GBK
    {
        const QByteArray pdf = scanOf(QStringLiteral("x.pdf"), "old scan");
        // The POSIX call takes the name as raw bytes, so the file on disk gets exactly these,
        // whatever a conversion through QString would do to them.
        const int fd = ::open(legacyName.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, pdf.constData(), size_t(pdf.size())), pdf.size());
        ::close(fd);
    }
    // Each accepted case sits close to a refused one. The limit is 20 x 1,048,576 = 20,971,520
    // bytes: a file of that size passes and one byte more is refused. That message gives exact
    // byte counts because the larger file would also be shown as 20.0 MB. An extension in capitals
    // is accepted, and an extension that does not match the content is refused.
    const struct {
        const char *why;
        QString path;
        const char *message; // nullptr: accepted
    } cases[] = {
        {"a PDF", writeFile(files.path(), QStringLiteral("a.PDF"), "%PDF-1.4"), nullptr},
        {"a JPEG", writeFile(files.path(), QStringLiteral("b.jpeg"), scanOf(QStringLiteral("b.jpeg"), "x")), nullptr},
        {"exactly 20 MB", sized(QStringLiteral("c.png"), documents::kMaxFileBytes), nullptr},
        {"a name that is not UTF-8", QFile::decodeName(legacyName), nullptr},
        {"random bytes named PDF", writeFile(files.path(), QStringLiteral("伪.pdf"), patterned(3000)),
         "文件“伪.pdf”的内容不是 PDF 文件（可能已损坏，或被改了扩展名），不能作为附件。"},
        {"a PDF named as a picture", writeFile(files.path(), QStringLiteral("合同.jpg"), scanOf(QStringLiteral("合同.pdf"), "x")),
         "文件“合同.jpg”的内容不是图片（JPEG、PNG、TIFF）文件（可能已损坏，或被改了扩展名），不能作为附件。"},
        {"a word document", writeFile(files.path(), QStringLiteral("简历.docx"), "x"),
         "文件“简历.docx”不能作为附件：只能添加 PDF、JPEG、PNG 和 TIFF 文件。"},
        {"over 20 MB", sized(QStringLiteral("扫描.tiff"), documents::kMaxFileBytes + 1),
         "文件“扫描.tiff”有 20,971,521 字节（20.0 MB），超过了附件的上限 20 MB（20,971,520 字节）。"},
        {"empty", writeFile(files.path(), QStringLiteral("空.pdf"), {}), "文件“空.pdf”是空的。"},
        {"missing", QDir(files.path()).filePath(QStringLiteral("没有.pdf")), "找不到文件“没有.pdf”。"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        const auto refusal = documents::fileRefusal(c.path);
        if (c.message) {
            // An unexpected acceptance becomes an empty string here and fails against the message.
            EXPECT_EQ(refusal.value_or(QString()), QString::fromUtf8(c.message));
        } else {
            EXPECT_FALSE(refusal.has_value()) << refusal.value_or(QString()).toStdString();
        }
    }
    // Adding applies the same check by itself, so a caller that never asked fileRefusal still
    // cannot store such a file.
    EXPECT_THROW(add(QStringLiteral("简历.docx"), "x"), AppError);
    EXPECT_EQ(archive.db().scalar(QStringLiteral("select count(*) from fujian")).toInt(), 0);
    // The file whose name is not UTF-8 is added with its bytes, under the name as shown.
    const qint64 id = documents::addDocument(archive.db(), person, QFile::decodeName(legacyName),
                                             {QStringLiteral("其他"), QStringLiteral("旧扫描"), {}}, {}, QDate(2026, 12, 14));
    EXPECT_EQ(storedBytes(archive.db(), id), scanOf(QStringLiteral("x.pdf"), "old scan"));
}

TEST_F(Documents, ChangesAndRemovalsAreWrittenToTheHistoryUnderTheEmployee)
{
    // No title is given, so the file name serves as the title; that is why it appears twice in the
    // first entry expected below.
    const qint64 id = add(QStringLiteral("身份证.png"), scanOf(QStringLiteral("身份证.png"), patterned(2000)));
    documents::changeDocument(archive.db(), id, documents::detailsOf(archive.db(), id),
                              {QStringLiteral("其他"), QStringLiteral("身份证正反面"), QDate(2030, 1, 1)});
    EXPECT_EQ(documents::detailsOf(archive.db(), id).title, QStringLiteral("身份证正反面"));
    documents::removeDocument(archive.db(), id);
    // Removing a document that is no longer there is an error, not a silent success, so a user
    // learns that someone else was quicker.
    EXPECT_THROW(documents::removeDocument(archive.db(), id), DbError) << "a document removed meanwhile";

    const ResultSet entries = archive.db().query(
        QStringLiteral("select command, BID, name, field, old_value, new_value from changelog where tbl='fujian' order by id"));
    // Adding writes one entry, the change writes one for each of the three altered fields, and the
    // removal writes one. The removal describes the document as it stood at the end, with its new
    // kind, title and expiry but still its original file name.
    const QStringList expected[] = {
        {"档案附件", "0001", "张三", "附件", "", "添加：身份证《身份证.png》（身份证.png，2 KB）"},
        {"档案附件", "0001", "张三", "类别", "身份证", "其他"},
        {"档案附件", "0001", "张三", "标题", "身份证.png", "身份证正反面"},
        {"档案附件", "0001", "张三", "到期日期", "", "2030-01-01"},
        {"档案附件", "0001", "张三", "附件", "删除：其他《身份证正反面》（身份证.png，2 KB，到期 2030-01-01）", ""},
    };
    ASSERT_EQ(entries.rowCount(), int(std::size(expected)));
    for (int r = 0; r < entries.rowCount(); ++r) {
        QStringList row;
        // A NULL and an empty text both become an empty string here, so the table above does not
        // tell them apart.
        for (int c = 0; c < entries.columnCount(); ++c)
            row << entries.value(r, c).toString();
        EXPECT_EQ(row, expected[r]) << r;
    }
    // The entries are linked in a chain, and it must still verify after adding, changing and
    // removing.
    EXPECT_TRUE(changelog::verifyChangeChain(archive.db()).intact());
}

TEST_F(Documents, DocumentsFollowThePersonnelRecordNotTheNumber)
{
    add(QStringLiteral("a.pdf"));
    // A former holder of the same number keeps their own documents.
    const qint64 former = archive.addPerson(QStringLiteral("0001"), QStringLiteral("李四"), 1);
    // This document belongs to the second record with number 0001. If documents were found by
    // number, the list below would show two.
    const qint64 formerDoc = documents::addDocument(archive.db(), former, writeFile(files.path(), QStringLiteral("b.pdf"), "%PDF-1.4 b"),
                                                    {QStringLiteral("其他"), QStringLiteral("b"), {}}, {}, QDate(2026, 12, 14));
    ListModel list;
    documents::openDocumentList(archive.db(), list, person);
    EXPECT_EQ(list.rowCount(), 1);

    // Removing the former employee's record removes only its documents, and the history says so.
    removePersons(archive.db(), {{former, QStringLiteral("0001")}});
    EXPECT_EQ(archive.db().scalar(QStringLiteral("select count(*) from fujian where ID=?"), {formerDoc}).toInt(), 0);
    EXPECT_EQ(archive.db().scalar(QStringLiteral("select count(*) from fujian where PID=?"), {person}).toInt(), 1);
    // The history entry for the removed employee counts one document, their own, and not the two
    // held under the shared number.
    EXPECT_TRUE(archive.db()
                    .scalar(QStringLiteral("select old_value from changelog where tbl='baseinfo' order by id desc limit 1"))
                    .toString()
                    .contains(QStringLiteral("档案附件 1 份")));
}

TEST_F(Documents, TheExpiryListHoldsCurrentEmployeesDocumentsDueWithinTheDays)
{
    // The last argument marks a former employee. Their document, due on 20 December, falls within
    // the period and is left out only because of that mark.
    const qint64 former = archive.addPerson(QStringLiteral("0002"), QStringLiteral("王五"), 1);
    add(QStringLiteral("今天.pdf"), {}, {QStringLiteral("资格证书"), {}, QDate(2026, 12, 14)});
    // 30 days from 14 December 2026 is 13 January 2027: 17 days to the end of December and 13
    // more. Both ends of the period count, so today and this day are listed, while the 31st day,
    // yesterday and a document with no expiry are not.
    add(QStringLiteral("三十天.pdf"), {}, {QStringLiteral("身份证"), {}, QDate(2027, 1, 13)});
    add(QStringLiteral("三十一天.pdf"), {}, {QStringLiteral("身份证"), {}, QDate(2027, 1, 14)});
    add(QStringLiteral("昨天.pdf"), {}, {QStringLiteral("身份证"), {}, QDate(2026, 12, 13)});
    add(QStringLiteral("不到期.pdf"));
    documents::addDocument(archive.db(), former, writeFile(files.path(), QStringLiteral("离职.pdf"), scanOf(QStringLiteral("离职.pdf"), "x")),
                           {QStringLiteral("身份证"), QStringLiteral("离职"), QDate(2026, 12, 20)}, {}, QDate(2026, 12, 14));

    const QDate today(2026, 12, 14);
    // The count and the list are separate calls and must agree, or a reminder would announce a
    // different number than its window shows.
    EXPECT_EQ(documents::expiringCount(archive.db(), today, 30), 2);
    ListModel list;
    documents::openExpiringList(archive.db(), list, today, 30);
    ASSERT_EQ(list.rowCount(), 2);
    EXPECT_EQ(list.text(0, QStringLiteral("Title")), QStringLiteral("今天.pdf"));
    EXPECT_EQ(list.integer(0, QStringLiteral("DaysLeft")), 0);
    EXPECT_EQ(list.text(1, QStringLiteral("Title")), QStringLiteral("三十天.pdf"));
    EXPECT_EQ(list.integer(1, QStringLiteral("DaysLeft")), 30);
    // The engine starts from the documents coming due, never from every current employee.
    const documents::ExpiringQuery query = documents::expiringQuery(today, 30);
    const ResultSet plan = archive.db().query(QStringLiteral("explain query plan ") + query.sql, query.params);
    ASSERT_GT(plan.rowCount(), 0);
    // The first row of SQLite's plan names the table that the outer loop runs over.
    EXPECT_TRUE(plan.text(0, QStringLiteral("detail")).contains(QStringLiteral("fujian")))
        << plan.text(0, QStringLiteral("detail")).toStdString();
    EXPECT_EQ(list.text(1, QStringLiteral("Name")), QStringLiteral("张三"));
}

TEST_F(Documents, BackupRestoreAndAKeyChangeCarryTheDocuments)
{
    // One chunk and a little more, so the backup and the key change must carry a document that was
    // written in several pieces.
    const QByteArray bytes = scanOf(QStringLiteral("合同.pdf"), patterned(Database::kBlobChunkBytes + 99));
    const qint64 id = add(QStringLiteral("合同.pdf"), bytes);
    // Taken while the document is still there; the removal that follows is what the restore has to
    // undo, bringing the row back under the same id.
    const QString backup = backUpInto(archive.db(), files.path(), QDate(2026, 12, 14));

    documents::removeDocument(archive.db(), id);
    restoreArchive(archive.db(), backup, TempArchive::key());
    EXPECT_EQ(storedBytes(archive.db(), id), bytes) << "the restore brings the document back";

    changeArchiveKey(archive.db(), archive.file(QStringLiteral("qinghe.ini")), QStringLiteral("另一把新的密钥123"));
    // A second connection opened with the new key shows that the file itself has changed, not just
    // the connection that changed it.
    const auto reopened = Database::open(archive.db().path(), QStringLiteral("另一把新的密钥123"));
    EXPECT_EQ(storedBytes(*reopened, id), bytes);
    // Nothing of the file lies readable in the archive under the new key.
    EXPECT_FALSE(readFile(archive.db().path()).contains(bytes.left(4096)));
}

TEST_F(Documents, TheInitialisationEmptiesThemAndOlderArchivesGetTheTables)
{
    add(QStringLiteral("a.pdf"));
    initialiseArchive(archive.db());
    EXPECT_EQ(archive.db().scalar(QStringLiteral("select count(*) from fujian")).toInt(), 0);

    // An archive from before the documents: both tables appear at opening, with the kinds.
    archive.db().exec(QStringLiteral("drop table fujian"));
    archive.db().exec(QStringLiteral("drop table fujian_set"));
    // Setting the version back makes the next opening treat this as an older archive and run the
    // upgrade that creates the tables.
    archive.db().exec(QStringLiteral("update schema_version set version=2"));
    // The path is read while the archive is still connected, and the connection is closed before
    // the same file is opened again.
    const QString path = archive.db().path();
    archive.dm().disconnect();
    const auto reopened = DM_Data::openFile(path, TempArchive::key());
    // The kinds must match the defaults in order as well as content, since the two lists are
    // compared whole.
    EXPECT_EQ(codeValues(reopened->UniCon1(), QStringLiteral("fujian_set"), QStringLiteral("fujianlx")),
              documents::defaultKinds());
    EXPECT_TRUE(reopened->UniCon1().hasTable(QStringLiteral("fujian")));
}

TEST_F(Documents, RenamingAKindRenamesItInTheDocuments)
{
    add(QStringLiteral("a.pdf"), {}, {QStringLiteral("学历证书"), {}, {}});
    add(QStringLiteral("b.pdf"), {}, {QStringLiteral("学历证书"), {}, {}});
    const CodeTableKind *kinds = findCodeTableKind(QStringLiteral("fujianset"));
    // Stops the test here if the name is unknown, because the pointer is dereferenced below.
    ASSERT_NE(kinds, nullptr);
    const qint64 id = archive.db().scalar(QStringLiteral("select id from fujian_set where fujianlx='学历证书'")).toLongLong();
    ASSERT_TRUE(renameCodeValue(archive.db(), *kinds, id, QStringLiteral("学历学位证书")));
    // Documents hold the kind as text, not as a reference to the code table, so a rename has to
    // update each of them.
    EXPECT_EQ(archive.db().scalar(QStringLiteral("select count(*) from fujian where Kind='学历学位证书'")).toInt(), 2);
    // The rename leaves an entry under fujian that states how many records followed it, here 2.
    EXPECT_EQ(archive.db()
                  .scalar(QStringLiteral("select new_value from changelog where tbl='fujian' order by id desc limit 1"))
                  .toString(),
              QStringLiteral("学历学位证书（2 条记录随之改动）"));
}

TEST_F(Documents, APictureReadsBackAndAViewingCopyIsTheOwnersAlone)
{
    const qint64 picture = add(QStringLiteral("照片.png"), pictureBytes(40, 30, Qt::red));
    // The size is taken from the picture decoded out of the archive, which shows that the stored
    // bytes are still a readable image.
    EXPECT_EQ(documents::documentPicture(archive.db(), picture).size(), QSize(40, 30));

    const QByteArray pdf = scanOf(QStringLiteral("合同.pdf"), patterned(5000));
    const qint64 file = add(QStringLiteral("合同.pdf"), pdf);
    const QString copy = documents::viewingCopy(archive.db(), file);
    EXPECT_TRUE(copy.startsWith(documents::viewingFolder()));
    // The copy keeps the document's file name, so the viewer can show it and recognise the type by
    // its extension.
    EXPECT_TRUE(copy.endsWith(QStringLiteral("/合同.pdf")));
    EXPECT_EQ(readFile(copy), pdf);
    // The mask leaves out the owner's bits; what remains must be empty, so neither the group nor
    // others may read or write the copy.
    EXPECT_EQ(QFile::permissions(copy) & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());
    EXPECT_EQ(QFile::permissions(documents::viewingFolder()) & (QFile::ReadOther | QFile::ExeOther | QFile::ReadGroup),
              QFile::Permissions());
}

// The list's size column and the text the program writes elsewhere agree at
// every boundary: the lists compute it in the statement, in whole numbers.
TEST_F(Documents, TheListsSizeTextIsTheProgramsAtEveryBoundary)
{
    // Below 1,048,576 bytes the size is in whole kilobytes, rounded up: 1025 gives 2 KB and
    // 1,048,575 gives 1024 KB. From there on it is in megabytes, rounded to the nearest tenth.
    // 1.05 MB is 1,048,576 x 1.05 = 1,101,004.8 bytes, so 1,101,004 still shows 1.0 and 1,101,005
    // shows 1.1. In the same way 9.95 MB is 10,433,331.2 bytes, which separates 9.9 from 10.0.
    const struct {
        qint64 bytes;
        const char *shown;
    } cases[] = {
        {1, "1 KB"},           {1024, "1 KB"},          {1025, "2 KB"},          {1048575, "1024 KB"},
        {1048576, "1.0 MB"},   {1101004, "1.0 MB"},     {1101005, "1.1 MB"},     {10433331, "9.9 MB"},
        {10433332, "10.0 MB"}, {20971520, "20.0 MB"},
    };
    for (const auto &c : cases) {
        // Each round starts from an empty table, so row 0 of the list is the case being tested.
        archive.db().exec(QStringLiteral("delete from fujian"));
        // Inserted directly with only the size recorded, so a 20 MB case needs no 20 MB file and
        // no content has to match the number.
        archive.db().exec(QStringLiteral("insert into fujian (PID, Kind, Title, FileName, FileSize) values (?, '其他', '', 'a.pdf', ?)"),
                          {person, c.bytes});
        ListModel list;
        documents::openDocumentList(archive.db(), list, person);
        ASSERT_EQ(list.rowCount(), 1);
        EXPECT_EQ(list.text(0, QStringLiteral("SizeText")), QString::fromUtf8(c.shown)) << c.bytes;
        EXPECT_EQ(documents::sizeText(c.bytes), QString::fromUtf8(c.shown)) << c.bytes;
    }
}
