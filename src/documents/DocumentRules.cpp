/*
 * Stores, lists and hands out the scanned documents of employees, whose bytes sit in a blob column
 * beside their details. A file enters through openSourceFile, which either refuses it or leaves it
 * open, and addDocument then streams that open file into a row. Adding, changing and removing each
 * run in one transaction together with their history entry, so a row and its history stand or fall
 * together. Reading goes the other way: writeContent fills an output file for saving or viewing,
 * while pictures are decoded in memory. Copies for outside viewers live in one temporary folder
 * per run. The lists select no bytes, and the expiry list and its count share one condition.
 */
#include "DocumentRules.h"

#include "data/ChangeLog.h"
#include "data/SqlDialect.h"
#include "data/Database.h"
#include "data/RowWrites.h"
#include "data/DocumentTables.h"
#include "data/ListModel.h"
#include "data/OutputFile.h"
#include "data/ProcessGuard.h"
#include "data/Transaction.h"
#include "data/Values.h"

#include <QBuffer>
#include <QLocale>
#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QTemporaryDir>

#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace qh::documents {

namespace {

// Writes, blob access and history entries take the table's name from here, while the select
// statements below spell out fujian.
const QString kTableName = QString::fromLatin1(kTable);
const QString kContent = QStringLiteral("Content");

// Suffixes are kept in lower case, so callers lower theirs before looking one up. fileFilter
// repeats the list for the chooser and has to be kept in step. A kind added here also counts as a
// picture in isPicture unless it is pdf, and contentOf must recognise its first bytes or
// openSourceFile will refuse it.
const QStringList &acceptedSuffixes()
{
    static const QStringList suffixes = {QStringLiteral("pdf"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                         QStringLiteral("png"), QStringLiteral("tif"), QStringLiteral("tiff")};
    return suffixes;
}

// The history's entry about a document, named by its employee.
changelog::Entry entryAbout(Database &db, qint64 documentId)
{
    changelog::Entry entry;
    entry.table = kTableName;
    entry.rowKey = QString::number(documentId);
    const ResultSet rows = db.query(QStringLiteral("select b.BID, b.Name from fujian f join baseinfo b on b.id = f.PID "
                                                   "where f.ID = ?"),
                                    {documentId});
    entry.bid = rows.text(0, QStringLiteral("BID"));
    entry.name = rows.text(0, QStringLiteral("Name"));
    return entry;
}

// "劳动合同《2026年合同》（合同.pdf，1.2 MB，到期 2027-12-31）"
QString describe(const Details &details, const QString &fileName, qint64 size)
{
    // The four texts go into one arg call, which replaces all places in a single pass. With
    // chained calls, a title that itself contains "%3" would be filled in by the next one.
    QString text = QStringLiteral("%1《%2》（%3，%4").arg(details.kind, details.title, fileName, sizeText(size));
    if (details.expiry.isValid())
        text += QStringLiteral("，到期 ") + values::dateText(details.expiry);
    return text + QStringLiteral("）");
}

const QString kGone = QStringLiteral("该附件已不存在，可能已被其他操作员删除。");

// What the archive holds of a document besides its bytes.
struct StoredDocument {
    Details details;
    QString fileName;
    qint64 size = 0;
};

// Turns a missing row into the message that the document is gone, so callers need no check of
// their own. An empty stored expiry parses to an invalid date, which Details takes as no expiry.
StoredDocument storedDocument(Database &db, qint64 documentId)
{
    const ResultSet rows = db.query(
        QStringLiteral("select Kind, Title, Expiry, FileName, FileSize from fujian where ID = ?"), {documentId});
    if (rows.isEmpty())
        throw DbError(kGone);
    return {{rows.text(0, QStringLiteral("Kind")), rows.text(0, QStringLiteral("Title")),
             values::parseDate(rows.text(0, QStringLiteral("Expiry")))},
            rows.text(0, QStringLiteral("FileName")),
            rows.integer(0, QStringLiteral("FileSize"))};
}

// The document's bytes as the whole new content of the output's target.
void writeContent(Database &db, qint64 documentId, OutputFile &output)
{
    QFile file(output.partialPath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw AppError(QStringLiteral("无法写入文件“%1”：%2").arg(output.target(), file.errorString()));
    // If reading the blob throws, commit is not reached. Closing the file first flushes what QFile
    // still buffers, so the commit sees the whole content.
    db.readBlob(kTableName, kContent, documentId, file);
    file.close();
    output.commit();
}

} // namespace

// The list's size column, computed by the engine the way sizeText writes it.
const QString kSizeTextColumn = QStringLiteral(
    "case when FileSize < 1048576 then ((FileSize + 1023) / 1024) || ' KB' "
    "else ((FileSize * 10 + 524288) / 1048576 / 10) || '.' || ((FileSize * 10 + 524288) / 1048576 % 10) || ' MB' "
    "end as SizeText");

QString fileFilter()
{
    return QStringLiteral("扫描件 (*.pdf *.jpg *.jpeg *.png *.tif *.tiff);;所有文件 (*)");
}

namespace {

// The bytes that name a file whose name is not UTF-8: the text given (from a
// chooser or a drop) lost them, so the folder is searched for the entry that
// reads as that text. Empty when there is none.
QByteArray undecodedPath(const QString &path)
{
    // Only the last part of the path is searched for; the folder's own name must survive
    // encodeName. When two entries decode to the same text, the first one readdir returns is
    // taken.
    const QFileInfo info(path);
    const QByteArray folder = QFile::encodeName(info.absolutePath());
    DIR *dir = ::opendir(folder.constData());
    if (!dir)
        return {};
    QByteArray found;
    while (const dirent *entry = ::readdir(dir)) {
        if (QFile::decodeName(entry->d_name) == info.fileName()) {
            found = folder + '/' + entry->d_name;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

// Opens the file named by the bytes of its path (which a name that is not UTF-8 needs).
std::unique_ptr<QFile> openForReading(const QByteArray &raw)
{
    // Null stands for any failure to open. Once QFile has accepted the descriptor it closes it
    // itself (AutoCloseHandle); until then it must be closed by hand, or it would leak.
    const int fd = ::open(raw.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    auto file = std::make_unique<QFile>();
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return nullptr;
    }
    return file;
}

// The kind the first bytes say a file is.
enum class Content { Pdf, Picture, Other };
Content contentOf(QFile &file)
{
    // Peeking leaves the read position at the start, which matters because addDocument streams
    // this same open file afterwards. The picture signatures are tested first and only at the very
    // beginning, so a picture that happens to contain "%PDF-" still counts as a picture.
    const QByteArray head = file.peek(1024);
    if (head.startsWith("\xFF\xD8\xFF") || head.startsWith("\x89PNG\r\n\x1A\n") || head.startsWith("II*") ||
        head.startsWith("MM\0*"))
        return Content::Picture;
    // A PDF's header may come after a few bytes of something else, within its first kilobyte.
    if (head.contains("%PDF-"))
        return Content::Pdf;
    return Content::Other;
}

// Groups the digits, so the limit reads 20,971,520.
QString byteCount(qint64 bytes)
{
    return QLocale(QLocale::Chinese, QLocale::China).toString(bytes);
}

} // namespace

// The result holds either a refusal and no file, or an open file and an empty refusal; callers
// test the refusal alone. Checks run from cheap to costly: name, existence, size, then opening and
// looking at the bytes.
SourceFile openSourceFile(const QString &path)
{
    SourceFile source;
    const QFileInfo info(path);
    source.name = info.fileName();
    const QString &name = source.name;
    if (!acceptedSuffixes().contains(info.suffix().toLower())) {
        source.refusal = QStringLiteral("文件“%1”不能作为附件：只能添加 PDF、JPEG、PNG 和 TIFF 文件。").arg(name);
        return source;
    }
    // A path that exists as text is simply encoded. Otherwise the folder is searched for the
    // undecoded name, and an empty result ends as "not found" below.
    const QByteArray raw = QFileInfo::exists(path) ? QFile::encodeName(path) : undecodedPath(path);
    struct stat status {};
    // stat follows links, so a link to a regular file passes while folders and devices do not.
    // Testing before the open also matters for a named pipe, whose open for reading would wait for
    // a writer.
    if (raw.isEmpty() || ::stat(raw.constData(), &status) != 0 || !S_ISREG(status.st_mode)) {
        source.refusal = QStringLiteral("找不到文件“%1”。").arg(name);
        return source;
    }
    source.size = status.st_size;
    if (source.size > kMaxFileBytes) {
        // The exact byte counts are needed because the rounded size can hide the excess: 20971521
        // bytes is one too many, yet sizeText gives "20.0 MB".
        source.refusal = QStringLiteral("文件“%1”有 %2 字节（%3），超过了附件的上限 20 MB（%4 字节）。")
                             .arg(name, byteCount(source.size), sizeText(source.size), byteCount(kMaxFileBytes));
        return source;
    }
    if (source.size == 0) {
        source.refusal = QStringLiteral("文件“%1”是空的。").arg(name);
        return source;
    }
    source.file = openForReading(raw);
    if (!source.file) {
        source.refusal = QStringLiteral("没有读取文件“%1”的权限。").arg(name);
        return source;
    }
    // The name may say PDF or picture; what is stored is what the bytes are.
    const Content content = contentOf(*source.file);
    const bool namedPdf = info.suffix().toLower() == QLatin1String("pdf");
    // Past the first test the content is a PDF or a picture, so the comparison refuses a PDF named
    // .jpg and a picture named .pdf. A PNG named .jpg passes, since both are pictures.
    if (content == Content::Other || (content == Content::Pdf) != namedPdf) {
        source.refusal = QStringLiteral("文件“%1”的内容不是%2文件（可能已损坏，或被改了扩展名），不能作为附件。")
                             .arg(name, namedPdf ? QStringLiteral(" PDF ") : QStringLiteral("图片（JPEG、PNG、TIFF）"));
        // Dropping the file closes it and keeps the rule that a refused source has none.
        source.file.reset();
    }
    return source;
}

// Runs the full check and closes the file again on return. addDocument repeats the check, because
// the file may change between the two.
std::optional<QString> fileRefusal(const QString &path)
{
    const SourceFile source = openSourceFile(path);
    if (source.refusal.isEmpty())
        return std::nullopt;
    return source.refusal;
}

// Goes by the name alone. That is enough for stored documents, since openSourceFile lets in only
// files whose name and bytes agree on PDF or picture.
bool isPicture(const QString &fileName)
{
    // Every kind a document may be is a picture, but PDF.
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    return acceptedSuffixes().contains(suffix) && suffix != QLatin1String("pdf");
}

QString sizeText(qint64 bytes)
{
    // As the lists show it (see kSizeTextColumn): whole kilobytes rounded up
    // below a megabyte, above it tenths of a megabyte rounded half up, all in
    // whole numbers so that every engine's arithmetic gives the same text.
    if (bytes < 1024 * 1024)
        return QStringLiteral("%1 KB").arg((bytes + 1023) / 1024);
    // Adding 524288, half a megabyte, before the division rounds half up: 1310720 bytes (1.25 MB)
    // give 13631488 / 1048576 = 13 tenths, so "1.3 MB". Below a megabyte 1025 bytes give "2 KB",
    // and 1048575 bytes still read "1024 KB". Any change here must be made in kSizeTextColumn too.
    const qint64 tenths = (bytes * 10 + 524288) / 1048576;
    return QStringLiteral("%1.%2 MB").arg(tenths / 10).arg(tenths % 10);
}

QString columnCaption(const QString &column)
{
    static const QHash<QString, QString> captions = {
        {QStringLiteral("kind"), QStringLiteral("类别")},        {QStringLiteral("title"), QStringLiteral("标题")},
        {QStringLiteral("expiry"), QStringLiteral("到期日期")},  {QStringLiteral("filename"), QStringLiteral("文件名")},
        {QStringLiteral("filesize"), QStringLiteral("大小")},    {QStringLiteral("addedby"), QStringLiteral("添加人")},
        {QStringLiteral("addeddate"), QStringLiteral("添加日期")}, {QStringLiteral("content"), QStringLiteral("文件")},
    };
    // Keys are in lower case, so the column's spelling does not matter; an unknown column gives an
    // empty caption.
    return captions.value(column.toLower());
}

Holder holderOf(Database &db, qint64 personId)
{
    const ResultSet rows = db.query(QStringLiteral("select id, BID, Name, sflz from baseinfo where id = ?"), {personId});
    if (rows.isEmpty())
        throw DbError(QStringLiteral("该员工的档案已不存在。"));
    return {personId, rows.text(0, QStringLiteral("BID")), rows.text(0, QStringLiteral("Name")),
            rows.yes(0, QStringLiteral("sflz"))};
}

qint64 addDocument(Database &db, qint64 personId, const QString &path, const Details &details,
                   const QString &operatorName, const QDate &today, const std::function<void(qint64)> &progress)
{
    // The file is opened and checked before the transaction begins, so a refused file never starts
    // one. `source` owns the open file and must live until writeBlob has read it.
    SourceFile source = openSourceFile(path);
    if (!source.refusal.isEmpty())
        throw AppError(source.refusal);
    QFile &file = *source.file;
    const qint64 size = source.size;
    const QString fileName = source.name;
    changelog::CommandScope command(QStringLiteral("档案附件"));
    Transaction transaction(db);
    // Called only for its exception: the result is dropped, and a missing employee stops the
    // insert.
    holderOf(db, personId); // the employee may have been removed meanwhile
    // The cell is reserved at its full size, then filled a chunk at a time.
    const qint64 id = insertRowReservingBlob(db, kTableName, QStringLiteral("ID"),
                                             {{QStringLiteral("PID"), personId},
                                              {QStringLiteral("Kind"), details.kind},
                                              {QStringLiteral("Title"), details.title},
                                              {QStringLiteral("Expiry"), values::dateText(details.expiry)},
                                              {QStringLiteral("FileName"), fileName},
                                              {QStringLiteral("FileSize"), size},
                                              {QStringLiteral("AddedBy"), operatorName},
                                              {QStringLiteral("AddedDate"), values::dateText(today)}},
                                             kContent, size, RowHistory::ByCaller)
                           .toLongLong();
    // The size is the one measured when the file was opened; the same number reserved the cell and
    // went into FileSize, so all three agree.
    db.writeBlob(kTableName, kContent, id, file, size, progress);
    // The employee's number and name are looked up through the new row, hence after the insert and
    // inside the same transaction.
    changelog::Entry entry = entryAbout(db, id);
    entry.field = QStringLiteral("附件");
    entry.newValue = QStringLiteral("添加：") + describe(details, fileName, size);
    changelog::appendEntry(db, entry);
    transaction.commit();
    return id;
}

Details detailsOf(Database &db, qint64 documentId)
{
    return storedDocument(db, documentId).details;
}

// Compares three states of each field: what the window showed, what is stored now and what was
// entered. If the title was shown as A, is now stored as C and B was entered, the change is
// refused. If it was left at A, the stored C stays untouched and the other fields can still be
// written.
void changeDocument(Database &db, qint64 documentId, const Details &shown, const Details &details)
{
    changelog::CommandScope command(QStringLiteral("档案附件"));
    Transaction transaction(db);
    const Details stored = detailsOf(db, documentId);
    struct Field {
        const char *column;
        QString shown, stored, entered;
    };
    // Dates are compared and stored as text; an invalid date becomes an empty text, so clearing
    // the expiry is an ordinary change.
    const QList<Field> fields = {
        {"Kind", shown.kind, stored.kind, details.kind},
        {"Title", shown.title, stored.title, details.title},
        {"Expiry", values::dateText(shown.expiry), values::dateText(stored.expiry), values::dateText(details.expiry)},
    };
    // Only what the operator changed, and only while the document holds it as shown.
    Record changes;
    QStringList stale;
    for (const Field &field : fields) {
        if (field.entered == field.shown)
            continue;
        if (field.stored != field.shown)
            stale << columnCaption(QLatin1String(field.column));
        changes.append({QLatin1String(field.column), field.entered});
    }
    // One stale field rejects the whole change, including fields that were still as shown. All
    // stale fields are collected first so that the message names them together.
    if (!stale.isEmpty())
        throw DbError(StaleRowError::messageFor(QStringLiteral("这份附件"), stale,
                                                changelog::lastChangeOf(db, kTableName, documentId)));
    if (changes.isEmpty())
        return;
    updateRow(db, kTableName, QStringLiteral("ID"), documentId, changes, RowHistory::ByCaller);
    const changelog::Entry about = entryAbout(db, documentId);
    changelog::Writer history(db);
    // One history entry for each changed field, by the same test as above. The stored value equals
    // the shown one here, since any difference has already thrown.
    for (const Field &field : fields) {
        if (field.entered == field.shown)
            continue;
        changelog::Entry entry = about;
        entry.field = columnCaption(QLatin1String(field.column));
        entry.oldValue = field.stored;
        entry.newValue = field.entered;
        history.append(entry);
    }
    transaction.commit();
}

void removeDocument(Database &db, qint64 documentId)
{
    changelog::CommandScope command(QStringLiteral("档案附件"));
    Transaction transaction(db);
    // Details and employee are read before the delete, because afterwards there is no row left to
    // describe in the history.
    const StoredDocument before = storedDocument(db, documentId);
    changelog::Entry entry = entryAbout(db, documentId);
    try {
        deleteRow(db, kTableName, QStringLiteral("ID"), documentId, RowHistory::ByCaller);
    } catch (const MissingRowError &) {
        // The row can vanish between the read and the delete; the operator then gets the same
        // message as when the read finds nothing.
        throw DbError(kGone);
    }
    entry.field = QStringLiteral("附件");
    entry.oldValue = QStringLiteral("删除：") + describe(before.details, before.fileName, before.size);
    changelog::appendEntry(db, entry);
    transaction.commit();
}

void saveDocumentAs(Database &db, qint64 documentId, const QString &target)
{
    OutputFile output(target);
    writeContent(db, documentId, output);
}

QImage documentPicture(Database &db, qint64 documentId)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    db.readBlob(kTableName, kContent, documentId, buffer);
    buffer.close();
    // Reopening puts the position back to the start, where the image reader must begin. The reader
    // looks at the content of the buffer, as no file name is given.
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Applies the orientation recorded in the picture, so a photo taken sideways is shown upright.
    // read gives the first image only, which for a TIFF of several pages is its first page.
    reader.setAutoTransform(true);
    return reader.read();
}

// "qinghe-view-<process id>-XXXXXX": a later run can tell whose program has ended.
constexpr char kViewingFolderPrefix[] = "qinghe-view-";

namespace {

std::unique_ptr<QTemporaryDir> &viewingFolderOfThisRun()
{
    // A function-local static lives until the program exits, and its destructor then removes the
    // folder with everything in it.
    static std::unique_ptr<QTemporaryDir> folder;
    return folder;
}

} // namespace

QString viewingFolder()
{
    // Made on first use, owner-only, and removed with its copies when the program ends.
    std::unique_ptr<QTemporaryDir> &folder = viewingFolderOfThisRun();
    // A folder that could not be made is tried again on the next call.
    if (!folder || !folder->isValid()) {
        folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QLatin1Char('/') + QLatin1String(kViewingFolderPrefix) +
                                                 QString::number(QCoreApplication::applicationPid()) +
                                                 QStringLiteral("-XXXXXX"));
        if (!folder->isValid())
            throw AppError(QStringLiteral("无法建立查看附件用的临时文件夹：%1").arg(folder->errorString()));
        QFile::setPermissions(folder->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    return folder->path();
}

// Goes through the temporary folder by name prefix and spares links, other users' folders, this
// run's own folder and those whose process may still run. A process number reused by another
// program therefore keeps a folder until a later run. Folders that could not be removed completely
// are left out of the result.
QStringList removeLeftoverViewingCopies()
{
    QStringList removed;
    const QDir temp(QDir::tempPath());
    // "qinghe-view-4711-Ab3xYz" gives process 4711; "qinghe-view-Ab3xYz" does not match and goes
    // on to removal.
    static const QRegularExpression withPid(QStringLiteral("^qinghe-view-(\\d+)-[^/]+$"));
    const QString own = viewingFolderOfThisRun() ? viewingFolderOfThisRun()->path() : QString();
    for (const QFileInfo &entry :
         temp.entryInfoList({QLatin1String(kViewingFolderPrefix) + QLatin1Char('*')}, QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (entry.isSymLink() || entry.ownerId() != ::getuid() || entry.absoluteFilePath() == own)
            continue;
        // A folder named without a process id is an older version's, left by a killed program.
        const QRegularExpressionMatch match = withPid.match(entry.fileName());
        if (match.hasMatch() && processMayRun(match.captured(1).toLongLong()))
            continue;
        if (QDir(entry.absoluteFilePath()).removeRecursively())
            removed << entry.absoluteFilePath();
    }
    return removed;
}

QString viewingCopy(Database &db, qint64 documentId)
{
    const QString fileName = storedDocument(db, documentId).fileName;
    // Each document in a folder of its own keeps its file name, which the viewer shows.
    QDir folder(viewingFolder());
    const QString sub = QString::number(documentId);
    folder.mkpath(sub);
    QFile::setPermissions(folder.filePath(sub), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Taking only the last part of the stored name keeps the copy inside the document's folder:
    // "a/b.pdf" for document 17 becomes "17/b.pdf". Viewing the same document again uses the same
    // path.
    const QString path = folder.filePath(sub + QLatin1Char('/') + QFileInfo(fileName).fileName());
    OutputFile output(path, OutputFile::Target::DataFile);
    // Must come before writeContent, so that access is restricted before the first byte is
    // written.
    if (!output.createOwnerOnly())
        throw AppError(QStringLiteral("无法建立附件的临时副本“%1”。").arg(path));
    writeContent(db, documentId, output);
    return path;
}

void openDocumentList(Database &db, ListModel &list, qint64 personId)
{
    list.open(db,
              QStringLiteral("select ID, Kind, Title, Expiry, FileSize, %1, AddedBy, AddedDate, FileName from fujian "
                             "where PID = ? order by ID")
                  .arg(kSizeTextColumn),
              {personId});
    list.setWriteTarget(kTableName, QStringLiteral("ID"));
}

DocumentListReader::DocumentListReader(Database &db)
    : m_select(std::make_unique<Statement>(db, QStringLiteral("select Kind, Title, Expiry from fujian where PID = ? "
                                                                        "order by ID")))
{
}

// Defined here because the header only declares Statement, and unique_ptr needs the complete type
// to delete it.
DocumentListReader::~DocumentListReader() = default;

QString DocumentListReader::text(qint64 personId)
{
    // Clears what an earlier call may have left, such as one that ended in an exception halfway,
    // before the new employee is bound. The reset after the loop releases the statement between
    // calls.
    m_select->reset();
    m_select->bindAll({personId});
    QStringList parts;
    while (m_select->step()) {
        QString part = QStringLiteral("%1《%2》").arg(m_select->column(0).toString(), m_select->column(1).toString());
        // The stored text is already yyyy-MM-dd and is used as it stands; an empty one adds
        // nothing. An employee without documents gives an empty line.
        if (const QString expiry = m_select->column(2).toString(); !expiry.isEmpty())
            part += QStringLiteral("到期 ") + expiry;
        parts << part;
    }
    m_select->reset();
    return parts.join(QStringLiteral("；"));
}

// The documents come due by their expiry index first, then each meets its
// employee by key: a full archive has far more employees than documents
// coming due. The "+" keeps the status index out of the choice, which would
// otherwise start from every current employee.
const QString kExpiringFrom = QStringLiteral(
    "from fujian f join baseinfo b on b.id = f.PID and +b.sflz = 0 where f.Expiry between ? and ?");

// Both ends of the range count: with today 2025-01-30 and 30 days it runs to 2025-03-01. Documents
// without an expiry store an empty text, which sorts before every date and so falls outside.
ExpiringQuery expiringQuery(const QDate &today, int days)
{
    const QString from = values::dateText(today);
    return {QStringLiteral("select f.ID, f.PID, b.BID, b.Name, b.Department, f.Kind, f.Title, f.Expiry, "
                           "%1 as DaysLeft %2 order by f.Expiry, b.BID, f.ID")
                .arg(sql::daysBetween(QStringLiteral("f.Expiry"), QStringLiteral("?")), kExpiringFrom),
            {from, from, values::dateText(today.addDays(days))}};
}

void openExpiringList(Database &db, ListModel &list, const QDate &today, int days)
{
    const ExpiringQuery query = expiringQuery(today, days);
    list.open(db, query.sql, query.params);
    list.setWriteTarget(kTableName, QStringLiteral("ID"));
}

// Uses the same condition as the list, so the number matches its rows. Without the DaysLeft column
// only the two range values are bound.
int expiringCount(Database &db, const QDate &today, int days)
{
    return db.scalar(QStringLiteral("select count(*) ") + kExpiringFrom,
                     {values::dateText(today), values::dateText(today.addDays(days))})
        .toInt();
}

} // namespace qh::documents
