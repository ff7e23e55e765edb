#include "SheetReader.h"
#include "NumberFormats.h"
#include "XlsSheet.h"

#include "data/DbError.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDataStream>
#include <QProcess>
#include <QDate>
#include <QDir>
#include <QSet>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <cmath>
#include <freexl.h>
#include <unzip.h>

namespace qh {

namespace {

// Columns past the spreadsheet's last (XFD) are not read; they cannot hold our headers.
constexpr int kMaxColumns = 16384;
// Shared strings are held for the whole read; a file that claims more than a
// real personnel sheet of the archive's size needs is refused (items and
// characters: millions of empty items cost memory as well).
constexpr qint64 kMaxSharedCharacters = 32LL * 1024 * 1024;
constexpr qsizetype kMaxSharedItems = 2'000'000;
// The longest text a workbook cell may hold (the spreadsheet's own limit).
constexpr qsizetype kMaxCellChars = 32767;
// The most bytes the sheet's XML may run without markup: a cell of the longest
// text, every character written as an entity, fits many times over. More is
// not a real sheet, and the XML reader would hold it whole.
constexpr qint64 kMaxBytesWithoutMarkup = 4LL * 1024 * 1024;

// A cell's name as the spreadsheet shows it ("B3"); row 1-based, column 0-based.
QString cellName(int row, int column)
{
    QString letters;
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar(u'A' + (n - 1) % 26));
    return letters + QString::number(row);
}

QString overlongCellMessage(const QString &path, int row, int column)
{
    return QStringLiteral("Excel文件“%1”中第%2行的单元格%3内容超过%4个字符（Excel单元格的上限），无法导入！")
        .arg(QDir::toNativeSeparators(path), QString::number(row), cellName(row, column), QString::number(kMaxCellChars));
}

// A workbook writes characters that XML cannot hold (control characters) as
// "_xHHHH_", and a literal "_x" as "_x005F_x"; the text as the cell holds it.
QString withEscapesDecoded(const QString &text)
{
    if (!text.contains(QLatin1String("_x")))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        bool isEscape = i + 6 < text.size() && text.at(i) == u'_' && text.at(i + 1) == u'x' && text.at(i + 6) == u'_';
        ushort code = 0;
        if (isEscape)
            code = text.mid(i + 2, 4).toUShort(&isEscape, 16);
        if (isEscape) {
            out += QChar(code);
            i += 6;
        } else {
            out += text.at(i);
        }
    }
    return out;
}

// Texts that may not fit one record of an .xls file: the .xls library cuts
// them and mixes them up with the texts after them.
constexpr qsizetype kLongestUncheckedXlsText = 4000;
// The largest .xls the import reads. The helper holds the workbook's stream,
// its texts and the packed rows at once, up to six times the file beside its
// own 18 MB: 28 MB keeps it under 200 MB (a full sheet of 65,536 personnel
// rows is 17 MB).
constexpr qint64 kMaxXlsBytes = 28LL * 1024 * 1024;

QString longXlsTextMessage(const QString &path, int row, int column, qsizetype length)
{
    return QStringLiteral("Excel文件“%1”中单元格%2的文字很长（%3个字符），.xls格式的这种单元格无法可靠读取，"
                          "请在Excel中把文件另存为.xlsx格式后再导入！")
        .arg(QDir::toNativeSeparators(path), cellName(row, column), QString::number(length));
}

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

AppError damaged(const QString &path, const QString &why)
{
    return AppError(QStringLiteral("Excel文件“%1”已损坏或格式不对，无法读取（%2）！").arg(shown(path), why));
}

// A broken document stops the reading: QXmlStreamReader keeps reporting the
// same error without reaching its end when its device fails.
bool more(const QXmlStreamReader &xml)
{
    return !xml.atEnd() && !xml.hasError();
}

bool isBlank(const QStringList &cells)
{
    for (const QString &cell : cells) {
        if (!cell.isEmpty())
            return false;
    }
    return true;
}

// ---------------------------------------------------------------- .xls

