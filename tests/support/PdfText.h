#pragma once

#include <QProcess>
#include <QString>
#include <gtest/gtest.h>

namespace qh::test {

// True for the radicals, strokes and compatibility forms that a PDF writer
// puts in place of the ideographs printed when a font shares their glyphs.
inline bool isStandInForm(char32_t c)
{
    return (c >= 0x2E80 && c <= 0x2FDF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0x31C0 && c <= 0x31EF);
}

// The text of a PDF as pdftotext lays it out (an independent reader of what
// was printed). Every PDF a test reads must carry the characters printed:
// a radical or compatibility form in its text fails the test.
inline QString pdfText(const QString &pdf, bool layout = true)
{
    QProcess text;
    QStringList args{QStringLiteral("-enc"), QStringLiteral("UTF-8")};
    if (layout)
        args << QStringLiteral("-layout");
    args << pdf << QStringLiteral("-");
    text.start(QStringLiteral("pdftotext"), args);
    text.waitForFinished(30000);
    const QString extracted = QString::fromUtf8(text.readAllStandardOutput());
    for (const char32_t c : extracted.toUcs4()) {
        if (isStandInForm(c)) {
            ADD_FAILURE() << "the PDF text holds U+" << QString::number(uint(c), 16).toUpper().toStdString()
                          << " instead of the character printed: " << extracted.left(200).toStdString();
            break;
        }
    }
    return extracted;
}

} // namespace qh::test
