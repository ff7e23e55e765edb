#include "RowBuffer.h"

#include "SqlCipher.h"

#include <cstring>

namespace qh {

namespace {

// Layout: [columnCount x quint32 end offsets][columnCount x quint8 types][cell bytes]
int headerSize(int columnCount) { return columnCount * 5; }

quint32 endOffset(const QByteArray &row, int column)
{
    quint32 v;
    std::memcpy(&v, row.constData() + column * 4, 4);
    return v;
}

struct Builder {
    explicit Builder(int columnCount) : count(columnCount)
    {
        header.resize(headerSize(columnCount));
    }
    void add(RowBuffer::CellType type, const char *data, qsizetype size)
    {
        if (size > 0)
            body.append(data, size);
        const quint32 end = quint32(body.size());
        std::memcpy(header.data() + column * 4, &end, 4);
        header[count * 4 + column] = char(type);
        ++column;
    }
    QByteArray finish() { return header + body; }

    int count;
    int column = 0;
    QByteArray header;
    QByteArray body;
};

} // namespace

QByteArray RowBuffer::encodeStatementRow(sqlite3_stmt *stmt, int columnCount)
{
    Builder b(columnCount);
    for (int c = 0; c < columnCount; ++c) {
        switch (sqlite3_column_type(stmt, c)) {
        case SQLITE_INTEGER: {
            const qint64 v = sqlite3_column_int64(stmt, c);
            b.add(Integer, reinterpret_cast<const char *>(&v), sizeof v);
            break;
        }
        case SQLITE_FLOAT: {
            const double v = sqlite3_column_double(stmt, c);
            b.add(Real, reinterpret_cast<const char *>(&v), sizeof v);
            break;
        }
        case SQLITE_TEXT: {
            const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, c));
            b.add(Text, text, sqlite3_column_bytes(stmt, c));
            break;
        }
        case SQLITE_BLOB: {
            const auto *data = static_cast<const char *>(sqlite3_column_blob(stmt, c));
            b.add(Blob, data, sqlite3_column_bytes(stmt, c));
            break;
        }
        default:
            b.add(Null, nullptr, 0);
        }
    }
    return b.finish();
}

QByteArray RowBuffer::encodeValues(const QVariantList &values)
{
    Builder b(int(values.size()));
    for (const QVariant &v : values) {
        if (v.isNull() || !v.isValid()) {
            b.add(Null, nullptr, 0);
            continue;
        }
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
        case QMetaType::Bool: {
            const qint64 i = v.toLongLong();
            b.add(Integer, reinterpret_cast<const char *>(&i), sizeof i);
            break;
        }
        case QMetaType::Double:
        case QMetaType::Float: {
            const double d = v.toDouble();
            b.add(Real, reinterpret_cast<const char *>(&d), sizeof d);
            break;
        }
        case QMetaType::QByteArray: {
            const QByteArray bytes = v.toByteArray();
            b.add(Blob, bytes.constData(), bytes.size());
            break;
        }
        default: {
            const QByteArray utf8 = v.toString().toUtf8();
            b.add(Text, utf8.constData(), utf8.size());
        }
        }
    }
    return b.finish();
}

RowBuffer::CellType RowBuffer::cellType(const QByteArray &row, int columnCount, int column)
{
    return CellType(quint8(row.at(columnCount * 4 + column)));
}

QByteArrayView RowBuffer::cellBytes(const QByteArray &row, int columnCount, int column)
{
    const quint32 begin = column == 0 ? 0 : endOffset(row, column - 1);
    const quint32 end = endOffset(row, column);
    return QByteArrayView(row.constData() + headerSize(columnCount) + begin, qsizetype(end - begin));
}

qint64 RowBuffer::cellInteger(const QByteArray &row, int columnCount, int column)
{
    switch (cellType(row, columnCount, column)) {
    case Integer: {
        qint64 v;
        std::memcpy(&v, cellBytes(row, columnCount, column).data(), sizeof v);
        return v;
    }
    case Real:
        return qint64(cellReal(row, columnCount, column));
    case Text:
        return QString::fromUtf8(cellBytes(row, columnCount, column)).trimmed().toLongLong();
    default:
        return 0;
    }
}

double RowBuffer::cellReal(const QByteArray &row, int columnCount, int column)
{
    switch (cellType(row, columnCount, column)) {
    case Real: {
        double v;
        std::memcpy(&v, cellBytes(row, columnCount, column).data(), sizeof v);
        return v;
    }
    case Integer:
        return double(cellInteger(row, columnCount, column));
    case Text:
        return QString::fromUtf8(cellBytes(row, columnCount, column)).trimmed().toDouble();
    default:
        return 0.0;
    }
}

QVariant RowBuffer::cellValue(const QByteArray &row, int columnCount, int column)
{
    switch (cellType(row, columnCount, column)) {
    case Integer:
        return QVariant(cellInteger(row, columnCount, column));
    case Real:
        return QVariant(cellReal(row, columnCount, column));
    case Text:
        return QVariant(QString::fromUtf8(cellBytes(row, columnCount, column)));
    case Blob:
        return QVariant(cellBytes(row, columnCount, column).toByteArray());
    default:
        return QVariant();
    }
}

} // namespace qh
