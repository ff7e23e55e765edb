#pragma once

#include <QBitArray>
#include <QByteArray>
#include <QMap>
#include <QStringList>

namespace qh {

// The first worksheet of an .xls workbook of the 97-and-later format, read
// from the file itself with the texts as the sheet shows them (as
// SheetReader does). The .xls library cuts texts that go on over several
// records of the file, gives the cells after them fragments, or fails on
// the whole file; this reader takes every text whole.
struct XlsSheet {
    enum class Status {
        Read,
        NotUnderstood, // an older format, or a container or stream this reader does not follow
        Encrypted,     // protected by a password to open
    };
    Status status = Status::NotUnderstood;
    QMap<quint32, QStringList> rows; // by 0-based row; the cells by 0-based column, empty where blank
    QMap<quint32, QBitArray> numbers; // by 0-based row: the cells that hold a number
};

XlsSheet readXlsFirstSheet(const QByteArray &file);

} // namespace qh
