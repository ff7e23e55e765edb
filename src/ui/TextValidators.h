#pragma once

#include <QValidator>

class QLineEdit;

namespace qh {

// Accepts a box's text only when it holds ASCII digits (and "." where allowed):
// typed, pasted or committed by an input method alike. Full-width digits are
// refused as well, since they do not convert to a number.
QValidator *asciiNumberValidator(QObject *parent, bool allowPoint);

// For boxes the program fills (a department path from its picker) that the
// operator may shorten and add digits to, but into which no other text can be
// typed or pasted: digits and "." aside, an edit may only remove characters.
class FilledTextValidator : public QValidator {
public:
    explicit FilledTextValidator(QLineEdit *edit);
    State validate(QString &input, int &pos) const override;

private:
    QString m_current; // the box's text before the edit being validated
};

} // namespace qh
