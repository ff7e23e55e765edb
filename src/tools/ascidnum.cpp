#include "ascidnum.h"

#include <QFile>
#include <QStringDecoder>
#include <algorithm>

namespace qh {

namespace {

bool allDigits(QStringView s)
{
    return std::all_of(s.begin(), s.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

bool skippedDivision(const QString &name)
{
    return name == QStringLiteral("市辖区") || name == QStringLiteral("县");
}

QString decode(const QByteArray &content)
{
    if (content.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(content.mid(3));
    if (content.startsWith("\xFF\xFE")) {
        QStringDecoder utf16(QStringDecoder::Utf16LE);
        return utf16(content.mid(2));
    }
    if (content.startsWith("\xFE\xFF")) {
        QStringDecoder utf16(QStringDecoder::Utf16BE);
        return utf16(content.mid(2));
    }
    // No byte-order mark: the Chinese ANSI code page.
    QStringDecoder gbk("GBK");
    return gbk.isValid() ? gbk(content) : QString::fromLocal8Bit(content);
}

} // namespace

QChar IDCheckCharacter(const QString &number)
{
    static const int weights[] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
    if (number.size() != 18 || !allDigits(QStringView(number).left(17)))
        return QLatin1Char(' ');
    int sum = 0;
    for (int i = 0; i < 17; ++i)
        sum += (number.at(i).unicode() - u'0') * weights[i];
    return QStringLiteral("10X98765432").at(sum % 11);
}

bool ParseIDNumber(const QString &number, TIDNumInfo &info)
{
    info = TIDNumInfo{};
    if (number.size() == 15) {
        if (!allDigits(number))
            return false;
        info.kind = 0;
    } else if (number.size() == 18) {
        const QChar last = number.at(17);
        if (!allDigits(QStringView(number).left(17)) ||
            !((last >= u'0' && last <= u'9') || last == u'X' || last == u'x'))
            return false;
        info.kind = 1;
    } else {
        return false;
    }
    info.regionCode = number.left(6);
    const bool long18 = info.kind == 1;
    const int year = long18 ? number.mid(6, 4).toInt() : 1900 + number.mid(6, 2).toInt();
    const int month = number.mid(long18 ? 10 : 8, 2).toInt();
    const int day = number.mid(long18 ? 12 : 10, 2).toInt();
    const QDate birth(year, month, day);
    if (!birth.isValid())
        return false;
    info.birthDate = birth;
    const int sexDigit = number.at(long18 ? 16 : 14).unicode() - u'0';
    info.sex = sexDigit % 2 == 1 ? 1 : 2;
    if (long18) {
        if (IDCheckCharacter(number) != number.at(17).toUpper())
            return false;
        info.checkState = 2;
    }
    return true;
}

bool TRegionCodeTransArray::LoadRegionTable(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        m_entries.clear();
        return false;
    }
    return loadFromBytes(f.readAll());
}

bool TRegionCodeTransArray::loadFromBytes(const QByteArray &content)
{
    m_entries.clear();
    const QString text = decode(content);
    for (QStringView line : QStringView(text).split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const auto parts = line.split(u',');
        if (parts.size() != 2 || parts[0].size() != 6 || !allDigits(parts[0]) || parts[1].isEmpty())
            continue;
        m_entries.append({parts[0].toString(), parts[1].toString()});
    }
    // A file out of order is still searched correctly.
    std::stable_sort(m_entries.begin(), m_entries.end(),
                     [](const TRegionCodeTransRec &a, const TRegionCodeTransRec &b) { return a.code < b.code; });
    return !m_entries.isEmpty();
}

const QString *TRegionCodeTransArray::find(int code) const
{
    int low = 0;
    int high = int(m_entries.size()) - 1;
    while (low <= high) {
        const int middle = (low + high) / 2;
        const int at = m_entries[middle].code.toInt();
        if (at == code)
            return &m_entries[middle].name;
        if (at < code)
            low = middle + 1;
        else
            high = middle - 1;
    }
    return nullptr;
}

QString TRegionCodeTransArray::RegionName(const QString &code) const
{
    if (m_entries.isEmpty() || code.size() != 6 || !allDigits(code))
        return {};
    const int province = code.left(2).toInt();
    if (province <= 10)
        return {};
    const QString *provinceName = find(province * 10000);
    if (!provinceName)
        return {};
    QString result = *provinceName;
    const int prefectureCode = code.left(4).toInt() * 100;
    // A province's or prefecture's own code names it once, not twice.
    if (prefectureCode == province * 10000)
        return result;
    const QString *prefecture = find(prefectureCode);
    if (!prefecture)
        return result;
    if (!skippedDivision(*prefecture))
        result += *prefecture;
    if (code.toInt() == prefectureCode)
        return result;
    if (const QString *county = find(code.toInt()); county && !skippedDivision(*county))
        result += *county;
    return result;
}

QString idBirthText(const QDate &date)
{
    return QStringLiteral("%1年%2月%3日").arg(date.year()).arg(date.month()).arg(date.day());
}

} // namespace qh
