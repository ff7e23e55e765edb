/*
 * Checks the parsing of identity card numbers, the naming of the region behind their first six
 * digits, and the window that puts both together. ParseIDNumber needs no region data; the region
 * tests feed bytes to a TRegionCodeTransArray or load the file delivered with the program. The
 * window tests give TfrmSfzcx the path of a region file, drive it through the UiDriver helpers and
 * read the result fields by object name. A TestRecorder collects the window's messages and has to
 * exist before the window, because a missing region file is reported during construction.
 */
#include "support/UiDriver.h"

#include "tools/TfrmSfzcx.h"
#include "tools/ascidnum.h"
#include "ui/Msg.h"
#include "support/TestRecorder.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qh;
using namespace qh::test;
using qh::ui::TestRecorder;

namespace {

// A small division table: a municipality with 市辖区, a province with a
// prefecture and counties, a county whose province is missing, a 县 entry.
const char *kRegions =
    "# test divisions\n"
    "110000,北京市\n"
    "110100,市辖区\n"
    "110101,东城区\n"
    "440000,广东省\n"
    "440300,深圳市\n"
    "440305,南山区\n"
    "500000,重庆市\n"
    "500200,县\n"
    "500229,城口县\n"
    "620102,城关区\n";

// The default puts the UTF-8 byte-order mark before kRegions; without it the loader would read
// these bytes as GBK and get the names wrong. The result of loadFromBytes is dropped here, so a
// test that expects a load to fail calls it directly.
TRegionCodeTransArray table(const QByteArray &bytes = QByteArray("\xEF\xBB\xBF") + kRegions)
{
    TRegionCodeTransArray t;
    t.loadFromBytes(bytes);
    return t;
}

} // namespace

TEST(ParseIDNumber, TableOfNumbers)
{
    struct Case {
        const char *number;
        bool valid;
        int kind, sex, check;
        QDate birth;
    };
    // Kind is 1 for 18 characters and 0 for 15. Sex comes from the 17th digit, or the 15th in the
    // short form: odd gives 1, even 2. Check is 2 when the check character was verified and 0 when
    // the form has none. In the first row the 17 digits times the standard weights (7, 9, 10, 5
    // and so on) add up to 157, which leaves 3 modulo 11 and calls for the character 9. With 6 as
    // the 17th digit the sum is 167, the remainder 2 and the character X.
    const Case cases[] = {
        {"110101199005120019", true, 1, 1, 2, QDate(1990, 5, 12)},
        {"11010119900512006X", true, 1, 2, 2, QDate(1990, 5, 12)},
        {"11010119900512006x", true, 1, 2, 2, QDate(1990, 5, 12)},  // lower-case x
        {"110101199005120018", false, 0, 0, 0, {}},                  // wrong check character
        {"110101800105123", true, 0, 1, 0, QDate(1980, 1, 5)},       // 15 digits: 19xx
        {"110101800105124", true, 0, 2, 0, QDate(1980, 1, 5)},
        {"110101800230123", false, 0, 0, 0, {}},                     // 30 February 1980
        {"110101199002300015", false, 0, 0, 0, {}},
        {"11010119900512001", false, 0, 0, 0, {}},                   // 17 characters
        {"1101011990051200191", false, 0, 0, 0, {}},                 // 19 characters
        {"", false, 0, 0, 0, {}},
        {"11010119900A120019", false, 0, 0, 0, {}},                  // a letter inside
        {"1101018001051X3", false, 0, 0, 0, {}},
        {"11010119900512001Y", false, 0, 0, 0, {}},
    };
    for (const Case &c : cases) {
        TIDNumInfo info;
        // A leftover name shows whether the parser resets the result. It must be gone after a
        // refused number too, so its check stands before the continue. It stays empty for a valid
        // number as well, since the parser gives only the region code.
        info.regionName = QStringLiteral("stale");
        const bool ok = ParseIDNumber(QString::fromLatin1(c.number), info);
        EXPECT_EQ(ok, c.valid) << c.number;
        EXPECT_TRUE(info.regionName.isEmpty()) << "the result is reset first";
        if (!ok)
            continue;
        EXPECT_EQ(info.kind, c.kind) << c.number;
        EXPECT_EQ(info.sex, c.sex) << c.number;
        EXPECT_EQ(info.checkState, c.check) << c.number;
        EXPECT_EQ(info.birthDate, c.birth) << c.number;
        EXPECT_EQ(info.regionCode, QStringLiteral("110101"));
    }
    EXPECT_EQ(IDCheckCharacter(QStringLiteral("11010119900512006X")), QLatin1Char('X'));
    // The 15-digit form has no check character, which is reported as a blank.
    EXPECT_EQ(IDCheckCharacter(QStringLiteral("110101800105123")), QLatin1Char(' '));
}