class XlsReader final : public SheetReader {
public:
    explicit XlsReader(const QString &path) : m_path(path)
    {
        const QByteArray local = QFile::encodeName(path);
        const int opened = freexl_open(local.constData(), &m_handle.value);
        if (opened != FREEXL_OK) {
            if (opened == FREEXL_INSUFFICIENT_MEMORY)
                throw AppError(QStringLiteral("内存不足，无法读取Excel文件“%1”！").arg(shown(path)));
            // An encrypted new-style workbook is also a compound document and ends here.
            throw AppError(QStringLiteral("Excel文件“%1”无法读取：文件已损坏、设有打开密码或不是Excel工作簿（错误代码 %2）！")
                               .arg(shown(path), QString::number(opened))); // one call: a "%2" in the path stays text
        }
        unsigned int info = 0;
        if (freexl_get_info(m_handle.value, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED)
            throw AppError(QStringLiteral("Excel文件“%1”设有打开密码，请先在Excel中取消密码后再导入！").arg(shown(path)));
        unsigned int sheets = 0;
        if (freexl_get_info(m_handle.value, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK || sheets == 0)
            throw AppError(QStringLiteral("Excel文件“%1”中没有工作表！").arg(shown(path)));
        if (freexl_select_active_worksheet(m_handle.value, 0) != FREEXL_OK ||
            freexl_worksheet_dimensions(m_handle.value, &m_rows, &m_columns) != FREEXL_OK)
            throw damaged(path, QStringLiteral("无法读取第一个工作表"));
    }

    bool nextRow(int &rowNumber, QStringList &cells) override
    {
        while (m_next < m_rows) {
            const unsigned int row = m_next++;
            cells.clear();
            m_numberCells.fill(false, m_columns);
            for (unsigned short column = 0; column < m_columns; ++column) {
                FreeXL_CellValue value;
                if (freexl_get_cell_value(m_handle.value, row, column, &value) != FREEXL_OK)
                    throw damaged(m_path, QStringLiteral("第%1行第%2列").arg(row + 1).arg(column + 1));
                cells << checkedCellText(value, row, column);
                m_numberCells.setBit(column, value.type == FREEXL_CELL_INT || value.type == FREEXL_CELL_DOUBLE);
            }
            if (isBlank(cells))
                continue;
            rowNumber = int(row + 1);
            return true;
        }
        return false;
    }

private:
    QString checkedCellText(const FreeXL_CellValue &value, unsigned int row, unsigned short column) const
    {
        const QString text = cellText(value);
        if (value.type == FREEXL_CELL_SST_TEXT && text.size() > kLongestUncheckedXlsText)
            throw AppError(longXlsTextMessage(m_path, int(row) + 1, column, text.size()));
        if (text.size() > kMaxCellChars)
            throw AppError(overlongCellMessage(m_path, int(row) + 1, column));
        return text;
    }

    static QString cellText(const FreeXL_CellValue &value)
    {
        switch (value.type) {
        case FREEXL_CELL_INT:
            return QString::number(value.value.int_value);
        case FREEXL_CELL_DOUBLE:
            return sheetNumberText(value.value.double_value);
        case FREEXL_CELL_DATETIME: {
            // A date whose time is midnight shows as the date alone.
            const QString text = QString::fromUtf8(value.value.text_value);
            return text.endsWith(QLatin1String(" 00:00:00")) ? text.left(10) : text;
        }
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT:
        case FREEXL_CELL_DATE:
        case FREEXL_CELL_TIME:
            return value.value.text_value ? QString::fromUtf8(value.value.text_value) : QString();
        default:
            return QString();
        }
    }

    // Closed however the reader ends, a failed opening included.
    struct Handle {
        const void *value = nullptr;
        ~Handle()
        {
            if (value)
                freexl_close(value);
        }
    };

    QString m_path;
    Handle m_handle;
    unsigned int m_rows = 0;
    unsigned short m_columns = 0;
    unsigned int m_next = 0;
};

// ---------------------------------------------------------------- .xlsx

int columnOfReference(QStringView reference)
{
    int column = 0;
    for (const QChar c : reference) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            column = column * 26 + (c.unicode() - 'A' + 1);
        else if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            column = column * 26 + (c.unicode() - 'a' + 1);
        else
            break;
        if (column > kMaxColumns)
            return kMaxColumns; // past the last column
    }
    return column - 1;
}

// The workbook's zip container over any QIODevice, read with the system's
// minizip (the one the spreadsheet writer links to as well: a second copy of
// its functions in one program would take the writer's calls).
class ZipArchive {
public:
    explicit ZipArchive(QIODevice *device)
    {
        zlib_filefunc64_def functions{};
        functions.zopen64_file = [](voidpf opaque, const void *, int) -> voidpf { return opaque; };
        functions.zread_file = [](voidpf, voidpf stream, void *buffer, uLong size) -> uLong {
            const qint64 got = static_cast<QIODevice *>(stream)->read(static_cast<char *>(buffer), qint64(size));
            return got < 0 ? 0 : uLong(got);
        };
        functions.zwrite_file = [](voidpf, voidpf, const void *, uLong) -> uLong { return 0; };
        functions.ztell64_file = [](voidpf, voidpf stream) -> ZPOS64_T {
            return ZPOS64_T(static_cast<QIODevice *>(stream)->pos());
        };
        functions.zseek64_file = [](voidpf, voidpf stream, ZPOS64_T offset, int origin) -> long {
            auto *device = static_cast<QIODevice *>(stream);
            qint64 target = qint64(offset);
            if (origin == ZLIB_FILEFUNC_SEEK_CUR)
                target += device->pos();
            else if (origin == ZLIB_FILEFUNC_SEEK_END)
                target += device->size();
            return target >= 0 && target <= device->size() && device->seek(target) ? 0 : -1;
        };
        functions.zclose_file = [](voidpf, voidpf) -> int { return 0; };
        functions.zerror_file = [](voidpf, voidpf) -> int { return 0; };
        functions.opaque = device;
        m_zip = unzOpen2_64("workbook", &functions);
    }
    ~ZipArchive()
    {
        if (m_zip)
            unzClose(m_zip);
    }
    ZipArchive(const ZipArchive &) = delete;
    ZipArchive &operator=(const ZipArchive &) = delete;

