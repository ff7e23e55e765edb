#include "Values.h"

#include <QRegularExpression>

namespace qh::values {

QString dateText(const QDate &date)
{
    return date.isValid() ? date.toString(QLatin1String(kDateFormat)) : QString();
}

QDate parseDate(const QString &text)
{
    const QString t = text.trimmed();
    if (t.size() != 10)
        return {};
    return QDate::fromString(t, QLatin1String(kDateFormat));
}

std::optional<QString> normalizedDate(const QString &typed)
{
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

QString monthDay(const QDate &date)
{
    return date.isValid() ? date.toString(QStringLiteral("MM-dd")) : QString();
}

bool isYes(const QVariant &stored)
{
    if (!stored.isValid() || stored.isNull())
        return false;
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