TEST(RegionName, ComposesProvincePrefectureAndCounty)
{
    const TRegionCodeTransArray t = table();
    // A code is looked up at three levels, for 440305 these are 440000, 440300 and 440305, and the
    // names are joined. A missing county drops only its own part and a missing prefecture leaves
    // the province alone, but a missing province empties the whole name, even for 620102, which
    // has an entry itself.
    const std::pair<const char *, const char *> cases[] = {
        {"110101", "北京市东城区"},       // 市辖区 skipped
        {"440305", "广东省深圳市南山区"},
        {"440399", "广东省深圳市"},        // county unknown
        {"440100", "广东省"},              // prefecture unknown
        {"440300", "广东省深圳市"},        // the prefecture's own code names it once
        {"440000", "广东省"},
        {"500229", "重庆市城口县"},        // 县 skipped
        {"620102", ""},                    // province missing: unknown
        {"100101", ""},                    // PP of 10 or less
        {"44030", ""},
        {"44030A", ""},
    };
    for (const auto &[code, name] : cases)
        EXPECT_EQ(t.RegionName(QString::fromLatin1(code)), QString::fromUtf8(name)) << code;
    // A lookup is allowed on a table with nothing loaded and gives an empty name.
    EXPECT_EQ(TRegionCodeTransArray().RegionName(QStringLiteral("110101")), QString());
}

TEST(LoadRegionTable, FileFormatRules)
{
    // Only 110000 and 110101 survive from this data. A line needs exactly two parts, a code of six
    // digits and a name that is not empty; the others are passed over without failing the load.
    const QByteArray lines = "\xEF\xBB\xBF# comment,with,commas\n"
                             "\n"
                             "110000,北京市\r\n"
                             "110100,市辖区,\n"     // trailing comma: three parts, skipped
                             "11010,东城区\n"       // five digits
                             "1101011,东城区\n"     // seven digits
                             "11010A,东城区\n"
                             "110102,\n"            // empty name
                             "110101,东城区\n"
                             "no comma here\n";
    const TRegionCodeTransArray t = table(lines);
    // A wrong count stops the test here, because the next lines index both entries.
    ASSERT_EQ(t.size(), 2);
    EXPECT_EQ(t.entries()[0].name, QStringLiteral("北京市")) << "the carriage return is not part of the name";
    EXPECT_EQ(t.entries()[1].code, QStringLiteral("110101"));
    // Readable bytes that yield no entry count as a failed load.
    EXPECT_FALSE(TRegionCodeTransArray().loadFromBytes("# only a comment\n"));
}

TEST(LoadRegionTable, EncodingsAndOrder)
{
    // Without a byte-order mark the file is GBK.
    const QByteArray gbk = QStringEncoder("GBK")(QString::fromUtf8(kRegions));
    const TRegionCodeTransArray fromGbk = table(gbk);
    EXPECT_EQ(fromGbk.RegionName(QStringLiteral("440305")), QStringLiteral("广东省深圳市南山区"));

    // The encoder writes no byte-order mark by default, so FF FE is put in front by hand for the
    // loader to recognise the encoding.
    QStringEncoder utf16(QStringEncoder::Utf16LE);
    const QByteArray le = QByteArray("\xFF\xFE") + QByteArray(utf16(QString::fromUtf8(kRegions)));
    EXPECT_EQ(table(le).RegionName(QStringLiteral("110101")), QStringLiteral("北京市东城区"));

    // Lines out of order are still found.
    const QByteArray shuffled = "\xEF\xBB\xBF" "440305,南山区\n110101,东城区\n440000,广东省\n110000,北京市\n440300,深圳市\n";
    // In the data above the byte-order mark is a literal of its own, because a \x escape takes in
    // all hex digits that follow it and would swallow the 4403 of the first code.
    EXPECT_EQ(table(shuffled).RegionName(QStringLiteral("440305")), QStringLiteral("广东省深圳市南山区"));
    EXPECT_EQ(table(shuffled).RegionName(QStringLiteral("110101")), QStringLiteral("北京市"))
        << "without its prefecture entry a county shows the province alone";
}

TEST(LoadRegionTable, DeliveredFileDecodesRealNumbers)
{
    TRegionCodeTransArray t;
    ASSERT_TRUE(t.LoadRegionTable(QStringLiteral(QH_APP_DIR "/regioncode.dat")));
    // The bound is a floor, so entries can be added to the delivered file without touching the
    // test.
    EXPECT_GT(t.size(), 3000);
    EXPECT_EQ(t.RegionName(QStringLiteral("110101")), QStringLiteral("北京市东城区"));
    EXPECT_FALSE(t.LoadRegionTable(QStringLiteral("/nonexistent/regioncode.dat")));
}

