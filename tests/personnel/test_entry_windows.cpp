/*
 * Drives the registration and the editing window against a temporary archive and checks what
 * reaches the form, the database and the shared main list. A test fills fields through the form or
 * with real key events, saves, and then reads the recorded messages and the stored rows. Answers
 * to questions, file choices and dialogs are queued on the recorder before the click that needs
 * them, because that click runs the whole exchange before it returns. The editing tests build on
 * the registration fixture, adding employees and referring rows; there the list's current row
 * decides which employee a new window loads, so it is set first.
 */
#include "support/TempArchive.h"
#include "support/UiDriver.h"

#include "admin/Session.h"
#include "codes/CodeTables.h"
#include "personnel/PersonnelColumns.h"
#include "personnel/PersonEntryRules.h"
#include "personnel/TfrmPz.h"
#include "codes/TfrmDepartSet.h"
#include "data/Database.h"
#include "personnel/PersonForm.h"
#include "personnel/TfrmAddInfo.h"
#include "personnel/TfrmEditInfo.h"
#include "report/TfrmPreview.h"
#include "support/TestRecorder.h"

#include <QBuffer>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFocusEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace qh;
using namespace qh::test;
using qh::ui::MsgIcon;
using qh::ui::TestRecorder;

namespace {

// Types text the way a keyboard layout delivers characters that have no key code.
void typeText(QWidget *widget, const QString &text)
{
    // With an unknown key code the text is all the widget can go by. sendEvent() delivers at once
    // and leaves ownership with the caller, so the event may live on the stack and the result can
    // be checked on the next line.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &press);
}

// Runs a field's leave handling by sending the focus-out event directly. The real focus does not
// move, so this works in a window that was not activated.
void leave(QWidget *widget)
{
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(widget, &out);
}

// One flat colour is enough, because the tests tell pictures apart by their size, their format or
// their stored bytes.
QImage sample(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(40, 120, 200));
    return image;
}

class EntryWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The session is shared by the whole process, so it is reset before each test; otherwise
        // an operator set by one test would carry over into the next. The name set here is the one
        // a new registration proposes as reguser.
        session() = Session{};
        session().currentOperator = QStringLiteral("管理员");
        session().loginSucceeded = true;
    }
    // Fills the list model that the windows reach through archive.dm(). Rows written straight to
    // the database before this call are picked up by it, which is why fixtures insert first and
    // open the list afterwards.
    void openList() { loadPersonnelList(archive.db(), list()); }
    ListModel &list() { return archive.dm().UniQuery1(); }
    Database &db() { return archive.db(); }
    // A NULL comes back as an empty string here, so tests that must tell NULL from empty text ask
    // db().scalar() and isNull() instead.
    QString cell(const QString &sql, const QVariantList &params = {}) { return db().scalar(sql, params).toString(); }
    int count(const QString &sql, const QVariantList &params = {}) { return db().scalar(sql, params).toInt(); }
    // The list is also empty when the pic folder does not exist, so an empty result means no file
    // was left, whether or not the folder was created.
    QStringList picFiles() const { return QDir(archive.file(QStringLiteral("pic"))).entryList(QDir::Files); }

    TempArchive archive;
    TestRecorder recorder;
};

// ---------------------------------------------------------------- registration

TEST_F(EntryWindowTest, RegistrationStartsWithProposalOperatorAndZeroSeniority)
{
    // The archive holds no employees yet, which is why the proposed number is 0001.
    openList();
    TfrmAddInfo window(archive.dm());
    PersonForm *form = window.form();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("人事档案信息录入"));
    EXPECT_EQ(form->text(QStringLiteral("BID")), QStringLiteral("0001"));
    EXPECT_EQ(form->text(QStringLiteral("reguser")), QStringLiteral("管理员"));
    EXPECT_EQ(form->text(QStringLiteral("gl")), QStringLiteral("0"));
    EXPECT_EQ(form->text(QStringLiteral("bdwgl")), QStringLiteral("0"));
    EXPECT_EQ(form->text(QStringLiteral("regdate")), QDate::currentDate().toString(Qt::ISODate));
    EXPECT_EQ(form->memoPages()->currentIndex(), 0);
    auto *nation = qobject_cast<QComboBox *>(form->field(QStringLiteral("Nation")));
    // The cast gives null if the field is not a combo box; the assertion ends the test before the
    // pointer is used.
    ASSERT_NE(nation, nullptr);
    EXPECT_GT(nation->count(), 50);
    EXPECT_EQ(nation->itemText(0), QStringLiteral("汉族"));
    // The list is filled but no entry is chosen: a combo box would otherwise show its first item,
    // and 汉族 would be saved for an operator who never picked it.
    EXPECT_TRUE(nation->currentText().isEmpty());
    auto *hkgk = qobject_cast<QComboBox *>(form->field(QStringLiteral("Hkgk")));
    EXPECT_FALSE(hkgk->isEditable());
}

