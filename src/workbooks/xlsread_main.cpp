// qinghe-xlsread FILE: reads the first worksheet of an .xls workbook and
// writes its rows to standard output for the program that started it (see
// SheetReader.h). FreeXL runs here, so that its faults on a damaged file end
// this process and not the archive's program.

#include "workbooks/SheetReader.h"
#include "data/ProcessGuard.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>

int main(int argc, char **argv)
{
    qh::forbidCoreDumps(); // the rows it reads are personal data
    QCoreApplication app(argc, argv);
    if (app.arguments().size() != 2) {
        std::fputs("usage: qinghe-xlsread FILE.xls\n", stderr);
        return 1;
    }
    QFile out;
    if (!out.open(stdout, QIODevice::WriteOnly))
        return 1;
    QString error;
    const int status = qh::writeXlsRows(app.arguments().at(1), out, &error);
    out.close();
    if (status != 0)
        std::fputs(error.toUtf8().constData(), stderr);
    return status;
}
