#pragma once

#include <QProcess>
#include <QString>

namespace qh::test {

// The text of a PDF as pdftotext lays it out (an independent reader of what was printed).
inline QString pdfText(const QString &pdf)
{
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    text.waitForFinished(30000);
    return QString::fromUtf8(text.readAllStandardOutput());
}

} // namespace qh::test