TEST_F(EntryWindowTest, TwoRegistrationsInARowKeepDatesSeniorityOperatorAndDepartment)
{
    openList();
    TfrmAddInfo window(archive.dm());
    int saved = 0;
    QObject::connect(&window, &TfrmAddInfo::personSaved, [&saved] { ++saved; });
    PersonForm *form = window.form();

    form->setText(QStringLiteral("Name"), QStringLiteral("张三"));
    form->setText(QStringLiteral("Sex"), QStringLiteral("男"));
    form->setText(QStringLiteral("Nation"), QStringLiteral("回族"));
    form->setText(QStringLiteral("grjl"), QStringLiteral("1998 入学\n2002 毕业"));
    form->setDate(QStringLiteral("JobDate"), QDate(2010, 5, 1));
    // The focus-out after each date stands for the operator tabbing on. Seniority is then expected
    // as a plain difference of calendar years: a start on 2010-05-01 counts as 15 throughout 2025,
    // before May as well.
    leave(form->field(QStringLiteral("JobDate")));
    form->setDate(QStringLiteral("EmployDate"), QDate(2020, 3, 1));
    leave(form->field(QStringLiteral("EmployDate")));
    const int year = QDate::currentDate().year();
    EXPECT_EQ(form->text(QStringLiteral("gl")), QString::number(year - 2010));
    EXPECT_EQ(form->text(QStringLiteral("bdwgl")), QString::number(year - 2020));
    form->setText(QStringLiteral("Department"), QStringLiteral("技术部/软件组"));
    form->setText(QStringLiteral("reguser"), QStringLiteral("李录入"));
    click(&window, "btnSave");

    // Comparing the whole list of texts also proves that no other message or question came up
    // during the save.
    ASSERT_EQ(recorder.texts(), QStringList{QStringLiteral("保存成功！")});
    EXPECT_EQ(recorder.last().caption, QStringLiteral("提示"));
    EXPECT_EQ(saved, 1);
    ASSERT_EQ(list().rowCount(), 1);
    EXPECT_EQ(list().text(0, QStringLiteral("Name")), QStringLiteral("张三"));

    // The next blank record: new number, empty bound fields, the rest kept.
    EXPECT_EQ(form->text(QStringLiteral("BID")), QStringLiteral("0002"));
    EXPECT_TRUE(form->text(QStringLiteral("Name")).isEmpty());
    EXPECT_TRUE(form->text(QStringLiteral("Nation")).isEmpty());
    EXPECT_TRUE(form->text(QStringLiteral("grjl")).isEmpty());
    EXPECT_EQ(form->text(QStringLiteral("gl")), QString::number(year - 2010));
    EXPECT_EQ(form->text(QStringLiteral("JobDate")), QStringLiteral("2010-05-01"));
    EXPECT_EQ(form->text(QStringLiteral("reguser")), QStringLiteral("李录入"));
    EXPECT_EQ(form->text(QStringLiteral("Department")), QStringLiteral("技术部/软件组"));

    // Only the name is entered for the second person. The dates, seniority, operator and
    // department of the second row therefore have to come from what the form kept after the first
    // save.
    form->setText(QStringLiteral("Name"), QStringLiteral("李四"));
    click(&window, "btnSave");
    EXPECT_EQ(saved, 2);
    const ResultSet rows = db().query(QStringLiteral(
        "select id, BID, Name, Nation, JobDate, EmployDate, gl, bdwgl, reguser, regdate, Department, grjl, sflz "
        "from baseinfo order by id"));
    ASSERT_EQ(rows.rowCount(), 2);
    for (int r = 0; r < 2; ++r) {
        // The rows are ordered by id, so row 0 is the first registration, and in a fresh archive
        // the ids start at 1.
        EXPECT_EQ(rows.integer(r, QStringLiteral("id")), r + 1);
        EXPECT_EQ(rows.text(r, QStringLiteral("JobDate")), QStringLiteral("2010-05-01"));
        EXPECT_EQ(rows.text(r, QStringLiteral("EmployDate")), QStringLiteral("2020-03-01"));
        EXPECT_EQ(rows.integer(r, QStringLiteral("gl")), year - 2010);
        EXPECT_EQ(rows.text(r, QStringLiteral("reguser")), QStringLiteral("李录入"));
        EXPECT_EQ(rows.text(r, QStringLiteral("regdate")), QDate::currentDate().toString(Qt::ISODate));
        EXPECT_EQ(rows.text(r, QStringLiteral("Department")), QStringLiteral("技术部/软件组"));
        EXPECT_EQ(rows.integer(r, QStringLiteral("sflz")), 0);
    }
    EXPECT_EQ(rows.text(0, QStringLiteral("BID")), QStringLiteral("0001"));
    EXPECT_EQ(rows.text(1, QStringLiteral("BID")), QStringLiteral("0002"));
    EXPECT_EQ(rows.text(0, QStringLiteral("grjl")), QStringLiteral("1998 入学\n2002 毕业"));
    // The first person's 回族 must not carry over. QString compares null and empty as equal, so this
    // accepts either a NULL or an empty text in the column.
    EXPECT_EQ(rows.text(1, QStringLiteral("Nation")), QString());
    EXPECT_EQ(list().rowCount(), 2);
}

TEST_F(EntryWindowTest, SaveChecksComeInOrderAndUseTheTrimmedNumber)
{
    archive.addPerson(QStringLiteral("0100"), QStringLiteral("在职"));
    // The second argument is the name: this former employee is called 离职, and the question checked
    // below quotes that name.
    archive.addPerson(QStringLiteral("0200"), QStringLiteral("离职"), 1);
    openList();
    // The texts are plain char pointers holding UTF-8, so they pass through fromUtf8() before use.
    // For a refused case, focused names the field that must receive the cursor; for a saved one,
    // stored is the number expected in the database after trimming.
    struct Case {
        const char *number, *name;
        const char *message; // nullptr: saved
        const char *caption;
        MsgIcon icon;
        const char *focused;
        const char *stored;
    };
    // Each refused row breaks one rule and is otherwise acceptable. The order of the rows matters
    // too: 0300 is first refused for its blank name and must leave nothing behind, or the last row
    // would find its number already taken.
    const Case cases[] = {
        {"   ", "甲", "请填写编号！", "提醒", MsgIcon::Information, "fld_BID", nullptr},
        {"A'1", "甲", "编号中不能出现引号！", "提示", MsgIcon::Information, "fld_BID", nullptr},
        {"0300", "  ", "请填写姓名！", "提醒", MsgIcon::Information, "fld_Name", nullptr},
        {" 0100 ", "甲", "编号重复，请检查！", "编号重复", MsgIcon::Critical, "fld_BID", nullptr},
        // A former employee's number: asked first (answered yes), then saved.
        {"0200", "乙", nullptr, nullptr, MsgIcon::Information, nullptr, "0200"},
        {"  0300  ", "丙", nullptr, nullptr, MsgIcon::Information, nullptr, "0300"},
    };
    TfrmAddInfo window(archive.dm());
    // focusWidget() is null unless a window of the application is active, so the focus checks
    // below depend on this.
    activate(&window);
    for (const Case &c : cases) {
        recorder.clear();
        const int before = count(QStringLiteral("select count(*) from baseinfo"));
        // One window serves all cases, and a successful save starts a new blank record in it. Both
        // fields are therefore set again on every round.
        window.form()->setText(QStringLiteral("BID"), QString::fromUtf8(c.number));
        window.form()->setText(QStringLiteral("Name"), QString::fromUtf8(c.name));
        const bool formerNumber = QString::fromUtf8(c.number) == QStringLiteral("0200");
        if (formerNumber)
            recorder.answerNextQuestion(true);
        window.save();
        // A former employee's number gives two messages, the question and then the confirmation;
        // every other case gives one. The assertion also guards the first() and last() calls below
        // against an empty list.
        ASSERT_EQ(recorder.messages().size(), formerNumber ? 2 : 1) << c.number;
        if (formerNumber) {
            EXPECT_TRUE(recorder.messages().first().text.startsWith(QStringLiteral("编号“0200”曾属于已离职的员工“离职”")));
        }
        if (c.message) {
            EXPECT_EQ(recorder.last().text, QString::fromUtf8(c.message));
            EXPECT_EQ(recorder.last().caption, QString::fromUtf8(c.caption));
            EXPECT_EQ(recorder.last().icon, c.icon);
            EXPECT_EQ(QApplication::focusWidget(), window.form()->findChild<QWidget *>(QLatin1String(c.focused)));
            // The count taken before the save shows that a refusal inserted no row, whatever
            // earlier cases have added.
            EXPECT_EQ(count(QStringLiteral("select count(*) from baseinfo")), before);
        } else {
            EXPECT_EQ(recorder.last().text, QStringLiteral("保存成功！"));
            EXPECT_EQ(count(QStringLiteral("select count(*) from baseinfo where BID=? and Name=?"),
                            {QString::fromUtf8(c.stored), QString::fromUtf8(c.name)}),
                      1);
        }
    }
}

