/*
 * Counts a substring and uses the count to refuse text holding a single quote.
 */
#include "QuoteGuard.h"

#include "Msg.h"

#include <QLineEdit>

namespace qh {

int CountOccurrences(const QString &text, const QString &part)
{
    // Keeps the division below from dividing by zero.
    if (part.isEmpty())
        return 0;
    QString rest = text;
    // Removing "aa" from "aaaaa" leaves one character, so (5 - 1) / 2 gives 2.
    rest.remove(part);
    return int((text.size() - rest.size()) / part.size());
}

bool rejectQuotes(QLineEdit *field, const QString &item)
{
    if (CountOccurrences(field->text(), QStringLiteral("'")) == 0)
        return false;
    Msg::info(item + QStringLiteral("中不能出现引号！"));
    field->setFocus();
    return true;
}

} // namespace qh
