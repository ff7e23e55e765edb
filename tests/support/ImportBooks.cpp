/*
 * Builds workbooks for the import tests by turning rows of text into a JSON array of arrays and
 * piping it to a Python script that gets the target path as its argument. The two writers differ
 * only in how they assemble the rows; both end in writeRows, which reports trouble as a non-fatal
 * test failure and returns the path either way.
 */
#include "ImportBooks.h"

#include "personnel/ExcelImport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>

namespace qh::test {

namespace {

QString writeRows(const QString &path, const QJsonArray &sheet)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(QH_TESTS_DIR "/support/make_workbook.py"), path});
    python.write(QJsonDocument(QJsonObject{{QStringLiteral("rows"), sheet}}).toJson());
    // Ends the script's input; a reader waiting for the end would otherwise hang until the
    // 30-second limit.
    python.closeWriteChannel();
    EXPECT_TRUE(python.waitForFinished(30000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    return path;
}

} // namespace

QString writeImportBook(const QString &path, const QList<QHash<QString, QString>> &rows)
{
    const QHash<QString, QString> passing{{QStringLiteral("工龄"), QStringLiteral("5")},
                                          {QStringLiteral("登记日期"), QStringLiteral("2026-01-05")},
                                          {QStringLiteral("本单位工龄"), QStringLiteral("3")},
                                          {QStringLiteral("户口是否挂靠"), QStringLiteral("否")}};
    QJsonArray sheet;
    QJsonArray header;
    for (const ImportColumn &column : importColumns())
        header.append(QString::fromUtf8(column.header));
    sheet.append(header);
    for (const QHash<QString, QString> &cells : rows) {
        QJsonArray row;
        for (const ImportColumn &column : importColumns()) {
            const QString caption = QString::fromUtf8(column.header);
            // The default applies only to a header the entry lacks: leaving 工龄 out gives 5, while
            // an entry with 工龄 set to an empty text gives a blank cell.
            const QString value = cells.value(caption, passing.value(caption));
            row.append(value.isEmpty() ? QJsonValue() : QJsonValue(value));
        }
        sheet.append(row);
    }
    return writeRows(path, sheet);
}

QString writeSheet(const QString &path, const QList<QStringList> &rows)
{
    QJsonArray sheet;
    for (const QStringList &cells : rows) {
        QJsonArray row;
        // A null keeps the place of an empty cell, so the cells after it stay in their columns.
        for (const QString &cell : cells)
            row.append(cell.isEmpty() ? QJsonValue() : QJsonValue(cell));
        sheet.append(row);
    }
    return writeRows(path, sheet);
}

} // namespace qh::test