TEST_F(EntryWindowTest, EmptySeniorityBoxFailsUntilLeftThenReadsZero)
{
    openList();
    TfrmAddInfo window(archive.dm());
    PersonForm *form = window.form();
    form->setText(QStringLiteral("Name"), QStringLiteral("张三"));
    // The box is emptied without a focus-out, so nothing has replaced the empty text when save()
    // reads it. The save then has to fail on the conversion before a row is written.
    form->setText(QStringLiteral("gl"), QString());
    window.save();
    ASSERT_EQ(recorder.messages().size(), 1);
    EXPECT_EQ(recorder.last().text, QStringLiteral("“”不是有效的整数值"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from baseinfo")), 0);
    EXPECT_EQ(form->text(QStringLiteral("Name")), QStringLiteral("张三")) << "entries stay";

    // Leaving the box turns the empty text into 0, and the same record can then be saved without
    // entering anything else again.
    leave(form->field(QStringLiteral("gl")));
    EXPECT_EQ(form->text(QStringLiteral("gl")), QStringLiteral("0"));
    window.save();
    EXPECT_EQ(recorder.last().text, QStringLiteral("保存成功！"));
    EXPECT_EQ(cell(QStringLiteral("select gl from baseinfo")), QStringLiteral("0"));
}

TEST_F(EntryWindowTest, SeniorityAndDepartmentBoxesTakeOnlyDigitsAndPoint)
{
    openList();
    TfrmAddInfo window(archive.dm());
    activate(&window);
    for (const char *column : {"bdwgl", "Department"}) {
        auto *box = qobject_cast<QLineEdit *>(window.form()->field(QLatin1String(column)));
        ASSERT_NE(box, nullptr);
        // A new record starts with 0 in the seniority box; without clearing it the typed text
        // would join that digit.
        box->clear();
        box->setFocus();
        // Keys are judged one at a time: a and b are dropped and the others kept, so 1a2.b3
        // becomes 12.3.
        QTest::keyClicks(box, QStringLiteral("1a2.b3"));
        EXPECT_EQ(box->text(), QStringLiteral("12.3")) << column;
        QTest::keyClick(box, Qt::Key_Backspace);
        EXPECT_EQ(box->text(), QStringLiteral("12.")) << column;

        // The rule holds for the text, however it arrives.
        QGuiApplication::clipboard()->setText(QStringLiteral("5年"));
        // A paste is taken or refused as a whole. The 5 would be allowed by itself, but with 年
        // behind it nothing is inserted and the text stays at 12. with its point.
        box->paste();
        EXPECT_EQ(box->text(), QStringLiteral("12.")) << column << " pasted text";
        // An input method commits its text through this event and not through a key press, so a
        // filter on key events alone would let the character in.
        QInputMethodEvent committed;
        committed.setCommitString(QStringLiteral("三"));
        QApplication::sendEvent(box, &committed);
        EXPECT_EQ(box->text(), QStringLiteral("12.")) << column << " input method";
        // Qt counts the full-width ４ as a digit too, since QChar::isDigit() accepts any decimal
        // digit of Unicode. The box has to be stricter and take the ASCII digits.
        typeText(box, QStringLiteral("４"));
        EXPECT_EQ(box->text(), QStringLiteral("12.")) << column << " full-width digit";
        QGuiApplication::clipboard()->setText(QStringLiteral("45"));
        box->paste();
        EXPECT_EQ(box->text(), QStringLiteral("12.45")) << column << " pasted digits";
    }
}

TEST_F(EntryWindowTest, APickedDepartmentPathCanBeShortenedButNotRetyped)
{
    openList();
    TfrmAddInfo window(archive.dm());
    activate(&window);
    PersonForm *form = window.form();
    auto *box = qobject_cast<QLineEdit *>(form->field(QStringLiteral("Department")));
    // Text set through the form is not held to the typing rule, so a path with letters and
    // separators can stand in a box that refuses them from the keyboard.
    form->setText(QStringLiteral("Department"), QStringLiteral("总公司\\财务部")); // as the picker writes it
    box->setFocus();
    // Moves the cursor behind the last character without selecting anything, so that each
    // Backspace removes one character: two of them turn 财务部 into 财.
    box->end(false);
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClick(box, Qt::Key_Backspace);
    EXPECT_EQ(box->text(), QStringLiteral("总公司\\财"));
    typeText(box, QStringLiteral("务"));
    EXPECT_EQ(box->text(), QStringLiteral("总公司\\财")) << "a removed character cannot be typed back";
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    EXPECT_TRUE(box->text().isEmpty());
    // Emptying the box does not lift the rule: a path cannot be started by hand either, only set
    // through the form.
    typeText(box, QStringLiteral("总"));
    EXPECT_TRUE(box->text().isEmpty());
}

TEST_F(EntryWindowTest, EnterFollowsTheFieldOrderWithTheWindowsJumps)
{
    openList();
    TfrmAddInfo window(archive.dm());
    activate(&window);
    PersonForm *form = window.form();
    // Each pair names the column that has the focus and the object name expected to have it after
    // Enter. The last jump, from Zhufang to the memo grjl, is made while the first memo page is
    // showing.
    const struct {
        const char *from, *to;
    } jumps[] = {
        {"BID", "fld_Name"},          {"Name", "fld_Sex"},        {"reguser", "fld_Department"},
        {"Department", "fld_Technical"}, {"Yiliao", "fld_Zhufang"}, {"Zhufang", "fld_grjl"},
    };
    for (const auto &j : jumps) {
        QWidget *from = form->field(QLatin1String(j.from));
        from->setFocus();
        QWidget *target = from;
        // An editable combo box takes its typing in an inner line edit, so Enter is sent there.
        // lineEdit() is null for one that is not editable, and the combo box itself then gets the
        // key.
        if (auto *combo = qobject_cast<QComboBox *>(from); combo && combo->lineEdit())
            target = combo->lineEdit();
        pressEnter(target);
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_EQ(QApplication::focusWidget()->objectName(), QLatin1String(j.to)) << j.from;
    }
    // Inside a memo Enter is a new line.
    auto *memo = form->field(QStringLiteral("grjl"));
    memo->setFocus();
    QTest::keyClicks(memo, QStringLiteral("ab"));
    pressEnter(memo);
    QTest::keyClicks(memo, QStringLiteral("cd"));
    EXPECT_EQ(form->text(QStringLiteral("grjl")), QStringLiteral("ab\ncd"));
    // On another page the account field just moves on.
    form->memoPages()->setCurrentIndex(2);
    // The same field led to grjl in the table above. With page 2 in front that memo is out of
    // sight, so Enter has to go on to the next field instead.
    form->field(QStringLiteral("Zhufang"))->setFocus();
    pressEnter(form->field(QStringLiteral("Zhufang")));
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("fld_Yanglao"));
}

TEST_F(EntryWindowTest, CustomCaptionsReplaceLabelsAndTabsButNotNumberNameSex)
{
    // The captions are changed before the window is built, and sg decides whether they apply:
    // Nation and grjl with sg=0 show the new text, while Cym with sg=1 keeps its usual label.
    db().exec(QStringLiteral("update zdsz set zd_name=?, sg=0 where zd=?"), {QStringLiteral("族别"), QStringLiteral("Nation")});
    db().exec(QStringLiteral("update zdsz set zd_name=?, sg=0 where zd=?"), {QStringLiteral("履历"), QStringLiteral("grjl")});
    db().exec(QStringLiteral("update zdsz set zd_name=?, sg=1 where zd=?"), {QStringLiteral("不用"), QStringLiteral("Cym")});
    openList();
    TfrmAddInfo window(archive.dm());
    PersonForm *form = window.form();
    EXPECT_EQ(form->label(QStringLiteral("Nation"))->text(), QStringLiteral("族别"));
    EXPECT_EQ(form->memoPages()->tabText(0), QStringLiteral("履历"));
    EXPECT_EQ(form->label(QStringLiteral("Cym"))->text(), QStringLiteral("曾 用 名"));
    EXPECT_EQ(form->label(QStringLiteral("BID"))->text(), QStringLiteral("编    号"));
    EXPECT_EQ(form->label(QStringLiteral("Name"))->text(), QStringLiteral("姓    名"));
    EXPECT_EQ(form->label(QStringLiteral("Sex"))->text(), QStringLiteral("性    别"));
}

TEST_F(EntryWindowTest, DepartmentButtonPicksFromTheTreeForThisWindow)
{
    openList();
    TfrmAddInfo window(archive.dm());
    // Starts empty, so the comparison below also fails when the dialog never opened and the
    // handler did not run.
    std::optional<DepartmentCaller> caller;
    // The handler runs while the click is still in progress, so capturing the local by reference
    // is sound. The cast is unchecked and relies on the department window being the next dialog to
    // open.
    recorder.onNextDialog([&caller](QDialog *d) {
        auto *tree = static_cast<TfrmDepartSet *>(d);
        caller = tree->caller();
        tree->tree()->setCurrentItem(tree->findNode({QStringLiteral("技术部"), QStringLiteral("硬件组")}));
        tree->selectClicked();
    });
    click(&window, "btnPickDepartment");
    EXPECT_EQ(caller, DepartmentCaller::Registration);
    EXPECT_EQ(window.form()->text(QStringLiteral("Department")), QStringLiteral("技术部/硬件组"));
}

// ---------------------------------------------------------------- photo

TEST_F(EntryWindowTest, BitmapFileIsStoredAsJpegAndLeavesNoFile)
{
    // The upper-case extension is deliberate input: the file must be recognised as a bitmap all
    // the same, which the marker select.bmp shows after the choice.
    const QString bitmap = archive.file(QStringLiteral("face.BMP"));
    ASSERT_TRUE(sample(60, 80).save(bitmap, "BMP"));
    openList();
    TfrmAddInfo window(archive.dm());
    recorder.answerNextFile(bitmap);
    click(&window, "btnChoosePhoto");
    EXPECT_EQ(window.form()->photo().marker, QStringLiteral("select.bmp"));
    window.form()->setText(QStringLiteral("Name"), QStringLiteral("张三"));
    window.save();
    const ResultSet row = db().query(QStringLiteral("select photo, p_type from baseinfo"));
    EXPECT_EQ(row.text(0, QStringLiteral("p_type")), QStringLiteral("jpg"));
    const QByteArray photo = row.value(0, QStringLiteral("photo")).toByteArray();
    // FF D8 are the first two bytes of a JPEG stream. Decoding the data afterwards confirms that
    // the converted picture kept its size of 60 by 80.
    EXPECT_TRUE(photo.startsWith("\xFF\xD8"));
    EXPECT_EQ(QImage::fromData(photo, "JPEG").size(), QSize(60, 80));
    EXPECT_TRUE(picFiles().isEmpty()) << picFiles().join(',').toStdString();
    EXPECT_TRUE(window.form()->photo().picture.isNull()) << "the next record starts without a picture";
}

TEST_F(EntryWindowTest, JpegChosenAfterABitmapIsTheOneSaved)
{
    const QString bitmap = archive.file(QStringLiteral("a.bmp"));
    const QString jpeg = archive.file(QStringLiteral("b.jpg"));
    ASSERT_TRUE(sample(60, 80).save(bitmap, "BMP"));
    ASSERT_TRUE(sample(30, 40).save(jpeg, "JPEG"));
    openList();
    TfrmAddInfo window(archive.dm());
    recorder.answerNextFile(bitmap);
    click(&window, "btnChoosePhoto");
    recorder.answerNextFile(jpeg);
    click(&window, "btnChoosePhoto");
    // The bitmap left its marker on the form. Choosing the JPEG has to remove it, or the save
    // would still be told to take the earlier bitmap.
    EXPECT_TRUE(window.form()->photo().marker.isEmpty());
    window.form()->setText(QStringLiteral("Name"), QStringLiteral("张三"));
    window.save();
    QFile file(jpeg);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The stored photo is compared byte for byte with the chosen file, so a JPEG must go in as it
    // is; encoding it again would change the bytes.
    EXPECT_EQ(db().scalar(QStringLiteral("select photo from baseinfo")).toByteArray(), file.readAll());
}

TEST_F(EntryWindowTest, CameraShotThenClearStoresNoPhotoAndShotAloneLeavesNoTransferFile)
{
    openList();
    TfrmAddInfo window(archive.dm());
    // Calling this only queues what the next dialog will do; the camera window opens with the
    // click on btnCamera. One call serves one dialog, so it is repeated before the second shot.
    const auto shoot = [this] {
        recorder.onNextDialog([](QDialog *d) {
            static_cast<TfrmPz *>(d)->setStillSource(sample(320, 240));
            click(d, "ShotBtn");
            click(d, "SaveBtn");
        });
    };
    shoot();
    click(&window, "btnCamera");
    EXPECT_EQ(window.form()->photo().marker, QStringLiteral("pz.bmp"));
    EXPECT_FALSE(window.form()->photo().picture.isNull());
    click(&window, "btnClearPhoto");
    EXPECT_TRUE(window.form()->photo().marker.isEmpty());
    window.form()->setText(QStringLiteral("Name"), QStringLiteral("甲"));
    window.save();
    // Both columns have to be NULL: a type without a photo would describe data that is not there.
    // cell() could not show this, as it turns NULL into an empty text.
    EXPECT_TRUE(db().scalar(QStringLiteral("select photo from baseinfo where Name='甲'")).isNull());
    EXPECT_TRUE(db().scalar(QStringLiteral("select p_type from baseinfo where Name='甲'")).isNull());

    shoot();
    click(&window, "btnCamera");
    window.form()->setText(QStringLiteral("Name"), QStringLiteral("乙"));
    window.save();
    EXPECT_EQ(cell(QStringLiteral("select p_type from baseinfo where Name='乙'")), QStringLiteral("jpg"));
    // Two shots were taken by now, one cleared and one saved, so this covers the files of both.
    EXPECT_TRUE(picFiles().isEmpty()) << picFiles().join(',').toStdString();
}

TEST_F(EntryWindowTest, LargePictureNeedsAPicture)
{
    openList();
    TfrmAddInfo window(archive.dm());
    click(&window, "btnLargePhoto");
    ASSERT_EQ(recorder.messages().size(), 1);
    EXPECT_EQ(recorder.last().text, QStringLiteral("暂时还没有选好照片文件！"));
    EXPECT_EQ(recorder.last().caption, QStringLiteral("提醒"));

    const QString jpeg = archive.file(QStringLiteral("b.jpg"));
    ASSERT_TRUE(sample(30, 40).save(jpeg, "JPEG"));
    recorder.answerNextFile(jpeg);
    click(&window, "btnChoosePhoto");
    QString title;
    // The title is copied while the dialog is open, and reject() then closes it, since the click
    // below does not return before that.
    recorder.onNextDialog([&title](QDialog *d) {
        title = d->windowTitle();
        d->reject();
    });
    click(&window, "btnLargePhoto");
    EXPECT_EQ(title, QStringLiteral("照片大图"));
}

// ---------------------------------------------------------------- editing

class EditWindowTest : public EntryWindowTest {
protected:
    // Prepares three current employees, A, C and D, and the former employee F, who does not appear
    // in the list. A and C get one row in each referring table; D and F get none. The list is
    // opened last so that it holds the finished data, with A as the current row.
    void SetUp() override
    {
        // GoogleTest calls only the most derived SetUp(), so the session would not be reset
        // without this call.
        EntryWindowTest::SetUp();
        idA = archive.addPerson(QStringLiteral("A"), QStringLiteral("甲"));
        archive.addPerson(QStringLiteral("C"), QStringLiteral("丙"));
        archive.addPerson(QStringLiteral("D"), QStringLiteral("丁"));
        archive.addPerson(QStringLiteral("F"), QStringLiteral("离职者"), 1);
        for (const QString &table : referringTables()) {
            db().exec(QStringLiteral("insert into %1 (BID) values ('A')").arg(table));
            db().exec(QStringLiteral("insert into %1 (BID) values ('C')").arg(table));
        }
        openList();
        list().setCurrentRow(0);
    }
    // Adds up the rows a number has in all referring tables. After SetUp() that is 11 for A, one
    // in each table, so any other total means that rows were lost or left behind. A table name
    // cannot be a bound parameter, hence arg() for it and a binding for the number.
    int rowsOf(const QString &bid)
    {
        int n = 0;
        for (const QString &table : referringTables())
            n += count(QStringLiteral("select count(*) from %1 where BID=?").arg(table), {bid});
        return n;
    }
    // The row id of employee A. Tests that change the number find the record by this, because the
    // id stays the same when BID does not.
    qint64 idA = 0;
};

TEST_F(EditWindowTest, RenumberingMovesEveryReferringRowWithTheRecord)
{
    TfrmEditInfo window(archive.dm());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("人事档案信息修改"));
    EXPECT_EQ(window.loadedNumber(), QStringLiteral("A"));
    // The blanks around B have to be trimmed before use: the rows are looked up under B below,
    // both in baseinfo and in the referring tables.
    window.form()->setText(QStringLiteral("BID"), QStringLiteral(" B "));
    window.form()->setText(QStringLiteral("Mobile"), QStringLiteral("13900000000"));
    window.save();
    ASSERT_EQ(recorder.texts(), QStringList{QStringLiteral("保存成功！")});
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_EQ(rowsOf(QStringLiteral("A")), 0);
    EXPECT_EQ(rowsOf(QStringLiteral("B")), 11);
    // Employee C owns rows in the same tables, so an update that forgot its where condition would
    // show here.
    EXPECT_EQ(rowsOf(QStringLiteral("C")), 11);
    EXPECT_EQ(cell(QStringLiteral("select BID from baseinfo where id=?"), {idA}), QStringLiteral("B"));
    EXPECT_EQ(list().text(0, QStringLiteral("BID")), QStringLiteral("B")) << "the main list shows the change";
    EXPECT_EQ(list().text(0, QStringLiteral("Mobile")), QStringLiteral("13900000000"));
}

