/*
 * Checks report templates, the pages made from them and the Chinese text in exported PDFs. The
 * fixture tests fill a temporary archive, open its list model with a query, load a template into
 * an engine, bind the list and call prepare(), and only then read page texts, paint pages or
 * export. Tests without the fixture work on templates, fonts or a PDF directly. Messages meant for
 * the user are caught by a recorder instead of being answered by hand. The results depend on the
 * fonts installed on the machine and on outside PDF tools.
 */
#include "support/PdfText.h"
#include "support/TempArchive.h"

#include "report/PdfTextLayer.h"
#include "report/PrintFonts.h"
#include "report/ReportEngine.h"
#include "report/TfrmPreview.h"
#include "ui/Msg.h"
#include "support/TestRecorder.h"

#include <QBuffer>
#include <QDir>
#include <QFontDatabase>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRawFont>
#include <gtest/gtest.h>

using namespace qh;
using qh::test::TempArchive;
using qh::ui::TestRecorder;

namespace {

QString deliveredTemplate(const QString &name)
{
    return QStringLiteral(QH_APP_DIR "/report/") + name;
}

class ReportTest : public ::testing::Test {
protected:
    // Call this once per test and before bindList(): IDs start at 1 on every call, and the query
    // is opened only after the last row is in. Each contract has a matching person, so the inner
    // join drops none.
    void addContracts(int count)
    {
        for (int i = 1; i <= count; ++i) {
            // Pads to four digits, so 17 gives BID "0017" while the name stays 职工17.
            const QString bid = QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0'));
            archive.addPerson(bid, QStringLiteral("职工%1").arg(i));
            archive.db().exec(QStringLiteral("insert into ldht (ID, BID, StartDate, EndDate) values (?,?,?,?)"),
                              {i, bid, QStringLiteral("2020-01-01"), QStringLiteral("2023-12-31")});
        }
        list().open(archive.db(), QStringLiteral("select ldht.*, baseinfo.Name, baseinfo.EmployDate from ldht "
                                                 "inner join baseinfo on ldht.BID=baseinfo.BID order by ldht.ID"));
    }

    ListModel &list() { return archive.dm().UniQuery8(); }

    TempArchive archive;
    TestRecorder recorder;
};

} // namespace

TEST(ReportTemplates, EveryDeliveredTemplateLoadsAndSavesUnchanged)
{
    const QStringList names = QDir(QStringLiteral(QH_APP_DIR "/report")).entryList({QStringLiteral("*.rmf")});
    // Adding or removing a template means changing this number too.
    EXPECT_EQ(names.size(), 16);
    QTemporaryDir dir;
    for (const QString &name : names) {
        ReportTemplate first;
        QString error;
        ASSERT_TRUE(first.load(deliveredTemplate(name), &error)) << name.toStdString() << error.toStdString();
        EXPECT_FALSE(first.bands.isEmpty()) << name.toStdString();
        // Compares two loaded templates through toXml() rather than the files' bytes, so a
        // delivered file may be laid out differently from what save() writes, as long as nothing
        // is lost on the way.
        const QString copy = QDir(dir.path()).filePath(name);
        ASSERT_TRUE(first.save(copy, &error)) << error.toStdString();
        ReportTemplate second;
        ASSERT_TRUE(second.load(copy, &error)) << error.toStdString();
        EXPECT_EQ(second.toXml(), first.toXml()) << name.toStdString();
    }
}

TEST(ReportTemplates, TheTemplatesFontsDrawDigitsAndChineseFromOneFont)
{
    ReportTemplate card;
    QString error;
    ASSERT_TRUE(card.load(QStringLiteral(QH_DELIVER_DIR "/report/baseinfo.rmf"), &error));
    for (const char *family : {"宋体", "黑体"}) {
        QFont font(QString::fromUtf8(family));
        font.setPointSize(9);
        // A QRawFont is one physical font with no fallback behind it. Asking a QFont would not do,
        // because Qt quietly borrows missing characters from other families when it draws.
        const QRawFont raw = QRawFont::fromFont(font);
        EXPECT_TRUE(raw.supportsCharacter(QLatin1Char('0'))) << family << " -> " << raw.familyName().toStdString();
        EXPECT_TRUE(raw.supportsCharacter(QChar(0x5468))) << family << " -> " << raw.familyName().toStdString(); // 周
    }
}