    bool isOpen() const { return m_zip != nullptr; }
    // Makes the named part (case ignored) the one read; false when there is none.
    bool openPart(const QString &name)
    {
        closePart();
        const QByteArray utf8 = name.toUtf8();
        if (unzLocateFile(m_zip, utf8.constData(), 2) != UNZ_OK || unzOpenCurrentFile(m_zip) != UNZ_OK)
            return false;
        m_partOpen = true;
        return true;
    }
    void closePart()
    {
        if (m_partOpen)
            unzCloseCurrentFile(m_zip);
        m_partOpen = false;
    }
    // Bytes of the open part; 0 at its end, negative on damage.
    qint64 read(char *buffer, qint64 size) { return unzReadCurrentFile(m_zip, buffer, unsigned(qMin<qint64>(size, 1 << 20))); }

private:
    unzFile m_zip = nullptr;
    bool m_partOpen = false;
};

// The open part as a device, so that the XML reader pulls the sheet in pieces.
class ZipPartDevice final : public QIODevice {
public:
    explicit ZipPartDevice(ZipArchive &zip) : m_zip(zip) { open(QIODevice::ReadOnly); }
    bool isSequential() const override { return true; }
    bool atEnd() const override { return m_ended && QIODevice::atEnd(); }
    // True once the part ran longer without markup than a real sheet does: the
    // device then ends, so that the XML reader never holds such a run whole.
    bool ranWithoutMarkup() const { return m_withoutMarkupTooLong; }
    // True once elements nested deeper than any sheet nests them: the XML
    // reader keeps every open element, so a million of them cost it gigabytes.
    bool nestedTooDeep() const { return m_nestedTooDeep; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        if (m_ended)
            return -1;
        if (maxSize <= 0)
            return 0; // the device asks for nothing at times; that is not the end
        const qint64 got = m_zip.read(data, maxSize);
        if (got <= 0) {
            m_ended = true; // the end, or a damaged stream: both stop the reader
            return got < 0 ? -1 : got;
        }
        const char *lastMarkup = nullptr;
        for (const char *p = data + got; p > data; --p) {
            if (p[-1] == '<') {
                lastMarkup = p - 1;
                break;
            }
        }
        m_sinceMarkup = lastMarkup ? (data + got) - lastMarkup : m_sinceMarkup + got;
        if (m_sinceMarkup > kMaxBytesWithoutMarkup) {
            m_withoutMarkupTooLong = true;
            m_ended = true;
            return -1;
        }
        if (!followNesting(data, got)) {
            m_nestedTooDeep = true;
            m_ended = true;
            return -1;
        }
        return got;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    // Counts the elements open after these bytes: "<name" opens, "</" and
    // "/>" close. Text cannot hold a bare "<", so the count never runs high
    // on a real sheet; false past the limit.
    bool followNesting(const char *data, qint64 size)
    {
        for (qint64 i = 0; i < size; ++i) {
            const char c = data[i];
            if (m_previous == '<') {
                if (c == '/')
                    m_depth = qMax(0, m_depth - 1);
                else if (c != '?' && c != '!' && ++m_depth > kMaxNesting)
                    return false;
            } else if (c == '>' && m_previous == '/') {
                m_depth = qMax(0, m_depth - 1);
            }
            m_previous = c;
        }
        return true;
    }

    static constexpr int kMaxNesting = 256;
    ZipArchive &m_zip;
    int m_depth = 0;
    char m_previous = 0;
    bool m_nestedTooDeep = false;
    bool m_ended = false;
    qint64 m_sinceMarkup = 0;
    bool m_withoutMarkupTooLong = false;
};

class XlsxReader final : public SheetReader {
public:
    XlsxReader(std::unique_ptr<QIODevice> device, const QString &path)
        : m_device(std::move(device)), m_path(path), m_zip(m_device.get())
    {
        if (!m_zip.isOpen())
            throw damaged(path, QStringLiteral("不是有效的压缩包"));
        const QString sheetPart = firstSheetPart();
        readStyles();
        readSharedStrings();
        if (!m_zip.openPart(sheetPart))
            throw damaged(path, QStringLiteral("缺少工作表“%1”").arg(sheetPart));
        m_sheet = std::make_unique<ZipPartDevice>(m_zip);
        m_xml.setDevice(m_sheet.get());
    }