TEST_F(EditWindowTest, AFailingUpdateRollsBackTheWholeRenumbering)
{
    // The trigger makes one of the referring tables refuse its update, so the renumbering fails
    // partway and has to undo what the other statements already did.
    db().exec(QStringLiteral("create trigger refuse_zhengjian before update on zhengjian "
                             "begin select raise(abort, '证件资料被锁定'); end"));
    TfrmEditInfo window(archive.dm());
    window.form()->setText(QStringLiteral("BID"), QStringLiteral("B"));
    window.form()->setText(QStringLiteral("Name"), QStringLiteral("甲改"));
    window.save();
    ASSERT_EQ(recorder.messages().size(), 1);
    EXPECT_TRUE(recorder.last().text.contains(QStringLiteral("证件资料被锁定"))) << recorder.last().text.toStdString();
    EXPECT_NE(window.result(), QDialog::Accepted);
    EXPECT_EQ(rowsOf(QStringLiteral("A")), 11);
    EXPECT_EQ(rowsOf(QStringLiteral("B")), 0);
    // Number and name are read together: A甲 shows that neither change to the main record survived.
    EXPECT_EQ(cell(QStringLiteral("select BID||Name from baseinfo where id=?"), {idA}), QStringLiteral("A甲"));
    // A transaction left open would draw every later write of the program into it.
    EXPECT_FALSE(db().inTransaction());
}