TEST(ReportTemplates, DamagedOrMissingFilesAreRefusedWithAMessage)
{
    // In order: no XML, an unknown band kind, a memo directly under the root, a height that is no
    // number, a wrong root element, and a band that is never closed.
    const QByteArray damaged[] = {
        "not xml at all", "<report><band kind=\"nosuch\"/></report>", "<report><memo x=\"1\">loose</memo></report>",
        "<report><band kind=\"masterData\" height=\"abc\"/></report>", "<other/>", "<report><band kind=\"masterData\">",
    };
    for (const QByteArray &xml : damaged) {
        ReportTemplate t;
        QString error;
        EXPECT_FALSE(t.fromXml(xml, &error)) << xml.constData();
        // Only the start of the message is fixed; what follows it may differ with the damage. The
        // bands must be empty as well, so that a refused file leaves no half-read template behind.
        EXPECT_TRUE(error.startsWith(QStringLiteral("报表文件已损坏"))) << error.toStdString();
        EXPECT_TRUE(t.bands.isEmpty());
    }
    TestRecorder recorder;
    EXPECT_FALSE(templateAvailable(QStringLiteral("/nonexistent/report/ldht.rmf")));
    // The message names the bare file name, not the directory it was looked for in.
    EXPECT_EQ(recorder.last().text, QStringLiteral("找不到报表文件“ldht.rmf”，重新安装软件可能会解决问题。"));
    EXPECT_EQ(recorder.last().caption, QStringLiteral("报表文件丢失"));
    EXPECT_EQ(recorder.last().icon, MsgIcon::Warning);
    ReportEngine engine;
    EXPECT_FALSE(engine.load(QStringLiteral("/nonexistent/x.rmf")));
    EXPECT_FALSE(engine.error().isEmpty());
}

TEST_F(ReportTest, MemosAndFieldsAreFilledIn)
{
    addContracts(3);
    ReportEngine engine;
    ASSERT_TRUE(ReportEngine::templateExists(deliveredTemplate(QStringLiteral("ldht.rmf"))));
    engine.clear();
    ASSERT_TRUE(engine.load(deliveredTemplate(QStringLiteral("ldht.rmf")))) << engine.error().toStdString();
    ASSERT_NE(engine.findObject(QStringLiteral("Meo_Indate")), nullptr);
    // setMemo() tells by its result whether the template has an object of that name, which is why
    // the unknown Meo_NoSuch gives false. The captions are set before prepare(), whose pages are
    // read below.
    EXPECT_TRUE(engine.setMemo(QStringLiteral("Meo_Indate"), QStringLiteral("入职日期")));
    EXPECT_TRUE(engine.setMemo(QStringLiteral("Meo_Title"), QStringLiteral("青禾科技有限公司")));
    EXPECT_FALSE(engine.setMemo(QStringLiteral("Meo_NoSuch"), QStringLiteral("x")));
    engine.bindList(&list());
    // Three rows fit on one page, so the footer below must read 第1页 共1页. The assertion also stops
    // the test before page 0 is read if there is none.
    ASSERT_EQ(engine.prepare(), 1);
    const QStringList texts = engine.pageTexts(0);
    // contains() on a string list matches whole entries, so 职工3 has to be a complete text on the
    // page and not a part of a longer one.
    for (const char *expected : {"入职日期", "青禾科技有限公司", "劳动合同一览表", "0002", "职工3", "2023-12-31",
                                 "第1页 共1页"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(expected))) << expected;
    EXPECT_TRUE(texts.contains(QStringLiteral("打印日期：") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))));
}

