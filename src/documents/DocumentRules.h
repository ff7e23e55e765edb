#pragma once

#include <QDate>
#include <QFile>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>

namespace qh {

class Database;
class ListModel;
class Statement;

// An employee's scanned documents (ID card, diplomas, contracts, ...): the
// checks a file passes before it is added, the writes of a document and its
// details, and the lists of one employee's documents and of those coming due.
// Every write records itself in the change history.
namespace documents {

inline constexpr qint64 kMaxFileBytes = 20 * 1024 * 1024;

// The file chooser's filter of the kinds of file a document may be.
QString fileFilter();
// A file to add, checked and open: its name as shown (a name that is not
// UTF-8 shows the characters it can), its size, and why it cannot be added
// (wrong type by name or by content, too large, empty, unreadable; then no file).
struct SourceFile {
    QString name;
    qint64 size = 0;
    std::unique_ptr<QFile> file;
    QString refusal;
};
SourceFile openSourceFile(const QString &path);
// Why a file cannot be added, or nothing.
std::optional<QString> fileRefusal(const QString &path);
// Pictures open in the program's own picture window, other files with the desktop's viewer.
bool isPicture(const QString &fileName);
// "356 KB", "1.2 MB".
QString sizeText(qint64 bytes);
// The history's caption of a document column.
QString columnCaption(const QString &column);

// The personnel row a document belongs to, as the windows name it.
struct Holder {
    qint64 personId = 0;
    QString number;
    QString name;
    bool former = false;
};
// DbError when there is no such personnel row.
Holder holderOf(Database &db, qint64 personId);

struct Details {
    QString kind;
    QString title;
    QDate expiry; // invalid: the document does not expire
};

// Adds the file as a document of the personnel row, its bytes streamed into
// the archive; `progress` gets the bytes written and may throw WorkCancelled
// (nothing is then added). Returns the document's id.
qint64 addDocument(Database &db, qint64 personId, const QString &path, const Details &details,
                   const QString &operatorName, const QDate &today, const std::function<void(qint64)> &progress = {});
// Writes the details the operator changed from `shown` (what the window
// showed), only while the document still holds them as shown; otherwise
// DbError names the items changed meanwhile and nothing is written.
void changeDocument(Database &db, qint64 documentId, const Details &shown, const Details &details);
void removeDocument(Database &db, qint64 documentId);
Details detailsOf(Database &db, qint64 documentId);

// The stored bytes written to `target` (through a temporary file renamed when complete).
void saveDocumentAs(Database &db, qint64 documentId, const QString &target);
// The picture of a picture document (a null image when its bytes are no picture).
QImage documentPicture(Database &db, qint64 documentId);
// A copy to open with the desktop's viewer, readable by this user only, in a
// folder of this run that is removed when the program ends. Returns its path.
QString viewingCopy(Database &db, qint64 documentId);
// The folder of viewingCopy's copies (made on first use).
QString viewingFolder();
// Removes this user's viewing folders whose program has ended (killed before
// it could remove them); returns the folders removed.
QStringList removeLeftoverViewingCopies();

// One employee's documents in the order they were added: ID, Kind, Title,
// Expiry, FileSize, SizeText, AddedBy, AddedDate, FileName (never the bytes).
void openDocumentList(Database &db, ListModel &list, qint64 personId);

// The documents of a personnel row as one line for its printed card:
// "身份证《正反面》到期 2030-01-01；学历证书《本科毕业证》", its statement prepared once.
class DocumentListReader {
public:
    explicit DocumentListReader(Database &db);
    ~DocumentListReader();
    DocumentListReader(const DocumentListReader &) = delete;
    DocumentListReader &operator=(const DocumentListReader &) = delete;
    QString text(qint64 personId);

private:
    std::unique_ptr<Statement> m_select;
};

// Current employees' documents whose expiry falls from `today` to today + days,
// soonest first: ID, PID, BID, Name, Department, Kind, Title, Expiry, DaysLeft.
void openExpiringList(Database &db, ListModel &list, const QDate &today, int days);
int expiringCount(Database &db, const QDate &today, int days);
// That list's statement and values, for the command line's reminders.
struct ExpiringQuery {
    QString sql;
    QVariantList params;
};
ExpiringQuery expiringQuery(const QDate &today, int days);

} // namespace documents

} // namespace qh