TEST_F(EditWindowTest, NumberOfACurrentEmployeeIsRefusedOfAFormerOneAccepted)
{
    TfrmEditInfo window(archive.dm());
    window.form()->setText(QStringLiteral("BID"), QStringLiteral("C"));
    window.save();
    EXPECT_EQ(recorder.texts(), QStringList{QStringLiteral("编号重复，请检查！")});
    EXPECT_EQ(rowsOf(QStringLiteral("A")), 11);
    recorder.clear();
    // A former employee's number is taken only once the operator has been told
    // whose it was and how many records it carries.
    db().exec(QStringLiteral("insert into gongzi (BID) values ('F')"));
    // SetUp() gives F no referring rows, so this insert and the one before it make up the 2 that
    // the question must report.
    db().exec(QStringLiteral("insert into qingjia (BID) values ('F')"));
    const QString question = QStringLiteral(
        "编号“F”曾属于已离职的员工“离职者”，有 2 条附属记录使用这个编号；"
        "用这个编号保存后，这些记录将显示在本员工名下。\n确实要使用这个编号吗？");
    window.form()->setText(QStringLiteral("BID"), QStringLiteral("F"));
    recorder.answerNextQuestion(false);
    window.save();
    // The list holds the question alone: after a no there must be neither a confirmation nor an
    // error.
    EXPECT_EQ(recorder.texts(), QStringList{question});
    EXPECT_EQ(count(QStringLiteral("select count(*) from baseinfo where BID='F'")), 1) << "nothing saved";
    EXPECT_EQ(window.form()->text(QStringLiteral("BID")), QStringLiteral("F")) << "the input stays";
    recorder.clear();
    recorder.answerNextQuestion(true);
    window.save();
    EXPECT_EQ(recorder.texts(), (QStringList{question, QStringLiteral("保存成功！")}));
    // The former employee keeps the number as well, so two rows of baseinfo now share F. Code that
    // looks an employee up by BID alone has to reckon with this.
    EXPECT_EQ(count(QStringLiteral("select count(*) from baseinfo where BID='F'")), 2);
}