    bool nextRow(int &rowNumber, QStringList &cells) override
    {
        while (more(m_xml)) {
            m_xml.readNext();
            if (m_xml.isStartElement() && m_xml.name() == QLatin1String("row")) {
                bool ok = false;
                const int number = m_xml.attributes().value(QLatin1String("r")).toInt(&ok);
                m_lastRow = ok && number > 0 ? number : m_lastRow + 1;
                readRow(cells);
                if (isBlank(cells))
                    continue;
                rowNumber = m_lastRow;
                return true;
            }
        }
        if (m_sheet->ranWithoutMarkup())
            throw AppError(overlongCellMessage(m_path, m_lastRow, qMax(0, m_lastColumn)));
        if (m_sheet->nestedTooDeep())
            throw damaged(m_path, QStringLiteral("元素嵌套过深"));
        if (m_xml.hasError())
            throw damaged(m_path, m_xml.errorString());
        return false;
    }

private:
    QByteArray readPart(const QString &name, bool required)
    {
        if (!m_zip.openPart(name)) {
            if (required)
                throw damaged(m_path, QStringLiteral("缺少“%1”").arg(name));
            return {};
        }
        // The workbook's small parts, read in pieces: more than 64 MB is not a real one.
        QByteArray bytes;
        char piece[65536];
        qint64 got = 0;
        while ((got = m_zip.read(piece, sizeof piece)) > 0) {
            bytes.append(piece, got);
            if (bytes.size() > 64 * 1024 * 1024)
                throw damaged(m_path, QStringLiteral("“%1”过大").arg(name));
        }
        m_zip.closePart();
        if (got < 0)
            throw damaged(m_path, QStringLiteral("“%1”数据错误").arg(name));
        return bytes;
    }

    // The part of the first sheet in the workbook's order, and the date system.
    QString firstSheetPart()
    {
        QString relationId;
        QXmlStreamReader book(readPart(QStringLiteral("xl/workbook.xml"), true));
        while (more(book)) {
            book.readNext();
            if (!book.isStartElement())
                continue;
            if (book.name() == QLatin1String("workbookPr")) {
                const auto system = book.attributes().value(QLatin1String("date1904"));
                m_from1904 = system == QLatin1String("1") || system == QLatin1String("true");
            } else if (book.name() == QLatin1String("sheet") && relationId.isEmpty()) {
                for (const QXmlStreamAttribute &attribute : book.attributes()) {
                    if (attribute.name() == QLatin1String("id"))
                        relationId = attribute.value().toString();
                }
            }
        }
        if (relationId.isEmpty())
            throw AppError(QStringLiteral("Excel文件“%1”中没有工作表！").arg(shown(m_path)));
        QXmlStreamReader relations(readPart(QStringLiteral("xl/_rels/workbook.xml.rels"), true));
        while (more(relations)) {
            relations.readNext();
            if (relations.isStartElement() && relations.name() == QLatin1String("Relationship") &&
                relations.attributes().value(QLatin1String("Id")) == relationId) {
                QString target = relations.attributes().value(QLatin1String("Target")).toString();
                if (target.startsWith(QLatin1Char('/')))
                    return target.mid(1);
                return QDir::cleanPath(QStringLiteral("xl/") + target);
            }
        }
        throw damaged(m_path, QStringLiteral("找不到第一个工作表"));
    }

