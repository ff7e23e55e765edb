/*
 * Converts between the texts and variants that are stored or typed and the dates, amounts and
 * yes/no values the program works with. Money is carried as whole cents in a qint64, so sums stay
 * exact: parseMoneyCents and storedCents lead in, moneyText and moneyValue lead out. Typed input
 * that does not fit is refused with nullopt, while unreadable stored amounts and flags count as 0
 * or no.
 */
#include "Values.h"

#include <QRegularExpression>

namespace qh::values {

QString dateText(const QDate &date)
{
    return date.isValid() ? date.toString(QLatin1String(kDateFormat)) : QString();
}

QString tabSeparatedLine(const QStringList &cells)
{
    QStringList kept;
    kept.reserve(cells.size());
    for (const QString &cell : cells) {
        QString escaped;
        escaped.reserve(cell.size());
        for (const QChar c : cell) {
            // The backslash is escaped too, so a typed \t stays distinct from a real tab, and each
            // tab left in the line separates two cells.
            if (c == QLatin1Char('\\'))
                escaped += QStringLiteral("\\\\");
            else if (c == QLatin1Char('\t'))
                escaped += QStringLiteral("\\t");
            else if (c == QLatin1Char('\n'))
                escaped += QStringLiteral("\\n");
            else if (c == QLatin1Char('\r'))
                escaped += QStringLiteral("\\r");
            else
                escaped += c;
        }
        kept << escaped;
    }
    return kept.join(QLatin1Char('\t'));
}

QString csvCell(const QString &cell)
{
    // Only cells with a comma, quote or line break are quoted, with inner quotes doubled: 5" pipe
    // becomes "5"" pipe".
    static const QRegularExpression special(QStringLiteral("[,\"\r\n]"));
    if (!cell.contains(special))
        return cell;
    return QLatin1Char('"') + QString(cell).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

QDate parseDate(const QString &text)
{
    const QString t = text.trimmed();
    if (t.size() != 10)
        return {};
    // The form the archive stores, read without the general parser (the
    // statistics read one per employee).
    const auto digits = [&t](int from, int count) {
        int value = 0;
        for (int i = from; i < from + count; ++i) {
            // isDigit also accepts the digits of other scripts; the upper limit leaves only 0 to
            // 9. Failure is -1 because 0 is a possible value.
            if (!t[i].isDigit() || t[i].unicode() > '9')
                return -1;
            value = value * 10 + (t[i].unicode() - '0');
        }
        return value;
    };
    const int year = digits(0, 4), month = digits(5, 2), day = digits(8, 2);
    // An impossible day such as 2023-02-30 passes this test but comes back as an invalid QDate.
    if (year >= 0 && month >= 0 && day >= 0 && t[4] == QLatin1Char('-') && t[7] == QLatin1Char('-'))
        return QDate(year, month, day);
    return QDate::fromString(t, QLatin1String(kDateFormat));
}

std::optional<QString> normalizedDate(const QString &typed)
{
    // The \2 demands the same separator twice: 2024/5/1 is accepted, 2024/5-1 is not.
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d{4})([-/.])(\\d{1,2})\\2(\\d{1,2})$"));
    const auto match = pattern.match(typed.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    const QDate date(match.captured(1).toInt(), match.captured(3).toInt(), match.captured(4).toInt());
    if (!date.isValid())
        return std::nullopt;
    return dateText(date);
}

std::optional<qint64> parseMoneyCents(const QString &typed)
{
    // No sign and no third decimal are accepted. Thirteen digits before the point keep the cents
    // far within a qint64.
    static const QRegularExpression pattern(QStringLiteral("^(\\d{0,13})(?:\\.(\\d{0,2}))?$"));
    const QString text = typed.trimmed();
    const auto match = pattern.match(text);
    if (text.isEmpty() || text == QLatin1String(".") || !match.hasMatch())
        return std::nullopt;
    const qint64 whole = match.captured(1).isEmpty() ? 0 : match.captured(1).toLongLong();
    // Padding makes the fraction two digits: "12.5" gives "50" and 1250 cents, "12." gives "00"
    // and 1200.
    const QString fraction = (match.captured(2) + QStringLiteral("00")).left(2);
    return whole * 100 + fraction.toLongLong();
}

qint64 storedCents(const QVariant &stored)
{
    if (!stored.isValid() || stored.isNull())
        return 0;
    switch (stored.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
        return stored.toLongLong() * 100;
    case QMetaType::Double:
        // Rounding is needed because 19.99 * 100.0 falls just below 1999 and would be cut to 1998.
        return qRound64(stored.toDouble() * 100.0);
    default: {
        const QString text = stored.toString().trimmed();
        // parseMoneyCents refuses a sign, so it is removed and put back: "-3.05" is read as 305
        // and returned as -305.
        if (const auto cents = parseMoneyCents(text.startsWith(QLatin1Char('-')) ? text.mid(1) : text))
            return text.startsWith(QLatin1Char('-')) ? -*cents : *cents;
        // Catches other number forms, such as "1e3" (100000 cents); text that is no number gives
        // 0.
        return qRound64(text.toDouble() * 100.0);
    }
    }
}

QString moneyText(qint64 cents)
{
    // The sign is split off first because -5 / 100 is 0 and would lose it; -5 cents gives "-0.05".
    const qint64 magnitude = cents < 0 ? -cents : cents;
    return QStringLiteral("%1%2.%3")
        .arg(cents < 0 ? QStringLiteral("-") : QString())
        .arg(magnitude / 100)
        .arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

QVariant moneyValue(qint64 cents)
{
    // 1200 cents become the integer 12, 1250 the text "12.50"; storedCents reads both back
    // unchanged.
    if (cents % 100 == 0)
        return QVariant(cents / 100);
    return QVariant(moneyText(cents));
}

QString monthDay(const QDate &date)
{
    return date.isValid() ? date.toString(QStringLiteral("MM-dd")) : QString();
}

bool isYes(const QVariant &stored)
{
    if (!stored.isValid() || stored.isNull())
        return false;
    // A bool's text is "true" or "false", which the number test below would refuse.
    if (stored.typeId() == QMetaType::Bool)
        return stored.toBool();
    bool ok = false;
    const qlonglong v = stored.toString().trimmed().toLongLong(&ok);
    return ok && v == 1;
}

int yesNo(bool yes)
{
    return yes ? 1 : 0;
}

} // namespace qh::values
