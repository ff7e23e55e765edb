#pragma once

#include <QBitArray>
#include <QByteArray>
#include <QList>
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

    // The cells of a 0-based row by 0-based column, empty where blank, and which
    // of them hold a number.
    QStringList cells(quint32 row) const;
    QBitArray numberCells(quint32 row) const;
    // The rows that hold a cell, in order.
    QList<quint32> rowNumbers() const { return m_rows.keys(); }
    qsizetype rowCount() const { return m_rows.size(); }

    // Sets a cell (while the sheet is read); finishReading() packs the last row.
    void put(quint32 row, quint32 column, const QString &text, bool number);
    void finishReading() { packOpenRow(); }

private:
    // A row packed once the reading has moved past it (a sheet of 65,536 rows
    // of 49 cells would take a quarter of a gigabyte as lists of texts): its
    // texts one after another and where each ends. The row being filled is a
    // list until then.
    struct Row {
        QString text;
        QList<quint32> ends;
        QBitArray numbers;
    };
    void packOpenRow();
    QMap<quint32, Row> m_rows;
    quint32 m_openRow = 0;
    bool m_hasOpenRow = false;
    QStringList m_openCells;
    QBitArray m_openNumbers;
};

// The file's bytes are let go as soon as the workbook's stream is out of them.
XlsSheet readXlsFirstSheet(QByteArray file);

} // namespace qh