    void readStyles()
    {
        QHash<int, DateShown> customDate;
        QXmlStreamReader styles(readPart(QStringLiteral("xl/styles.xml"), false));
        bool inCellFormats = false;
        while (more(styles)) {
            styles.readNext();
            if (styles.isEndElement() && styles.name() == QLatin1String("cellXfs"))
                inCellFormats = false;
            if (!styles.isStartElement())
                continue;
            const auto attributes = styles.attributes();
            if (styles.name() == QLatin1String("numFmt")) {
                customDate.insert(attributes.value(QLatin1String("numFmtId")).toInt(),
                                  dateFormatCode(attributes.value(QLatin1String("formatCode")).toString()));
            } else if (styles.name() == QLatin1String("cellXfs")) {
                inCellFormats = true;
            } else if (inCellFormats && styles.name() == QLatin1String("xf")) {
                const int id = attributes.value(QLatin1String("numFmtId")).toInt();
                m_dateStyles.push_back(customDate.contains(id) ? customDate.value(id) : builtInDateFormat(id));
            }
        }
    }

    // The characters up to the end of the element just started. Unlike the
    // XML reader's own (which calls itself per nested element, so a file of a
    // million nested elements overflows the stack), it walks the elements in
    // a loop and keeps no more than shows the text is too long.
    static QString textOfElement(QXmlStreamReader &xml)
    {
        QString text;
        int depth = 1;
        while (depth > 0 && more(xml)) {
            xml.readNext();
            if (xml.isStartElement()) {
                ++depth;
            } else if (xml.isEndElement()) {
                --depth;
            } else if (xml.isCharacters() && text.size() <= kMaxCellChars) {
                text += xml.text();
                if (text.size() > kMaxCellChars)
                    text.truncate(kMaxCellChars + 1);
            }
        }
        return text;
    }

    // Text of a string item: its runs' texts, phonetic guides left out.
    static QString itemText(QXmlStreamReader &xml, QStringView itemElement)
    {
        QString text;
        int phonetic = 0;
        while (more(xml)) {
            xml.readNext();
            if (xml.isStartElement()) {
                if (xml.name() == QLatin1String("rPh"))
                    ++phonetic;
                else if (xml.name() == QLatin1String("t") && phonetic == 0)
                    text += withEscapesDecoded(textOfElement(xml));
                // However many runs an item has, no more is kept than shows it is too long.
                if (text.size() > kMaxCellChars)
                    text.truncate(kMaxCellChars + 1);
            } else if (xml.isEndElement()) {
                if (xml.name() == QLatin1String("rPh"))
                    --phonetic;
                else if (xml.name() == itemElement)
                    break;
            }
        }
        return text;
    }

    void readSharedStrings()
    {
        if (!m_zip.openPart(QStringLiteral("xl/sharedStrings.xml")))
            return; // a workbook without texts
        ZipPartDevice part(m_zip);
        QXmlStreamReader xml(&part);
        qint64 characters = 0;
        const auto tooMuch = [this] {
            return AppError(QStringLiteral("Excel文件“%1”中的文字过多，无法导入！").arg(shown(m_path)));
        };
        while (more(xml)) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("si")) {
                QString text = itemText(xml, u"si");
                if (text.size() > kMaxCellChars) {
                    // Refused when a cell uses it, naming that cell.
                    m_overlongStrings.insert(int(m_strings.size()));
                    text.clear();
                }
                characters += text.size();
                m_heldBytes += kBytesPerHeldText + 2 * text.size();
                m_strings << text;
                if (characters > kMaxSharedCharacters || m_strings.size() > kMaxSharedItems)
                    throw tooMuch();
            }
        }
        if (part.ranWithoutMarkup())
            throw tooMuch();
        if (part.nestedTooDeep())
            throw damaged(m_path, QStringLiteral("元素嵌套过深"));
        if (xml.hasError())
            throw damaged(m_path, xml.errorString());
        m_zip.closePart();
    }

    void readRow(QStringList &cells)
    {
        cells.clear();
        m_numberCells.clear();
        int column = -1;
        while (more(m_xml)) {
            m_xml.readNext();
            if (m_xml.isEndElement() && m_xml.name() == QLatin1String("row"))
                return;
            if (!m_xml.isStartElement() || m_xml.name() != QLatin1String("c"))
                continue;
            const auto attributes = m_xml.attributes();
            const auto reference = attributes.value(QLatin1String("r"));
            column = reference.isEmpty() ? column + 1 : columnOfReference(reference);
            const QString type = attributes.value(QLatin1String("t")).toString();
            const int style = attributes.value(QLatin1String("s")).toInt();
            m_lastColumn = column;
            const QString text = cellText(type, style);
            if (text.size() > kMaxCellChars)
                throw AppError(overlongCellMessage(m_path, m_lastRow, column));
            if (column < 0 || column >= kMaxColumns)
                continue;
            while (cells.size() <= column)
                cells << QString();
            cells[column] = text;
            if (m_cellWasNumber) {
                if (m_numberCells.size() <= column)
                    m_numberCells.resize(column + 1);
                m_numberCells.setBit(column);
            }
        }
    }