TEST(IdCardWindow, ShowsTheSixFieldsOrTheMessage)
{
    TestRecorder recorder;
    QTemporaryDir dir;
    // The file must be complete before the window is built, and close() flushes it. The temporary
    // directory is declared before the window and so outlives it.
    const QString file = QDir(dir.path()).filePath(QStringLiteral("regioncode.dat"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray("\xEF\xBB\xBF") + kRegions);
    f.close();
    TfrmSfzcx window(nullptr, file);
    EXPECT_TRUE(recorder.messages().isEmpty());
    auto *number = child<QLineEdit>(&window, "IDNumEdt");
    EXPECT_EQ(number->maxLength(), 18);

    // Typed lower case becomes upper case.
    number->setText(QString());
    QKeyEvent x(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QApplication::sendEvent(number, &x);
    EXPECT_EQ(number->text(), QStringLiteral("X"));

    struct Expect {
        const char *number;
        const char *type, *code, *name, *birth, *sex, *check;
    };
    // In the second row the year 80 becomes 1980 and the odd last digit gives 男. In the third,
    // 620102 has no province entry, so the window turns the empty name into 未知 while the number
    // itself still passes.
    const Expect shown[] = {
        {"11010119900512006x", "18位号码", "110101", "北京市东城区", "1990年5月12日", "女", "校验正确"},
        {"440305800105123", "15位号码", "440305", "广东省深圳市南山区", "1980年1月5日", "男", "无校验"},
        {"620102199005120015", "18位号码", "620102", "未知", "1990年5月12日", "男", "校验正确"},
    };
    for (const Expect &e : shown) {
        recorder.clear();
        number->setText(QString::fromLatin1(e.number));
        pressEnter(number);
        EXPECT_TRUE(recorder.messages().isEmpty()) << e.number;
        EXPECT_EQ(child<QLineEdit>(&window, "TypeEdt")->text(), QString::fromUtf8(e.type));
        EXPECT_EQ(child<QLineEdit>(&window, "AreaCodeEdt")->text(), QString::fromLatin1(e.code));
        EXPECT_EQ(child<QLineEdit>(&window, "AreaNameEdt")->text(), QString::fromUtf8(e.name));
        EXPECT_EQ(child<QLineEdit>(&window, "BirthEdt")->text(), QString::fromUtf8(e.birth));
        EXPECT_EQ(child<QLineEdit>(&window, "SexEdt")->text(), QString::fromUtf8(e.sex));
        EXPECT_EQ(child<QLineEdit>(&window, "CheckEdt")->text(), QString::fromUtf8(e.check));
    }
    // The right check character would be 9. The fields still hold the values of the last row, so
    // finding them empty below proves that a refusal clears them. Here the button starts the
    // lookup, not Enter.
    number->setText(QStringLiteral("110101199005120018"));
    click(&window, "SearchBtn");
    EXPECT_EQ(recorder.last().text, QStringLiteral("输入的身份证号码不正确！"));
    EXPECT_EQ(recorder.last().caption, QStringLiteral("提示"));
    EXPECT_TRUE(child<QLineEdit>(&window, "TypeEdt")->text().isEmpty());
    EXPECT_TRUE(child<QLineEdit>(&window, "AreaNameEdt")->text().isEmpty());
}

TEST(IdCardWindow, MissingRegionFileStillChecksNumbers)
{
    TestRecorder recorder;
    TfrmSfzcx window(nullptr, QStringLiteral("/nonexistent/regioncode.dat"));
    EXPECT_EQ(recorder.texts(), QStringList{QStringLiteral("找不到身份证数据文件。")});
    setText(&window, "IDNumEdt", QStringLiteral("110101199005120019"));
    click(&window, "SearchBtn");
    // The check character is computed from the number alone, so only the region name suffers from
    // the missing file.
    EXPECT_EQ(child<QLineEdit>(&window, "AreaNameEdt")->text(), QStringLiteral("未知"));
    EXPECT_EQ(child<QLineEdit>(&window, "CheckEdt")->text(), QStringLiteral("校验正确"));
}

TEST(IdCardWindow, EnterLooksTheNumberUpOnce)
{
    TestRecorder recorder;
    TfrmSfzcx window(nullptr, QStringLiteral("/nonexistent/regioncode.dat"));
    activate(&window);
    recorder.clear(); // the missing region file's message
    auto *number = child<QLineEdit>(&window, "IDNumEdt");
    number->setFocus();
    // Three digits are no valid number, so each lookup raises a message and the count of messages
    // is the count of lookups. QLineEdit reports Return itself and then lets the key pass on to
    // its parent, where a default button could start a second lookup.
    number->setText(QStringLiteral("123"));
    pressEnter(number);
    EXPECT_EQ(recorder.messages().size(), 1) << "one message for one Enter";
}