TEST_F(EditWindowTest, SavingUnchangedNumberChangesOnlyTheRow)
{
    TfrmEditInfo window(archive.dm());
    window.form()->setText(QStringLiteral("Address"), QStringLiteral("北京路1号"));
    // The record's own number is already in baseinfo, and the duplicate check must not take that
    // row for another employee.
    window.save();
    EXPECT_EQ(recorder.texts(), QStringList{QStringLiteral("保存成功！")});
    EXPECT_EQ(rowsOf(QStringLiteral("A")), 11);
    EXPECT_EQ(cell(QStringLiteral("select Address from baseinfo where id=?"), {idA}), QStringLiteral("北京路1号"));
}

TEST_F(EditWindowTest, NavigationStopsAtBothEndsWithItsMessages)
{
    TfrmEditInfo window(archive.dm());
    click(&window, "btnPrior");
    EXPECT_EQ(recorder.texts(), QStringList{QStringLiteral("已经到第一条记录了！")});
    EXPECT_EQ(list().currentRow(), 0);
    click(&window, "btnLast");
    // Row 2 is the last of the three current employees.
    EXPECT_EQ(list().currentRow(), 2);
    EXPECT_EQ(window.form()->text(QStringLiteral("Name")), QStringLiteral("丁"));
    EXPECT_EQ(window.loadedNumber(), QStringLiteral("D"));
    // The recorder keeps collecting, and the comparison below is with the full list of texts, so
    // the earlier message has to go first.
    recorder.clear();
    click(&window, "btnNext");
    EXPECT_EQ(recorder.texts(), QStringList{QStringLiteral("已经到最后一条记录了！")});
    EXPECT_EQ(recorder.last().caption, QStringLiteral("提示"));
    click(&window, "btnPrior");
    EXPECT_EQ(window.form()->text(QStringLiteral("Name")), QStringLiteral("丙"));
    click(&window, "btnFirst");
    EXPECT_EQ(window.form()->text(QStringLiteral("BID")), QStringLiteral("A"));
}