    // Reads the cell's children up to its end and gives its shown text.
    QString cellText(const QString &type, int style)
    {
        m_cellWasNumber = false;
        QString value;
        QString inlineText;
        while (more(m_xml)) {
            m_xml.readNext();
            if (m_xml.isEndElement() && m_xml.name() == QLatin1String("c"))
                break;
            if (!m_xml.isStartElement())
                continue;
            if (m_xml.name() == QLatin1String("v"))
                value = m_xml.readElementText();
            else if (m_xml.name() == QLatin1String("is"))
                inlineText = itemText(m_xml, u"is");
        }
        if (type == QLatin1String("inlineStr"))
            return inlineText;
        if (type == QLatin1String("s")) {
            bool ok = false;
            const int index = value.toInt(&ok);
            if (ok && m_overlongStrings.contains(index))
                throw AppError(overlongCellMessage(m_path, m_lastRow, m_lastColumn));
            return ok && index >= 0 && index < m_strings.size() ? m_strings.at(index) : QString();
        }
        if (type == QLatin1String("b"))
            return value.trimmed() == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        if (type == QLatin1String("d")) {
            const QDateTime moment = QDateTime::fromString(value, Qt::ISODate);
            if (moment.isValid())
                return moment.time() == QTime(0, 0) ? moment.date().toString(Qt::ISODate)
                                                    : moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            const QDate day = QDate::fromString(value, Qt::ISODate);
            return day.isValid() ? day.toString(Qt::ISODate) : value;
        }
        if (type == QLatin1String("str") || type == QLatin1String("e"))
            return value;
        bool ok = false;
        const double number = value.toDouble(&ok);
        if (!ok)
            return value;
        const DateShown shown = style >= 0 && style < int(m_dateStyles.size()) ? m_dateStyles[size_t(style)]
                                                                                : DateShown::NotADate;
        m_cellWasNumber = shown == DateShown::NotADate;
        return shownNumber(number, shown, m_from1904);
    }

    std::unique_ptr<QIODevice> m_device;
    QString m_path;
    ZipArchive m_zip;
    std::unique_ptr<ZipPartDevice> m_sheet;
    QXmlStreamReader m_xml;
    QStringList m_strings;
    QSet<int> m_overlongStrings; // shared strings longer than a cell may be
    int m_lastColumn = -1;       // 0-based column of the cell being read
    std::vector<DateShown> m_dateStyles;
    bool m_from1904 = false;
    int m_lastRow = 0;
    bool m_cellWasNumber = false; // the cell just read held a number
    qint64 m_heldBytes = 0;       // what the shared texts take
    // A held text's own share beside its characters: its place in the list and its allocation.
    static constexpr qint64 kBytesPerHeldText = 56;

public:
    qint64 heldBytes() const override { return m_heldBytes; }
};

// ---------------------------------------------------------------- .xls in the helper

// A row on the pipe: its number (0 ends the sheet), the number of cells, the
// cells, and which of them held a number.
void writeRowFrame(QDataStream &stream, qint32 number, const QStringList &cells, const QBitArray &numbers = {})
{
    stream << number << qint32(cells.size());
    for (const QString &cell : cells)
        stream << cell;
    stream << numbers;
}

void readRowFrame(QDataStream &stream, qint32 &number, QStringList &cells, QBitArray &numbers)
{
    cells.clear();
    numbers.clear();
    qint32 count = 0;
    stream >> number >> count;
    // Never more cells than a sheet has columns: a garbled count must not size anything.
    if (number < 0 || count < 0 || count > kMaxColumns) {
        stream.setStatus(QDataStream::ReadCorruptData);
        return;
    }
    for (qint32 i = 0; i < count && stream.status() == QDataStream::Ok; ++i) {
        QString cell;
        stream >> cell;
        cells << cell;
    }
    if (stream.status() == QDataStream::Ok)
        stream >> numbers;
    if (numbers.size() > kMaxColumns)
        stream.setStatus(QDataStream::ReadCorruptData);
}

QString helperProgram()
{
    const QString given = qEnvironmentVariable("QINGHE_XLSREAD");
    if (!given.isEmpty())
        return given;
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("qinghe-xlsread"));
}

