#pragma once

#include "data/DbError.h"

#include <QByteArray>
#include <QDate>
#include <QImage>
#include <QString>
#include <QVariant>
#include <optional>

namespace qh {

class Database;

// Rules applied when a personnel record is written (registration, editing, import).

// The number proposed for the next registration, or nothing when numbering is
// off or no number can be derived (the operator then types one). Counts from the
// current employee registered last (by id), not from the largest number, and
// passes over every number that a row of baseinfo holds (a former employee's too).
std::optional<QString> NextPersonnelNumber(Database &db);

// Years of service: the year of `today` minus the year of `since`; months and
// days play no part.
int SeniorityYears(const QDate &since, const QDate &today = QDate::currentDate());
// The same for a stored date text; nothing when the text is empty or no date,
// so that such a record keeps an empty seniority instead of an invented one.
std::optional<int> SeniorityYears(const QString &storedDate, const QDate &today = QDate::currentDate());

// id of a personnel row about to be inserted: the last row's id plus 1, 1 when empty.
qint64 NewPersonId(Database &db);

// Where the picture held by an entry window came from.
inline constexpr char kPhotoFromBitmapFile[] = "select.bmp"; // a .bmp chosen with 选择图片
inline constexpr char kPhotoFromCamera[] = "pz.bmp";         // the camera window, left in pic/pztemp.bmp

// The photo columns of the row being saved and the picture the window shows afterwards.
struct StoredPhoto {
    QVariant photo;  // JPEG data, or null for no photo
    QVariant p_type; // "jpg", or null for no photo
    QImage shown;
};

// `heldJpeg` is the JPEG data the window holds (a chosen .jpg or the stored
// photo), unused for the bitmap markers; nothing when the window holds no picture.
// Transient files go through the pic folder and are removed again. Throws AppError
// when a file cannot be read or written.
StoredPhoto StorePersonPhoto(const QString &appDir, const std::optional<QByteArray> &heldJpeg,
                             const QString &marker, const QString &chosenFile, const QString &number);

enum class PhotoRule {
    OnOpen, // any non-empty p_type means JPEG data
    OnMove  // "jpg" = JPEG, "bmp" = bitmap, anything else = no picture
};
// The picture of a stored row; a null image when there is none or it cannot be decoded.
QImage LoadPersonPhoto(const QString &pType, const QByteArray &photo, PhotoRule rule);

// The transient photo file's name for a personnel number: characters that cannot
// stand in a file name become "_".
QString photoFileStem(const QString &number);

} // namespace qh