TEST_F(EditWindowTest, MovingWithChangesAsksAndSavesOrDiscards)
{
    TfrmEditInfo window(archive.dm());
    window.form()->setText(QStringLiteral("BID"), QStringLiteral("A2"));
    // Answering no drops the new number but still moves on: the form shows C afterwards, and A
    // keeps its number and its 11 rows.
    recorder.answerNextQuestion(false);
    click(&window, "btnNext");
    EXPECT_EQ(recorder.texts(), QStringList{QStringLiteral("当前档案已修改，是否保存修改？")});
    EXPECT_EQ(cell(QStringLiteral("select BID from baseinfo where id=?"), {idA}), QStringLiteral("A"));
    EXPECT_EQ(rowsOf(QStringLiteral("A")), 11);
    EXPECT_EQ(window.form()->text(QStringLiteral("BID")), QStringLiteral("C"));

    recorder.clear();
    window.form()->setText(QStringLiteral("BID"), QStringLiteral("C2"));
    recorder.answerNextQuestion(true);
    // Answering yes saves first and moves afterwards. The rows of C have to follow to C2 before
    // the form shows A.
    click(&window, "btnPrior");
    EXPECT_EQ(recorder.texts(), (QStringList{QStringLiteral("当前档案已修改，是否保存修改？"), QStringLiteral("保存成功！")}));
    EXPECT_EQ(rowsOf(QStringLiteral("C2")), 11);
    EXPECT_EQ(window.form()->text(QStringLiteral("BID")), QStringLiteral("A"));
    // A save from the window itself ends it with Accepted. A save made on the way to another
    // record must not do that.
    EXPECT_TRUE(window.isVisible() || window.result() != QDialog::Accepted) << "the window stays open";
}

TEST_F(EditWindowTest, StoredJpegPhotoIsKeptAndABitmapPhotoIsConverted)
{
    QByteArray jpeg;
    {
        // The buffer writes into the byte array through a pointer; the inner block ends the buffer
        // before the array is used.
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        sample(40, 50).save(&buffer, "JPEG");
    }
    QByteArray bmp;
    {
        QBuffer buffer(&bmp);
        buffer.open(QIODevice::WriteOnly);
        sample(20, 30).save(&buffer, "BMP");
    }
    db().exec(QStringLiteral("update baseinfo set photo=?, p_type='jpg' where BID='A'"), {jpeg});
    db().exec(QStringLiteral("update baseinfo set photo=?, p_type='bmp' where BID='C'"), {bmp});
    TfrmEditInfo window(archive.dm());
    EXPECT_EQ(window.form()->photo().picture.size(), QSize(40, 50));
    window.save();
    // The bytes must be identical, because encoding a JPEG again at every save would change it and
    // wear down its quality.
    EXPECT_EQ(db().scalar(QStringLiteral("select photo from baseinfo where BID='A'")).toByteArray(), jpeg);

    // A window loads the list's current row when it is built, so the row is moved to C before the
    // second window is created.
    list().setCurrentRow(1);
    TfrmEditInfo second(archive.dm());
    EXPECT_EQ(second.form()->photo().picture.size(), QSize(20, 30)) << "bitmap data under p_type bmp is shown";
    second.save();
    const QByteArray converted = db().scalar(QStringLiteral("select photo from baseinfo where BID='C'")).toByteArray();
    EXPECT_TRUE(converted.startsWith("\xFF\xD8"));
    EXPECT_EQ(QImage::fromData(converted, "JPEG").size(), QSize(20, 30));
    EXPECT_EQ(cell(QStringLiteral("select p_type from baseinfo where BID='C'")), QStringLiteral("jpg"));
    EXPECT_TRUE(picFiles().isEmpty());
}

TEST_F(EditWindowTest, CardPrintsCurrentCaptionsAndTheShownEmployee)
{
    db().exec(QStringLiteral("update zdsz set zd_name=?, sg=0 where zd=?"), {QStringLiteral("族别"), QStringLiteral("Nation")});
    // QFile::copy() does not create folders, so report has to exist in the archive, which also
    // serves as the executable's folder.
    QDir().mkpath(archive.file(QStringLiteral("report")));
    ASSERT_TRUE(QFile::copy(QStringLiteral(QH_DELIVER_DIR "/report/baseinfo.rmf"),
                            archive.file(QStringLiteral("report/baseinfo.rmf"))));
    TfrmEditInfo window(archive.dm());
    bool previewed = false;
    recorder.onNextDialog([&previewed](QDialog *d) {
        // The cast gives null for any other kind of dialog, so previewed becomes true only if the
        // preview itself opened. Closing it lets the click return.
        previewed = qobject_cast<TfrmPreview *>(d) != nullptr;
        d->reject();
    });
    click(&window, "btnPreviewCard");
    ASSERT_TRUE(previewed);
    const QStringList texts = window.cardEngine().pageTexts(0);
    // The template is copied unchanged, so 族别 on the page and the absence of 民族 show that the
    // caption from zdsz replaced the one for Nation when the card was built.
    EXPECT_TRUE(texts.contains(QStringLiteral("族别")));
    EXPECT_FALSE(texts.contains(QStringLiteral("民族")));
    EXPECT_TRUE(texts.contains(QStringLiteral("甲")));
    EXPECT_TRUE(texts.contains(QStringLiteral("青禾科技有限公司")));
}

TEST_F(EditWindowTest, CardWithoutTemplateWarnsAndDesignerNeedsPermission)
{
    TfrmEditInfo window(archive.dm());
    // No template has been copied into the archive yet, so the preview has to stop at the warning.
    click(&window, "btnPreviewCard");
    ASSERT_EQ(recorder.messages().size(), 1);
    EXPECT_EQ(recorder.last().text, QStringLiteral("找不到报表文件“baseinfo.rmf”，重新安装软件可能会解决问题。"));
    EXPECT_EQ(recorder.last().caption, QStringLiteral("报表文件丢失"));
    EXPECT_EQ(recorder.last().icon, MsgIcon::Warning);

    QDir().mkpath(archive.file(QStringLiteral("report")));
    ASSERT_TRUE(QFile::copy(QStringLiteral(QH_DELIVER_DIR "/report/baseinfo.rmf"),
                            archive.file(QStringLiteral("report/baseinfo.rmf"))));
    // The template is in place by now, so a missing file cannot be what stops the designer; the
    // permission alone decides.
    db().exec(QStringLiteral("update operator set modify_edit_report=0"));
    recorder.clear();
    click(&window, "btnDesignCard");
    EXPECT_EQ(recorder.texts(), QStringList{QStringLiteral("对不起，您没有这个权限！")});
    // The refusal has to come before the designer opens, not over it.
    EXPECT_TRUE(recorder.dialogsShown().isEmpty());
}

} // namespace