TEST_F(ReportTest, LongListsRepeatHeadersAndNumberPages)
{
    addContracts(100);
    ReportEngine engine;
    ASSERT_TRUE(engine.load(deliveredTemplate(QStringLiteral("ldht.rmf"))));
    engine.bindList(&list());
    const int pages = engine.prepare();
    // More than three pages guarantees pages in the middle, beside the first and the last.
    ASSERT_GT(pages, 3);
    int rows = 0;
    for (int p = 0; p < pages; ++p) {
        const QStringList texts = engine.pageTexts(p);
        EXPECT_TRUE(texts.contains(QStringLiteral("签订劳动合同时间"))) << "column header on page " << p;
        EXPECT_TRUE(texts.contains(QStringLiteral("第%1页 共%2页").arg(p + 1).arg(pages)));
        // Comparing with p == 0 checks both directions: the title must be on page 0 and must be
        // missing from the later ones.
        EXPECT_EQ(texts.contains(QStringLiteral("劳动合同一览表")), p == 0) << "the title only on the first page";
        // Rows are counted by the name's prefix. A row lost at a page break lowers the sum and one
        // printed twice raises it. A caption in the template starting with 职工 would be counted
        // too.
        for (const QString &t : texts)
            rows += t.startsWith(QStringLiteral("职工")) ? 1 : 0;
    }
    EXPECT_EQ(rows, 100) << "every row printed once";
}

TEST_F(ReportTest, RecordCardPerRowWithPhoto)
{
    // One flat colour means that a single pixel at the centre is enough to recognise the photo.
    QImage photo(60, 80, QImage::Format_RGB32);
    photo.fill(QColor(200, 30, 30));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    photo.save(&buffer, "JPEG");
    archive.addPerson(QStringLiteral("0001"), QStringLiteral("张三"));
    archive.addPerson(QStringLiteral("0002"), QStringLiteral("李四"));
    // Only the first person gets a photo, so the second card shows whether a picture is wrongly
    // carried over from the row before.
    archive.db().exec(QStringLiteral("update baseinfo set photo=?, p_type='jpg' where BID='0001'"), {jpeg});
    list().open(archive.db(), QStringLiteral("select * from baseinfo order by id"));

    ReportEngine engine;
    ASSERT_TRUE(engine.load(deliveredTemplate(QStringLiteral("baseinfo.rmf"))));
    EXPECT_TRUE(engine.setMemo(QStringLiteral("Meo_Department"), QStringLiteral("科室")));
    engine.bindList(&list());
    ASSERT_EQ(engine.prepare(), 2) << "one card per row";
    EXPECT_TRUE(engine.pageTexts(0).contains(QStringLiteral("张三")));
    EXPECT_TRUE(engine.pageTexts(1).contains(QStringLiteral("李四")));
    EXPECT_TRUE(engine.pageTexts(1).contains(QStringLiteral("科室")));

    const ReportObject *picture = engine.findObject(QStringLiteral("Pic_Photo"));
    ASSERT_NE(picture, nullptr);
    const double dotsPerMm = 4;
    const QSizeF page = engine.pageSizeMm();
    // The object's rectangle is in millimetres; the shift of 12 mm each way turns it into a place
    // on the page, and the factor turns that into pixels. A centre at (150, 40) would become (162,
    // 52) and then pixel (648, 208).
    const QPointF centre = (QPointF(12, 12) + picture->rect.center()) * dotsPerMm;
    for (int p = 0; p < 2; ++p) {
        QImage image((page * dotsPerMm).toSize(), QImage::Format_RGB32);
        // A new QImage holds undefined pixels, so without the fill the card without a photo could
        // show any colour at the centre.
        image.fill(Qt::white);
        QPainter painter(&image);
        engine.paintPage(painter, p, dotsPerMm);
        painter.end();
        const QColor c = image.pixelColor(centre.toPoint());
        // White paper also has a red value above 150, so it is the green limit that tells the two
        // apart: the photo has about 30, the paper 255. Limits are used because JPEG does not keep
        // colours exactly.
        EXPECT_EQ(c.red() > 150 && c.green() < 90, p == 0) << "the photo on the first card only, page " << p;
    }
}