// Reads the rows the helper sends (see writeRowFrame).
class XlsProcessReader final : public SheetReader {
public:
    explicit XlsProcessReader(const QString &path) : m_path(path)
    {
        m_helper.setProgram(helperProgram());
        m_helper.setArguments({path});
        m_helper.start(QIODevice::ReadOnly);
        if (!m_helper.waitForStarted(10000))
            throw AppError(QStringLiteral("无法启动读取Excel文件的程序“%1”，重新安装软件可能会解决问题。")
                               .arg(QDir::toNativeSeparators(m_helper.program())));
        m_stream.setDevice(&m_helper);
    }
    ~XlsProcessReader() override
    {
        if (m_helper.state() != QProcess::NotRunning) {
            m_helper.kill();
            m_helper.waitForFinished(3000);
        }
    }

    bool nextRow(int &rowNumber, QStringList &cells) override
    {
        if (m_done)
            return false;
        qint32 number = 0;
        if (!readFrame(number, cells))
            failed(); // ended, stuck or garbled without its end mark
        if (number == 0) {
            m_done = true;
            // The window's event processing may have seen it end already.
            const bool ended = m_helper.state() == QProcess::NotRunning || m_helper.waitForFinished(10000);
            if (!ended || m_helper.exitStatus() != QProcess::NormalExit || m_helper.exitCode() != 0)
                failed();
            return false;
        }
        rowNumber = number;
        return true;
    }

private:
    // Reads the next whole frame, waiting for the helper as long as it sends.
    bool readFrame(qint32 &number, QStringList &cells)
    {
        for (;;) {
            m_stream.startTransaction();
            readRowFrame(m_stream, number, cells, m_numberCells);
            if (m_stream.commitTransaction())
                return true;
            if (m_stream.status() == QDataStream::ReadCorruptData || m_helper.state() == QProcess::NotRunning)
                return false; // garbled, or all it wrote has been read
            // A damaged file may keep the reader busy for ever: two minutes without a row is enough.
            if (!m_helper.waitForReadyRead(120000) && m_helper.state() != QProcess::NotRunning)
                return false;
        }
    }

    // The helper's own message (a file it refused), or that it broke down.
    [[noreturn]] void failed()
    {
        m_done = true;
        m_helper.kill();
        m_helper.waitForFinished(3000);
        const QString message = QString::fromUtf8(m_helper.readAllStandardError()).trimmed();
        if (m_helper.exitStatus() == QProcess::NormalExit && m_helper.exitCode() == 2 && !message.isEmpty())
            throw AppError(message);
        throw damaged(m_path, QStringLiteral("读取程序异常结束"));
    }

    QString m_path;
    QProcess m_helper;
    QDataStream m_stream;
    bool m_done = false;
};

} // namespace

QString sheetNumberText(double value)
{
    if (!std::isfinite(value))
        return QString();
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    // Fifteen significant digits, as the sheet shows a general number.
    return QString::number(value, 'g', 15);
}

QString sheetDateText(double serial, bool from1904, bool withTime)
{
    if (!std::isfinite(serial) || serial < 1 || serial >= 2958466)
        return QString();
    qint64 day = qint64(std::floor(serial));
    // A format with hours shows the time of day to the second; midnight (or a
    // time that rounds to the next one) is the date alone, as the .xls reader gives it.
    QString time;
    if (withTime) {
        qint64 seconds = qRound64((serial - double(day)) * 86400.0);
        if (seconds >= 86400) {
            ++day;
            seconds = 0;
        }
        if (seconds != 0)
            time = QTime(0, 0).addSecs(int(seconds)).toString(QStringLiteral(" HH:mm:ss"));
    }
    if (from1904)
        return QDate(1904, 1, 1).addDays(day).toString(Qt::ISODate) + time;
    if (day == 60)
        return QStringLiteral("1900-02-29") + time; // the sheet's own day that the calendar never had
    // Day 1 is 1900-01-01; from day 61 on, the day 60 above is counted in.
    return (day < 60 ? QDate(1899, 12, 31) : QDate(1899, 12, 30)).addDays(day).toString(Qt::ISODate) + time;
}

namespace {

// The import stores what the sheet holds or nothing: a control character
// (other than tab and line breaks) would be cut or hidden on the way, so a
// cell holding one is refused, naming it.
class ControlCharacterCheck final : public SheetReader {
public:
    ControlCharacterCheck(std::unique_ptr<SheetReader> reader, QString path)
        : m_reader(std::move(reader)), m_path(std::move(path))
    {
    }

