#pragma once

#include "ListModel.h"

#include <QString>

namespace qh {

class Database;

// The single settings row of table baseset.
struct BaseSettings {
    QString title;       // unit name
    QString fr, yx, dh, cz, dz, jj;
    int leftWidth = 0;
    bool isBirth = false;
    int alerDays = 0;
    bool isExit = false;
    bool isHetong = false;
    int alerHetong = 0;
    bool isZhen = false;
    int alerZhen = 0;
    bool isJia = false;
    int alerJia = 0;
    QString backPath;    // "123" = the backup folder beside the executable
    QString picPath;     // "123" = background.jpg beside the executable
    int idLength = 0;
    bool isAdd = false;
};

// The marker that stands for the default folder or picture.
inline constexpr char kDefaultPathMarker[] = "123";

BaseSettings readBaseSettings(Database &db);
// Writes the given columns of the row; the other columns keep their values.
void writeBaseSettings(Database &db, const Record &columns);

// Backup folder with a trailing "/": BackPath unchanged, or appDir + "backup/" for "123".
QString backupFolder(const QString &backPath, const QString &appDir);
// Background picture file: PicPath unchanged, or appDir + "background.jpg" for "123".
QString backgroundPicture(const QString &picPath, const QString &appDir);

} // namespace qh
