#include "NumberFormats.h"

#include "SheetReader.h"

namespace qh {

// Built-in number formats that show a date (ids of the file format, the
// Chinese and other East Asian ones included); 22 shows the time as well.
DateShown builtInDateFormat(int id)
{
    if (id == 22)
        return DateShown::DateAndTime;
    const bool date = (id >= 14 && id <= 17) || (id >= 27 && id <= 36) || (id >= 50 && id <= 58);
    return date ? DateShown::Date : DateShown::NotADate;
}

// A custom format code shows a date when, outside quoted text, brackets and
// escaped characters, it has a year or day part (or months without hours);
// with hours or seconds beside them it shows the time too.
DateShown dateFormatCode(const QString &code)
{
    QString bare;
    bool quoted = false;
    int bracket = 0;
    for (int i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
        } else if (quoted) {
            continue;
        } else if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*')) {
            ++i; // the next character is shown as written
        } else if (c == QLatin1Char('[')) {
            ++bracket;
        } else if (c == QLatin1Char(']')) {
            bracket = qMax(0, bracket - 1);
        } else if (bracket == 0) {
            bare += c.toLower();
        }
    }
    const bool hours = bare.contains(QLatin1Char('h')) || bare.contains(QLatin1Char('s'));
    if (bare.contains(QLatin1Char('y')) || bare.contains(QLatin1Char('d')))
        return hours ? DateShown::DateAndTime : DateShown::Date;
    return bare.contains(QLatin1Char('m')) && !hours ? DateShown::Date : DateShown::NotADate;
}

QString shownNumber(double number, DateShown shown, bool from1904)
{
    if (shown != DateShown::NotADate) {
        const QString date = sheetDateText(number, from1904, shown == DateShown::DateAndTime);
        if (!date.isEmpty())
            return date;
    }
    return sheetNumberText(number);
}

} // namespace qh
