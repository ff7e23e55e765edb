#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QVector>

// Resident ID card numbers (15 and 18 characters) and the administrative
// division names of their first six digits.
namespace qh {

struct TIDNumInfo {
    int kind = 0;         // 0 = 15 characters, 1 = 18 characters
    QString regionCode;   // characters 1 to 6
    QString regionName;   // filled by the region look-up
    QDate birthDate;
    int sex = 0;          // 0 = not determined, 1 = male, 2 = female
    int checkState = 0;   // 0 = no check character, 1 = wrong, 2 = right
};

// False for a wrong length, a non-digit where digits belong, an impossible date
// or a wrong check character; the result is reset first either way.
bool ParseIDNumber(const QString &number, TIDNumInfo &info);

// The expected check character of an 18-character number (ISO 7064 MOD 11-2),
// or a blank for any other length or a non-digit among the first 17.
QChar IDCheckCharacter(const QString &number);

struct TRegionCodeTransRec {
    QString code; // 6 digits
    QString name;
};

// The division codes of regioncode.dat: "#" comments and empty lines skipped,
// lines of exactly two parts "code,name" with a 6-digit code and a name. A
// byte-order mark selects the encoding; a file without one is GBK. Lines out of
// order are sorted after loading, so look-ups by halving stay right.
class TRegionCodeTransArray {
public:
    // True when at least one entry was loaded.
    bool LoadRegionTable(const QString &file);
    bool loadFromBytes(const QByteArray &content);

    // Province, prefecture and county names composed; empty when unknown.
    QString RegionName(const QString &code) const;

    int size() const { return int(m_entries.size()); }
    const QVector<TRegionCodeTransRec> &entries() const { return m_entries; }

private:
    const QString *find(int code) const;

    QVector<TRegionCodeTransRec> m_entries;
};

// "1980年1月5日"
QString idBirthText(const QDate &date);

} // namespace qh
