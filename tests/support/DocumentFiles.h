#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>

namespace qh::test {

// Bytes that differ at every offset, so a chunk stored at the wrong place shows.
inline QByteArray patterned(qint64 size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + i / 251) & 0xff);
    return bytes;
}

// Writes the bytes as `name` in `folder` and returns the file's path.
inline QString writeFile(const QString &folder, const QString &name, const QByteArray &bytes)
{
    const QString path = QDir(folder).filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A one-colour picture encoded as `format` ("PNG", "JPEG").
inline QByteArray pictureBytes(int width, int height, const QColor &colour, const char *format = "PNG")
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A scanned document's bytes of the kind its name says: the header the
// program looks for (PDF, JPEG, PNG or TIFF), then the payload.
inline QByteArray scanOf(const QString &name, const QByteArray &payload)
{
    const QString suffix = name.section(QLatin1Char('.'), -1).toLower();
    QByteArray header;
    if (suffix == QLatin1String("pdf"))
        header = QByteArray("%PDF-1.4\n");
    else if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg"))
        header = QByteArray("\xFF\xD8\xFF\xE0", 4);
    else if (suffix == QLatin1String("png"))
        header = QByteArray("\x89PNG\r\n\x1A\n", 8);
    else if (suffix == QLatin1String("tif") || suffix == QLatin1String("tiff"))
        header = QByteArray("II*\0", 4);
    return header + payload;
}

} // namespace qh::test
