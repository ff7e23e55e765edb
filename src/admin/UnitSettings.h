#pragma once

#include "data/BaseSettings.h"
#include "data/RowWrites.h"

#include <QString>
#include <optional>

namespace qh {

class Database;

// The unit-wide settings edited by the three windows of the system menu:
// the unit's own information, the captions of the personnel items and the
// other parameters. The windows keep their boxes; the checks and writes live here.

// The settings as a window showed them: the stored row and the values its
// boxes held then. A save writes only what the operator changed since, and
// only while the stored row still holds it; otherwise DbError names the
// settings another program changed meanwhile, and nothing is written.
struct ShownSettings {
    Record read;
    BaseSettings shown;
};
// Reads the settings to show them (`shown` as stored; a window that turns a
// value into something else for its box sets `shown` from its boxes).
ShownSettings readShownSettings(Database &db);

// ---------------------------------------------------------------- 单位信息

// "请填写单位名称！" for an empty (trimmed) name; nothing when it can be saved.
std::optional<QString> checkUnitInfo(const BaseSettings &unit);
// Writes fr, yx, dh, cz, dz and jj, and the unit name when `withTitle` (the
// window lets a name be entered only while none is stored).
void saveUnitInfo(Database &db, const ShownSettings &before, const BaseSettings &unit, bool withTitle);

// ---------------------------------------------------------------- 自定义项目名称

// Gives item `key` the caption `newName` (trimmed) and the grid settings the
// same caption, in one transaction. sg is cleared unless the name is the
// default caption again, in which case it keeps its value. `shownName` is the
// caption the window showed: when the item was renamed meanwhile, nothing is
// written and DbError says so.
void renameItem(Database &db, const QString &key, const QString &shownName, const QString &newName);
// Every item back to its default caption with sg set, grid captions alike.
void restoreDefaultItemNames(Database &db);

// ---------------------------------------------------------------- 其它参数

// Which box a refusal sends the focus to.
enum class ParameterBox { ContractDays, CertificateDays, LeaveDays, Digits };

struct ParameterRefusal {
    QString message;
    ParameterBox box;
};

// The checks in the window's order: the three day counts not zero, the
// number of digits from 1 to 8.
std::optional<ParameterRefusal> checkOtherParameters(const BaseSettings &parameters);
// Writes the switches, day counts, digits and automatic numbering, and the
// backup folder unless it is empty (then the stored one stays).
void saveOtherParameters(Database &db, const ShownSettings &before, const BaseSettings &parameters);

// The folder as it is stored: "/" at the end.
QString storedFolder(const QString &folder);

// The background picture the parameters window shows: for "123" or a blank
// path the default picture beside the program, otherwise the stored file;
// empty when that file does not exist.
QString shownBackgroundPicture(const QString &picPath, const QString &appDir);
void saveBackgroundPicture(Database &db, const QString &path);

} // namespace qh