TEST_F(ReportTest, PdfCarriesTheChineseText)
{
    addContracts(30);
    ReportEngine engine;
    ASSERT_TRUE(engine.load(deliveredTemplate(QStringLiteral("ldht.rmf"))));
    engine.bindList(&list());
    engine.prepare();
    const QString pdf = archive.file(QStringLiteral("ldht.pdf"));
    ASSERT_NO_THROW(engine.exportPdf(pdf));
    const QString extracted = qh::test::pdfText(pdf, false);
    EXPECT_TRUE(extracted.contains(QStringLiteral("劳动合同一览表"))) << extracted.left(300).toStdString();
    EXPECT_TRUE(extracted.contains(QStringLiteral("职工17")));
    // The full caption is 签订劳动合同时间. Only its first six characters are searched for, since a line
    // break inside the cell would split the whole caption in the extracted text.
    EXPECT_TRUE(extracted.contains(QStringLiteral("签订劳动合同"))) << "a header that wraps in the wide list";
    // QDir::Hidden makes the search find leftover partial files whose names begin with a dot as
    // well.
    EXPECT_TRUE(QDir(archive.dir()).entryList({QStringLiteral("*.part")}, QDir::Files | QDir::Hidden).isEmpty());

    // The live archive is never overwritten by a printout.
    const QString db = archive.db().path();
    try {
        engine.exportPdf(db);
        // Reached only when exportPdf() returns without throwing.
        ADD_FAILURE() << "the archive was taken as a PDF target";
    } catch (const AppError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("“%1”是正在使用的数据库文件，不能被覆盖，请另选文件名。")
                                   .arg(QDir::toNativeSeparators(db)));
    }
    // Reading the rows through the open database shows that the refused export left them in place.
    EXPECT_EQ(archive.db().scalar(QStringLiteral("select count(*) from ldht")).toInt(), 30);
}

// With every installed Chinese font family (Noto CJK beside WenQuanYi on a
// usual desktop), printed text reads back as the characters printed, whatever
// font the template names, and never as radicals.
TEST_F(ReportTest, PrintedChineseTextReadsBackAsPrinted)
{
    // Several of these characters have a look-alike among the radicals, such as 一 (U+4E00) and ⼀
    // (U+2F00). Text that came back as radicals would look right but not match.
    const QString printed = QStringLiteral("一丁七青禾人事档案二〇二六");
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<report version=\"1\">"
                                 "<page size=\"A4\" orientation=\"portrait\" left=\"10\" top=\"10\" right=\"10\" bottom=\"10\"/>"
                                 "<band kind=\"reportTitle\" height=\"60\">");
    int y = 0;
    // Arial and DejaVu Sans have no Chinese glyphs, so these memos can only be printed with a
    // substitute font. Steps of 11 put the fifth memo at y=44, ending at 54, inside the band's
    // height of 60.
    for (const char *font : {"宋体", "黑体", "楷体", "Arial", "DejaVu Sans"}) {
        xml += QStringLiteral("<memo x=\"0\" y=\"%1\" w=\"180\" h=\"10\" font=\"%2\" size=\"12\">%3</memo>")
                   .arg(y)
                   .arg(QString::fromUtf8(font), printed);
        y += 11;
    }
    xml += QStringLiteral("</band></report>");
    ReportEngine engine;
    QString error;
    ASSERT_TRUE(engine.reportTemplate().fromXml(xml.toUtf8(), &error)) << error.toStdString();
    const QString pdf = archive.file(QStringLiteral("fonts.pdf"));
    // No list is bound and prepare() is not called here, so the export has to lay out the pages
    // itself.
    ASSERT_NO_THROW(engine.exportPdf(pdf));
    const QString extracted = qh::test::pdfText(pdf, false);
    EXPECT_EQ(extracted.count(printed), 5) << extracted.toStdString();
}