TEST_F(EditWindowTest, LongValuesShowTheirBeginning)
{
    db().exec(QStringLiteral("update baseinfo set Address=?, Hukou=? where id=?"),
              {QStringLiteral("吉林省吉林市吉林经济开发区深圳街九号院三栋二单元四〇一室"), QStringLiteral("吉林省吉林市吉林经济开发区"), idA});
    TfrmEditInfo window(archive.dm());
    // A line edit scrolls to its cursor, and setting a text leaves the cursor at the end, so a
    // long address would show its tail. Position 0 brings the beginning into view.
    for (const char *name : {"Address", "Hukou"}) {
        auto *edit = qobject_cast<QLineEdit *>(window.form()->field(QLatin1String(name)));
        ASSERT_NE(edit, nullptr) << name;
        EXPECT_EQ(edit->cursorPosition(), 0) << name << ": the beginning shows, not the end";
        EXPECT_EQ(edit->toolTip(), edit->text()) << name << ": the whole value on hover";
    }
    auto *name = qobject_cast<QLineEdit *>(window.form()->field(QStringLiteral("Name")));
    EXPECT_TRUE(name->toolTip().isEmpty()) << "a value that fits needs no tip";
}

TEST_F(EditWindowTest, EnterInTheMedicalAccountGoesOnInOrderWhenEditing)
{
    TfrmEditInfo window(archive.dm());
    activate(&window);
    // When registering, Enter in this same field jumps to fld_Zhufang; here the plain field order
    // applies.
    QWidget *medical = window.form()->field(QStringLiteral("Yiliao"));
    medical->setFocus();
    pressEnter(medical);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("fld_Hkgk"))
        << "the jump to 住房公积金帐号 belongs to registration";
}

// A save writes what the operator changed, onto the row the operator saw:
// a value another program (or a code rename) wrote meanwhile stays, and a
// field both changed is refused, naming it, with the operator's input kept.
TEST_F(EditWindowTest, ASaveWritesOnlyTheChangedFieldsAndRefusesAFieldChangedMeanwhile)
{
    db().exec(QStringLiteral("update baseinfo set Nation='汉族', Mobile='13800000000' where id=?"), {idA});
    // SetUp() opened the list before this update, so it is loaded again, and the current row is
    // set anew for the windows below.
    openList();
    list().setCurrentRow(0);
    ASSERT_EQ(list().text(0, QStringLiteral("Nation")), QStringLiteral("汉族"));

    // A code rename goes through the write path: the main list follows it.
    const CodeTableKind *nations = findCodeTableKind(QStringLiteral("nationset"));
    ASSERT_NE(nations, nullptr);
    // The code is looked up by its text once and then addressed by id, because the rename changes
    // the text that found it.
    const qint64 han = db().scalar(QStringLiteral("select id from nation_set where nation='汉族'")).toLongLong();
    ASSERT_TRUE(renameCodeValue(db(), *nations, han, QStringLiteral("汉")));
    EXPECT_EQ(list().text(0, QStringLiteral("Nation")), QStringLiteral("汉")) << "the list shows the renamed value";
    db().exec(QStringLiteral("update nation_set set nation='汉族' where id=?"), {han}); // the code as it was, for the form's list

    // Another program writes the same employee while the window is open.
    TfrmEditInfo window(archive.dm());
    // A separate Database on the same file plays the other program. Its writes do not pass through
    // archive.db(), and they have to come after the window was built, so that the window holds the
    // older values.
    auto other = Database::open(archive.file(QStringLiteral("persondata.mdb")), TempArchive::key());
    other->exec(QStringLiteral("update baseinfo set Nation='满族', Interest='围棋' where id=?"), {idA});
    // The count serves as the highest id so far, which fits while the ids run from 1 without gaps.
    // Entries written before the save, such as those of the rename, then stay out of the check
    // below.
    const int entriesBefore = count(QStringLiteral("select count(*) from changelog"));
    window.form()->setText(QStringLiteral("Address"), QStringLiteral("北京路2号"));
    window.save();
    EXPECT_EQ(recorder.texts(), QStringList{QStringLiteral("保存成功！")});
    EXPECT_EQ(cell(QStringLiteral("select Address from baseinfo where id=?"), {idA}), QStringLiteral("北京路2号"));
    EXPECT_EQ(cell(QStringLiteral("select Nation from baseinfo where id=?"), {idA}), QStringLiteral("满族"))
        << "the other program's value is not turned back";
    EXPECT_EQ(count(QStringLiteral("select count(*) from changelog where id>? and field='民族'"), {entriesBefore}), 0)
        << "and the history does not say the operator changed it";

    // Both changed the mobile number: refused, naming it; the operator's input stays.
    recorder.clear();
    // The second window is built from the current row before the other program writes. In the
    // opposite order it could load the new number, and there would be no conflict to detect.
    list().setCurrentRow(0);
    TfrmEditInfo second(archive.dm());
    other->exec(QStringLiteral("update baseinfo set Mobile='13911111111' where id=?"), {idA});
    second.form()->setText(QStringLiteral("Mobile"), QStringLiteral("13722222222"));
    second.save();
    ASSERT_EQ(recorder.messages().size(), 1);
    EXPECT_EQ(recorder.last().caption, QStringLiteral("档案已被改动"));
    EXPECT_TRUE(recorder.last().text.startsWith(QStringLiteral("这份档案的“手机号码”在打开之后已被其他操作员或程序改动。")))
        << recorder.last().text.toStdString();
    EXPECT_NE(second.result(), QDialog::Accepted);
    EXPECT_EQ(second.form()->text(QStringLiteral("Mobile")), QStringLiteral("13722222222"));
    // The refusal must leave the row alone: the other program's number stays in the database while
    // the operator's own is still in the form.
    EXPECT_EQ(cell(QStringLiteral("select Mobile from baseinfo where id=?"), {idA}), QStringLiteral("13911111111"));
}
