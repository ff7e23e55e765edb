#include "TextValidators.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

namespace qh {

namespace {

bool isNumberChar(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.');
}

QString withoutNumberChars(const QString &text)
{
    QString rest;
    for (QChar c : text) {
        if (!isNumberChar(c))
            rest += c;
    }
    return rest;
}

// True when `part` can be had from `whole` by removing characters.
bool isSubsequence(const QString &part, const QString &whole)
{
    qsizetype at = 0;
    for (QChar c : part) {
        at = whole.indexOf(c, at);
        if (at < 0)
            return false;
        ++at;
    }
    return true;
}

} // namespace

QValidator *asciiNumberValidator(QObject *parent, bool allowPoint)
{
    const QString pattern = allowPoint ? QStringLiteral("[0-9.]*") : QStringLiteral("[0-9]*");
    return new QRegularExpressionValidator(QRegularExpression(pattern), parent);
}

FilledTextValidator::FilledTextValidator(QLineEdit *edit) : QValidator(edit), m_current(edit->text())
{
    // The box has already taken the edited text when it asks the validator,
    // so the text before the edit is kept here.
    connect(edit, &QLineEdit::textChanged, this, [this](const QString &text) { m_current = text; });
}

QValidator::State FilledTextValidator::validate(QString &input, int &) const
{
    return isSubsequence(withoutNumberChars(input), withoutNumberChars(m_current)) ? Acceptable : Invalid;
}

} // namespace qh