// The order the PDF fonts are tried in puts families that draw radicals with
// the glyphs of ideographs last (Noto CJK does; WenQuanYi does not).
TEST(PrintFonts, FamiliesThatShareIdeographGlyphsComeLast)
{
    const QStringList families = printableChineseFamilies();
    ASSERT_FALSE(families.isEmpty()) << "a Chinese font is installed";
    EXPECT_TRUE(keepsIdeographGlyphsApart(families.first())) << families.first().toStdString();
    // Once one family that shares glyphs has been seen, no later one may keep them apart. Apart,
    // apart, shared passes; apart, shared, apart fails at the third.
    bool sharedSeen = false;
    for (const QString &family : families) {
        const bool apart = keepsIdeographGlyphsApart(family);
        EXPECT_FALSE(apart && sharedSeen) << family.toStdString() << " comes after a family that shares glyphs";
        sharedSeen = sharedSeen || !apart;
    }
    if (QFontDatabase::families().contains(QStringLiteral("Noto Sans CJK SC"))) {
        EXPECT_FALSE(keepsIdeographGlyphsApart(QStringLiteral("Noto Sans CJK SC")));
    }
}

// A font that draws radicals and ideographs with one glyph makes the writer
// name the radicals in the PDF's text; the text is mended to the ideographs,
// and the file stays whole (its offsets and lengths follow).
TEST(PdfTextLayer, TheTextOfAPdfPrintedWithNotoCjkReadsAsTheIdeographsPrinted)
{
    EXPECT_EQ(unifiedIdeograph(0x2ED8), char16_t(0x9752)) << "⻘ stands for 青";
    EXPECT_EQ(unifiedIdeograph(0x2F00), char16_t(0x4E00)) << "⼀ stands for 一";
    EXPECT_EQ(unifiedIdeograph(0xF900), char16_t(0x8C48)) << "a compatibility ideograph for its unified one";
    // Characters that are already unified, or not Chinese, must come back unchanged.
    EXPECT_EQ(unifiedIdeograph(0x9752), char16_t(0x9752));
    EXPECT_EQ(unifiedIdeograph(u'A'), u'A');

    if (!QFontDatabase::families().contains(QStringLiteral("Noto Sans CJK SC")))
        GTEST_SKIP() << "Noto CJK is not installed";
    TempArchive archive;
    const QString printed = QStringLiteral("青禾人事档案管理系统 一二三 龜 金 長 門 言 車 見 ABC");
    const QString pdf = archive.file(QStringLiteral("noto.pdf"));
    {
        // The inner block matters: the painter and then the writer are destroyed at its end, which
        // completes the file before fixIdeographText() changes it in place.
        QPdfWriter writer(pdf);
        QPainter painter(&writer);
        QFont font(QStringLiteral("Noto Sans CJK SC"));
        font.setPointSize(16);
        painter.setFont(font);
        painter.drawText(200, 400, printed);
    }
    fixIdeographText(pdf);
    // simplified() trims the ends and folds line breaks into single spaces, so only the characters
    // and the spaces between words are compared.
    const QString text = qh::test::pdfText(pdf, false).simplified(); // fails on a radical in the text
    EXPECT_EQ(text, printed);
    QProcess check;
    check.start(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf});
    // qpdf is optional: if it cannot be started, this check is passed over. pdfinfo below is
    // required, because waitForFinished() also returns false for a program that never started.
    if (check.waitForStarted(5000)) {
        check.waitForFinished(30000);
        EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardOutput().toStdString();
    }
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    ASSERT_TRUE(info.waitForFinished(30000));
    EXPECT_EQ(info.exitCode(), 0);
    // The exit code alone is not enough, as pdfinfo can rebuild a broken cross-reference table and
    // still exit with 0, complaining only on standard error.
    EXPECT_TRUE(info.readAllStandardError().isEmpty()) << "the cross-reference table is whole";
}