    bool nextRow(int &rowNumber, QStringList &cells) override
    {
        if (!m_reader->nextRow(rowNumber, cells))
            return false;
        m_numberCells = m_reader->numberCells();
        for (qsizetype column = 0; column < cells.size(); ++column) {
            for (const QChar c : std::as_const(cells.at(column))) {
                if (c.unicode() < 0x20 && c != u'\t' && c != u'\n' && c != u'\r')
                    throw AppError(QStringLiteral("Excel文件“%1”中单元格%2含有控制字符（代码 %3），无法导入！请在Excel中删除后再导入。")
                                       .arg(shown(m_path), cellName(rowNumber, int(column)), QString::number(c.unicode())));
            }
        }
        return true;
    }

    qint64 heldBytes() const override { return m_reader->heldBytes(); }

private:
    std::unique_ptr<SheetReader> m_reader;
    QString m_path;
};

} // namespace

std::unique_ptr<SheetReader> openXlsxBytes(const QByteArray &bytes)
{
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(bytes);
    buffer->open(QIODevice::ReadOnly);
    const QString name = QStringLiteral("内存中的工作簿");
    return std::make_unique<ControlCharacterCheck>(std::make_unique<XlsxReader>(std::move(buffer), name), name);
}

namespace {

// The rows of a workbook of the 97-and-later format as read from the file
// itself; false for a file that reader does not follow (the .xls library reads those).
bool writeOwnXlsRows(const QString &path, QDataStream &stream)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("无法打开文件“%1”：%2").arg(shown(path), file.errorString()));
    // The largest real sheet of the format (65,536 rows) is far smaller; the
    // reader holds the file whole.
    if (file.size() > kMaxXlsBytes)
        throw AppError(QStringLiteral("Excel文件“%1”超过%2 MB，这么大的.xls工作簿无法导入，请在Excel中另存为.xlsx格式后再导入！")
                           .arg(shown(path), QString::number(kMaxXlsBytes >> 20)));
    QByteArray bytes = file.readAll();
    file.close();
    const XlsSheet sheet = readXlsFirstSheet(std::move(bytes));
    if (sheet.status == XlsSheet::Status::Encrypted)
        throw AppError(QStringLiteral("Excel文件“%1”设有打开密码，请先在Excel中取消密码后再导入！").arg(shown(path)));
    if (sheet.status != XlsSheet::Status::Read)
        return false;
    for (const quint32 row : sheet.rowNumbers()) {
        const QStringList cells = sheet.cells(row);
        if (isBlank(cells))
            continue;
        for (qsizetype column = 0; column < cells.size(); ++column) {
            if (cells.at(column).size() > kMaxCellChars)
                throw AppError(overlongCellMessage(path, int(row) + 1, int(column)));
        }
        writeRowFrame(stream, qint32(row + 1), cells, sheet.numberCells(row));
    }
    return true;
}

} // namespace

int writeXlsRows(const QString &path, QIODevice &out, QString *error)
{
    QDataStream stream(&out);
    try {
        if (!writeOwnXlsRows(path, stream)) {
            XlsReader reader(path);
            int rowNumber = 0;
            QStringList cells;
            while (reader.nextRow(rowNumber, cells))
                writeRowFrame(stream, qint32(rowNumber), cells, reader.numberCells());
        }
    } catch (const AppError &e) {
        *error = e.message();
        return 2;
    }
    writeRowFrame(stream, 0, {});
    return 0;
}

std::unique_ptr<SheetReader> openFirstSheet(const QString &path)
{
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("无法打开文件“%1”：%2").arg(shown(path), file->errorString()));
    const QByteArray magic = file->peek(8);
    // An old workbook and an encrypted new one both live in a compound document.
    if (magic.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")) {
        file->close();
        return std::make_unique<ControlCharacterCheck>(std::make_unique<XlsProcessReader>(path), path);
    }
    if (magic.startsWith("PK\x03\x04"))
        return std::make_unique<ControlCharacterCheck>(std::make_unique<XlsxReader>(std::move(file), path), path);
    throw AppError(QStringLiteral("文件“%1”不是Excel工作簿（.xls 或 .xlsx），无法导入！").arg(shown(path)));
}

std::unique_ptr<SheetReader> openSheetAtHeader(const QString &path, QStringList &header)
{
    std::unique_ptr<SheetReader> reader = openFirstSheet(path);
    int row = 0;
    header.clear();
    if (!reader->nextRow(row, header))
        header.clear();
    return reader;
}

} // namespace qh
