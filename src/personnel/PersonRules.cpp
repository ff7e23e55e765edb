/*
 * Works out what the personnel windows need beyond plain fields: the next free number, years of
 * seniority, and the passage of a photo between files and row values. No state is kept between
 * calls; settings and numbers are read from the database when needed. StorePersonPhoto turns the
 * held picture into a JPEG file in the pic folder, reads it back as the value to store and deletes
 * it, while LoadPersonPhoto decodes a stored value. An unreadable file raises AppError.
 */
#include "PersonRules.h"
#include "data/OutputFile.h"

#include "data/BaseSettings.h"
#include "data/Database.h"
#include "data/Values.h"

#include <QBuffer>
#include <QDir>
#include <QFile>

namespace qh {

namespace {

// Former employees' numbers passed over before the operator is left to type one.
constexpr int kNumbersSkippedAtMost = 10000;

// Accepts ASCII digits alone, not other Unicode digits, because incrementDigits works on character
// codes.
bool isDigits(const QString &s)
{
    if (s.isEmpty())
        return false;
    for (const QChar c : s) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

// Decimal digits plus one, without leading zeros; exact for any length.
QString incrementDigits(const QString &digits)
{
    QString s = digits;
    int i = int(s.size()) - 1;
    // Nines turn to zeros until a digit can take the carry: "0199" becomes "0200" and then loses
    // its leading zero, while "999" runs out of digits and becomes "1000".
    while (i >= 0 && s.at(i) == QLatin1Char('9')) {
        s[i] = QLatin1Char('0');
        --i;
    }
    if (i < 0)
        s.prepend(QLatin1Char('1'));
    else
        s[i] = QChar(s.at(i).unicode() + 1);
    while (s.size() > 1 && s.startsWith(QLatin1Char('0')))
        s.remove(0, 1);
    return s;
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("无法读取文件“%1”：%2").arg(QDir::toNativeSeparators(path), f.errorString()));
    return f.readAll();
}

// Written beside the target and renamed over it when complete: a full disk
// never leaves a cut-off picture for the read-back to store.
void writeFile(const QString &path, const QByteArray &data)
{
    OutputFile::writeWhole(path, data, OutputFile::Target::DataFile);
}

} // namespace

// Starts from the current employee with the highest id, not from the highest number. Nothing is
// returned when proposals are switched off or when that number is not all digits, such as "A12".
std::optional<QString> NextPersonnelNumber(Database &db)
{
    const BaseSettings settings = readBaseSettings(db);
    if (!settings.isAdd)
        return std::nullopt;
    const int width = settings.idLength;
    const QVariant last = db.scalar(
        QStringLiteral("select BID from baseinfo where sflz=0 order by id desc limit 1"));
    if (!last.isValid() && (width < 1 || width > 8))
        return std::nullopt;
    // With no current employee, counting starts from 0 (the first proposal is 1).
    const QString number = last.isValid() ? last.toString().trimmed() : QStringLiteral("0");
    if (!isDigits(number))
        return std::nullopt;
    // Side records are kept by number: a number a former employee held would
    // show the new employee that person's salary, leave and contracts.
    QString next = incrementDigits(number);
    for (int tries = 0; tries < kNumbersSkippedAtMost; ++tries) {
        // Width 6 and next "43" give shortBy 4 and the proposal "000043"; a number longer than the
        // width gives a negative value and stays unpadded.
        const qsizetype shortBy = width - next.size();
        if (shortBy > 7)
            return std::nullopt;
        const QString proposal = shortBy > 0 ? next.rightJustified(width, QLatin1Char('0')) : next;
        // The query has no sflz condition, so current and former holders both block a number.
        if (!db.scalar(QStringLiteral("select 1 from baseinfo where BID=? limit 1"), {proposal}).isValid())
            return proposal;
        next = incrementDigits(next);
    }
    return std::nullopt;
}

int SeniorityYears(const QDate &since, const QDate &today)
{
    // Calendar years, not full years of service: 2020-12-31 to 2021-01-01 counts as 1.
    return today.year() - since.year();
}

std::optional<int> SeniorityYears(const QString &storedDate, const QDate &today)
{
    const QDate since = values::parseDate(storedDate);
    if (!since.isValid())
        return std::nullopt;
    return SeniorityYears(since, today);
}

qint64 NewPersonId(Database &db)
{
    return db.nextId(QStringLiteral("baseinfo"), QStringLiteral("id"));
}

QString photoFileStem(const QString &number)
{
    QString stem = number.trimmed();
    for (QChar &c : stem) {
        // Replaces control characters and those Windows forbids in file names: "12/3:4" becomes
        // "12_3_4".
        if (c.unicode() < 0x20 || QStringLiteral("/\\:*?\"<>|").contains(c))
            c = QLatin1Char('_');
    }
    if (stem.isEmpty() || stem == QLatin1String(".") || stem == QLatin1String(".."))
        stem = QStringLiteral("_");
    return stem;
}

StoredPhoto StorePersonPhoto(const QString &appDir, const std::optional<QByteArray> &heldJpeg,
                             const QString &marker, const QString &chosenFile, const QString &number)
{
    StoredPhoto result;
    const QString lowerMarker = marker.trimmed().toLower();
    // A marker ending in bmp wins over held JPEG data, which is then ignored.
    const bool fromBitmap = lowerMarker.right(3) == QLatin1String("bmp");
    if (!fromBitmap && !heldJpeg)
        return result; // no picture: photo and p_type are cleared

    const QDir app(appDir);
    const QString picDir = app.filePath(QStringLiteral("pic"));
    if (!QDir().mkpath(picDir))
        throw AppError(QStringLiteral("无法创建文件夹“%1”").arg(QDir::toNativeSeparators(picDir)));
    const QString jpegFile = QDir(picDir).filePath(photoFileStem(number) + QStringLiteral(".jpg"));

    if (!fromBitmap) {
        writeFile(jpegFile, *heldJpeg); // already JPEG: stored unchanged
    } else {
        const QString cameraFile = QDir(picDir).filePath(QStringLiteral("pztemp.bmp"));
        const QString source = lowerMarker == QLatin1String(kPhotoFromBitmapFile) ? chosenFile : cameraFile;
        QImage bitmap;
        if (!bitmap.loadFromData(readFile(source)))
            throw AppError(QStringLiteral("无法读取图片文件“%1”").arg(QDir::toNativeSeparators(source)));
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        if (!bitmap.save(&buffer, "JPEG"))
            throw AppError(QStringLiteral("图片无法转换为JPEG格式"));
        writeFile(jpegFile, jpeg);
        // The shot is removed after its JPEG is written, so a failed conversion leaves it for
        // another attempt; a bitmap the operator chose is left alone.
        if (lowerMarker == QLatin1String(kPhotoFromCamera))
            QFile::remove(cameraFile);
    }

    const QByteArray stored = readFile(jpegFile);
    result.shown.loadFromData(stored, "JPEG");
    result.photo = stored;
    result.p_type = QStringLiteral("jpg");
    // The file in pic is a passing copy; the bytes returned are what the row keeps.
    QFile::remove(jpegFile);
    return result;
}

QImage LoadPersonPhoto(const QString &pType, const QByteArray &photo, PhotoRule rule)
{
    QImage image;
    const QString type = pType.trimmed();
    // OnOpen decodes as JPEG for any non-empty type; otherwise the type must be exactly "jpg" or
    // "bmp" in lower case, and anything else gives a null image.
    if (rule == PhotoRule::OnOpen) {
        if (!type.isEmpty())
            image.loadFromData(photo, "JPEG");
    } else if (type == QLatin1String("jpg")) {
        image.loadFromData(photo, "JPEG");
    } else if (type == QLatin1String("bmp")) {
        image.loadFromData(photo, "BMP");
    }
    return image;
}

} // namespace qh
