/*
 * Tests the windows for the unit's details, the custom item names and the other parameters,
 * together with the functions that store their values. A typical test writes the starting settings
 * to the archive, builds the window so that it loads them, works its controls, and reads the
 * database back. Handlers for dialogs and answers for file choosers are queued in the recorder
 * before the action that opens them. Where the recorder is used, it is made before the window. One
 * test goes through the main window to see a renamed item reach the navigation tree.
 */
#include "support/TempArchive.h"
#include "support/UiDriver.h"

#include "admin/OperatorRules.h"
#include "admin/PasswordHash.h"
#include "admin/Session.h"
#include "admin/TfrmUnitSettings.h"
#include "admin/UnitSettings.h"
#include "app/NavigationTree.h"
#include "app/TfrmMain.h"
#include "data/BaseSettings.h"
#include "data/Database.h"
#include "ui/DataGrid.h"
#include "support/TestRecorder.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace qh;
using namespace qh::test;
using qh::ui::TestRecorder;

namespace {

// The archive is new for each test, but the recorder is not part of the fixture: a test that
// expects messages or dialogs makes its own. The global session is set before and cleared after
// each test, as it outlives the fixture.
class UnitSettingsTest : public ::testing::Test {
protected:
    void SetUp() override { session() = Session{administratorName(), true, false}; }
    void TearDown() override { session() = Session{}; }

    QVariant scalar(const QString &sql, const QVariantList &params = {})
    {
        return archive.db().scalar(sql, params);
    }
    // The item's row made current in the custom names window's list.
    static void select(TfrmZdyxm &window, const QString &key)
    {
        ListModel *list = window.grid()->list();
        for (int r = 0; r < list->rowCount(); ++r) {
            if (list->text(r, QStringLiteral("zd")) == key)
                list->setCurrentRow(r);
        }
        // Catches a key that no row has. Only this helper is left on failure, not the test that
        // called it.
        ASSERT_EQ(list->fieldText(QStringLiteral("zd")), key);
    }
    // Edits the current item through 修改(&E) and its window.
    static void rename(TfrmZdyxm &window, TestRecorder &recorder, const QString &name)
    {
        // The handler must be registered first, because the edit window opens and is answered
        // while trigger() below is still running.
        recorder.onNextDialog([name](QDialog *edit) {
            setText(edit, "NameEdt", name);
            click(edit, "btnOk");
        });
        window.findChild<QAction *>(QStringLiteral("EditBtn"))->trigger();
    }

    TempArchive archive;
};

} // namespace

// A unit name that is already stored locks its box, while the other boxes can still be saved. The
// apostrophe and the line break check that such texts come back from the database unchanged.
TEST_F(UnitSettingsTest, UnitInfoSavesItsBoxesAndKeepsTheStoredNameReadOnly)
{
    TestRecorder recorder;
    writeBaseSettings(archive.db(), {{QStringLiteral("Title"), QStringLiteral("青禾测试单位")}});
    TfrmDwxx window(archive.dm());
    EXPECT_FALSE(child<QLineEdit>(&window, "TitleEdt")->isEnabled());
    setText(&window, "frEdt", QStringLiteral("李'四"));
    setText(&window, "dhEdt", QStringLiteral("010-12345678"));
    child<QPlainTextEdit>(&window, "jjMemo")->setPlainText(QStringLiteral("第一行\n第二行"));
    click(&window, "btnOk");
    EXPECT_EQ(recorder.texts(), QStringList{QStringLiteral("保存成功！")});
    EXPECT_EQ(window.result(), QDialog::Accepted);
    const BaseSettings stored = readBaseSettings(archive.db());
    // The locked name must survive a save that writes the other boxes.
    EXPECT_EQ(stored.title, QStringLiteral("青禾测试单位"));
    EXPECT_EQ(stored.fr, QStringLiteral("李'四"));
    EXPECT_EQ(stored.dh, QStringLiteral("010-12345678"));
    EXPECT_EQ(stored.jj, QStringLiteral("第一行\n第二行"));
}

TEST_F(UnitSettingsTest, AnEmptyStoredNameCanBeEnteredAndIsRequired)
{
    TestRecorder recorder;
    writeBaseSettings(archive.db(), {{QStringLiteral("Title"), QString()}});
    TfrmDwxx window(archive.dm());
    // Needed for the hasFocus() check below, as only a widget in the active window has the focus.
    activate(&window);
    auto *title = child<QLineEdit>(&window, "TitleEdt");
    ASSERT_TRUE(title->isEnabled());
    // Three blanks count as no name: the save is refused, the focus goes to the box and nothing is
    // stored. The window stays usable, so the same one then takes a proper name, which is stored
    // without its outer blanks.
    setText(&window, "TitleEdt", QStringLiteral("   "));
    click(&window, "btnOk");
    EXPECT_EQ(recorder.texts(), QStringList{QStringLiteral("请填写单位名称！")});
    EXPECT_EQ(recorder.last().caption, QStringLiteral("提示"));
    EXPECT_TRUE(title->hasFocus());
    EXPECT_TRUE(readBaseSettings(archive.db()).title.isEmpty());
    setText(&window, "TitleEdt", QStringLiteral(" 青禾机械厂 "));
    click(&window, "btnOk");
    EXPECT_EQ(recorder.last().text, QStringLiteral("保存成功！"));
    EXPECT_EQ(readBaseSettings(archive.db()).title, QStringLiteral("青禾机械厂"));
}

// The flag sg is set after a rename only if it was set before and the trimmed new name equals the
// default caption, here 部门. So 科室 clears it, and typing 部门 later does not set it again. Restoring
// the defaults in the custom names window does.
TEST_F(UnitSettingsTest, RenamingKeepsSgOnlyWhenTheDefaultCaptionIsTypedAgain)
{
    const struct {
        bool sgBefore;
        const char *name;
        bool sgAfter;
    } cases[] = {
        {true, "科室", false},
        {true, "部门", true},   // the default again: sg stays set
        {false, "部门", false}, // the default again: sg stays cleared
        {false, "科室", false},
        {true, " 部门 ", true}, // trimmed before the comparison
    };
    for (const auto &c : cases) {
        // Each case starts again from the name x, so no result depends on the case before and
        // typing 部门 is a real change of name.
        archive.db().exec(QStringLiteral("update zdsz set zd_name='x', sg=? where zd='Department'"), {c.sgBefore ? 1 : 0});
        renameItem(archive.db(), QStringLiteral("Department"), QStringLiteral("x"), QString::fromUtf8(c.name));
        EXPECT_EQ(scalar(QStringLiteral("select sg from zdsz where zd='Department'")).toInt(), c.sgAfter ? 1 : 0)
            << c.name << " sg before " << c.sgBefore;
        // The name is stored trimmed too: " 部门 " ends up as 部门.
        EXPECT_EQ(scalar(QStringLiteral("select zd_name from zdsz where zd='Department'")).toString(),
                  QString::fromUtf8(c.name).trimmed());
    }
}

TEST_F(UnitSettingsTest, TheCustomNamesWindowRenamesRefusesAndRestoresWithItsMessages)
{
    TestRecorder recorder;
    TfrmZdyxm window(archive.dm());
    select(window, QStringLiteral("reguser"));
    window.findChild<QAction *>(QStringLiteral("EditBtn"))->trigger();
    EXPECT_EQ(recorder.last().text, QStringLiteral("此项目不可以修改！"));
    // The refusal comes before the edit window is opened, not after it.
    EXPECT_EQ(recorder.dialogsShown().size(), 0);

    select(window, QStringLiteral("Department"));
    // One handler covers both attempts, because a blank name leaves the edit window open. The
    // first click gives the request for a name, the second saves and closes.
    recorder.onNextDialog([](QDialog *edit) {
        EXPECT_EQ(child<QLabel>(edit, "OldNameLbl")->text(), QStringLiteral("部门"));
        EXPECT_EQ(child<QLineEdit>(edit, "NameEdt")->text(), QStringLiteral("部门"));
        setText(edit, "NameEdt", QStringLiteral("  "));
        click(edit, "btnOk");
        setText(edit, "NameEdt", QStringLiteral("科室'组"));
        click(edit, "btnOk");
    });
    window.findChild<QAction *>(QStringLiteral("EditBtn"))->trigger();
    // mid(1) leaves out the refusal for reguser, which was recorded first.
    EXPECT_EQ(recorder.texts().mid(1),
              (QStringList{QStringLiteral("请输入新修改的项目名称！"), QStringLiteral("项目名称修改成功！")}));
    EXPECT_EQ(window.grid()->list()->fieldText(QStringLiteral("zd_name")), QStringLiteral("科室'组"))
        << "the list shows the new name on the same row";
    // A rename has to reach two tables: zdsz, which holds the item, and fieldshow, which holds the
    // caption of the baseinfo field with the same key. Without the second the two would show
    // different names.
    EXPECT_EQ(scalar(QStringLiteral("select f_name from fieldshow where field_name='Department' and table_name='baseinfo'"))
                  .toString(),
              QStringLiteral("科室'组"));
    EXPECT_EQ(scalar(QStringLiteral("select sg from zdsz where zd='Department'")).toInt(), 0);

    // A second renamed item, so that the restore has more than one row to put back.
    select(window, QStringLiteral("Nation"));
    rename(window, recorder, QStringLiteral("族别"));
    recorder.clear();
    window.findChild<QAction *>(QStringLiteral("RestoreBtn"))->trigger();
    EXPECT_EQ(recorder.texts(), QStringList{QStringLiteral("所有的项目名称已恢复为默认值！")});
    // Counts the rows that are not back at their default, by flag or by name. None may be left,
    // not only among the two renamed here.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from zdsz where sg<>1 or zd_name<>old_name")).toInt(), 0);
    // The same for the captions: each baseinfo field that has an item in zdsz must again carry
    // that item's old_name.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from fieldshow f join zdsz z on z.zd=f.field_name "
                                    "where f.table_name='baseinfo' and f.f_name<>z.old_name"))
                  .toInt(),
              0);
    // The open window must show the restored names as well, without being built again.
    EXPECT_EQ(window.grid()->list()->text(0, QStringLiteral("zd_name")), QStringLiteral("曾用名"));
}

TEST_F(UnitSettingsTest, AnEmptyListHasNothingToEditOrRestore)
{
    TestRecorder recorder;
    // The rows are deleted before the window is built, so it opens with an empty list. Each action
    // then gives its own message, and no edit window is expected.
    archive.db().exec(QStringLiteral("delete from zdsz"));
    TfrmZdyxm window(archive.dm());
    window.findChild<QAction *>(QStringLiteral("EditBtn"))->trigger();
    window.findChild<QAction *>(QStringLiteral("RestoreBtn"))->trigger();
    EXPECT_EQ(recorder.texts(), (QStringList{QStringLiteral("表格内没有要修改的项目数据！"),
                                             QStringLiteral("表格内没有可恢复默认值的项目数据！")}));
}

TEST_F(UnitSettingsTest, ClosingTheCustomNamesWindowRebuildsTheNavigationTree)
{
    TestRecorder recorder;
    TfrmMain main(archive.dm());
    // The spy has to exist before the login can happen, or it would miss the signal.
    QSignalSpy loggedIn(&main, &TfrmMain::loggedIn);
    recorder.onNextDialog([](QDialog *login) {
        setText(login, "PasswordEdt", QStringLiteral("888"));
        click(login, "OkBtn");
    });
    main.show();
    // wait() runs the event loop, in which the login dialog appears and the queued handler fills
    // it in. It gives up after 3000 ms, and the rest of the test needs a logged-in main window.
    ASSERT_TRUE(loggedIn.wait(3000));
    // Searches the tree anew at each call and keeps no item pointers, since a rebuild may replace
    // the items.
    auto treeHas = [&main](const QString &caption) {
        return !main.tree()->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive).isEmpty();
    };
    ASSERT_TRUE(treeHas(QStringLiteral("部门")));
    // This handler runs while the custom names window is open. Inside it rename() queues another
    // handler for the edit window, so the two dialogs are nested.
    recorder.onNextDialog([&](QDialog *dialog) {
        auto *window = qobject_cast<TfrmZdyxm *>(dialog);
        // Within a lambda this leaves only the lambda, so a wrong dialog would not be worked on
        // further.
        ASSERT_NE(window, nullptr);
        select(*window, QStringLiteral("Department"));
        rename(*window, recorder, QStringLiteral("科室"));
        EXPECT_TRUE(treeHas(QStringLiteral("部门"))) << "the tree changes when the window closes";
        window->findChild<QAction *>(QStringLiteral("CloseBtn"))->trigger();
    });
    // Returns once the handler has closed the window, so the tree can be checked directly
    // afterwards.
    main.runCommand(QStringLiteral("itemnames"));
    EXPECT_TRUE(treeHas(QStringLiteral("科室")));
    EXPECT_FALSE(treeHas(QStringLiteral("部门")));
}

TEST_F(UnitSettingsTest, OtherParametersCheckInOrderAndFocusTheBoxNamed)
{
    TestRecorder recorder;
    TfrmQtcs window(archive.dm());
    activate(&window);
    EXPECT_EQ(child<QTabWidget>(&window, "PageControl1")->currentIndex(), 0) << "the picture tab is in front";
    // A widget on a hidden tab cannot take the focus, so the tab with the number boxes must be in
    // front before the cases run.
    child<QTabWidget>(&window, "PageControl1")->setCurrentIndex(1);
    // Each of the first four rows puts right the box the row before was refused for, which fixes
    // the order of the checks: contract, certificate, leave, digits. The boxes themselves accept
    // 0, 9 and 12, so the limits are applied on saving. 8 is the highest number of digits that
    // passes.
    const struct {
        int contract, certificate, leave, digits;
        const char *message;
        const char *focused;
    } cases[] = {
        {0, 0, 0, 0, "合同到期提醒天数不能为零！", "HetongEdt"},
        {30, 0, 0, 0, "证件复审到期提醒天数不能为零！", "ZhenEdt"},
        {30, 15, 0, 0, "销假到期提醒天数不能为零！", "JiaEdt"},
        {30, 15, 3, 0, "编号位数不能为零！", "DigitsEdt"},
        {30, 15, 3, 9, "编号位数最多只能为8位！", "DigitsEdt"},
        {30, 15, 3, 12, "编号位数最多只能为8位！", "DigitsEdt"},
        {30, 15, 3, 8, "各参数保存成功！", nullptr},
    };
    for (const auto &c : cases) {
        child<QSpinBox>(&window, "HetongEdt")->setValue(c.contract);
        child<QSpinBox>(&window, "ZhenEdt")->setValue(c.certificate);
        child<QSpinBox>(&window, "JiaEdt")->setValue(c.leave);
        child<QSpinBox>(&window, "DigitsEdt")->setValue(c.digits);
        click(&window, "btnSave");
        EXPECT_EQ(recorder.last().text, QString::fromUtf8(c.message));
        // The last row is saved, so it names no box to check.
        if (c.focused) {
            EXPECT_TRUE(child<QSpinBox>(&window, c.focused)->hasFocus()) << c.message;
        }
    }
    EXPECT_EQ(window.result(), 0) << "the window stays open";
    const BaseSettings stored = readBaseSettings(archive.db());
    // The values of the last row, the only one that was accepted.
    EXPECT_EQ(stored.idLength, 8);
    EXPECT_EQ(stored.alerHetong, 30);
    EXPECT_EQ(stored.alerZhen, 15);
    EXPECT_EQ(stored.alerJia, 3);
}

TEST_F(UnitSettingsTest, OtherParametersStoreTheirSwitchesAndTheChosenFolderWithASlash)
{
    TestRecorder recorder;
    // Both switches start cleared, so finding them set at the end proves that the save wrote them.
    writeBaseSettings(archive.db(), {{QStringLiteral("BackPath"), QStringLiteral("/srv/old/")},
                                     {QStringLiteral("IsExit"), 0}, {QStringLiteral("isadd"), 0}});
    {
        TfrmQtcs window(archive.dm());
        EXPECT_EQ(child<QLineEdit>(&window, "BackPathEdt")->text(), QStringLiteral("/srv/old/"));
        child<QCheckBox>(&window, "chkExit")->setChecked(true);
        child<QCheckBox>(&window, "chkAdd")->setChecked(true);
        child<QCheckBox>(&window, "chkJia")->setChecked(false);
        // The chooser's answer has no slash at its end. The window adds it, so /copies is shown
        // and stored as /copies/.
        recorder.answerNextFile(archive.dir() + QStringLiteral("/copies"));
        click(&window, "btnChooseFolder");
        EXPECT_EQ(child<QLineEdit>(&window, "BackPathEdt")->text(), archive.dir() + QStringLiteral("/copies/"));
        click(&window, "btnSave");
        EXPECT_EQ(recorder.last().text, QStringLiteral("各参数保存成功！"));
    }
    BaseSettings stored = readBaseSettings(archive.db());
    EXPECT_TRUE(stored.isExit);
    EXPECT_TRUE(stored.isAdd);
    EXPECT_FALSE(stored.isJia);
    EXPECT_EQ(stored.backPath, archive.dir() + QStringLiteral("/copies/"));

    // An empty path keeps the stored folder.
    const ShownSettings shown = readShownSettings(archive.db());
    BaseSettings parameters = shown.shown;
    parameters.backPath = QStringLiteral("  ");
    // The second argument is the state as it was read, the third a copy of it in which only the
    // path differs. Two blanks count as an empty path, so the folder saved above must remain.
    saveOtherParameters(archive.db(), shown, parameters);
    EXPECT_EQ(readBaseSettings(archive.db()).backPath, archive.dir() + QStringLiteral("/copies/"));
}

TEST_F(UnitSettingsTest, NumberBoxesTakeWholeNumbersOnly)
{
    TfrmQtcs window(archive.dm());
    auto *digits = child<QSpinBox>(&window, "DigitsEdt");
    // QSpinBox keeps lineEdit() protected, so the inner box is looked up as a child.
    auto *edit = digits->findChild<QLineEdit *>();
    // Keys that are not digits are dropped one by one and the rest is kept: 1.5 becomes 15, 4e2
    // becomes 42 and -3 becomes 3.
    const struct {
        const char *typed;
        const char *shown;
    } cases[] = {{"8", "8"}, {"12", "12"}, {"-3", "3"}, {"abc", ""}, {"1.5", "15"}, {"4e2", "42"}};
    for (const auto &c : cases) {
        // Empties the box, so that each case starts from nothing and not from the digits of the
        // last one.
        edit->selectAll();
        edit->del();
        typeKeys(edit, QString::fromUtf8(c.typed));
        EXPECT_EQ(edit->text(), QString::fromUtf8(c.shown)) << c.typed;
    }
    digits->setValue(1200);
    EXPECT_EQ(edit->text(), QStringLiteral("1,200")) << "thousands separators";
}

TEST_F(UnitSettingsTest, ThePictureTabShowsTheDefaultPictureForABlankPathAndSavesAChosenOne)
{
    TestRecorder recorder;
    QImage red(64, 48, QImage::Format_RGB32);
    red.fill(Qt::red);
    // The picture used for a blank path is background.jpg in the archive's folder. It has to be
    // there before the window is built and looks for it.
    ASSERT_TRUE(red.save(archive.file(QStringLiteral("background.jpg")), "JPEG"));
    writeBaseSettings(archive.db(), {{QStringLiteral("PicPath"), QStringLiteral("  ")}});
    TfrmQtcs window(archive.dm());
    EXPECT_EQ(QDir::fromNativeSeparators(child<QLineEdit>(&window, "PicPathEdt")->text()),
              archive.file(QStringLiteral("background.jpg")));
    auto *preview = child<PicturePreview>(&window, "PreviewImg");
    EXPECT_FALSE(preview->picture().isNull());

    // Its size differs from the 64 by 48 of the red picture, so the size alone tells which one the
    // preview shows.
    QImage blue(40, 30, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    const QString chosen = archive.file(QStringLiteral("大楼.jpeg"));
    ASSERT_TRUE(blue.save(chosen, "JPEG"));
    recorder.answerNextFile(chosen);
    click(&window, "btnChoosePic");
    EXPECT_EQ(preview->picture().size(), QSize(40, 30));
    // The handler also has to close the large picture, or the signal below would not return.
    recorder.onNextDialog([](QDialog *large) {
        EXPECT_EQ(large->windowTitle(), QStringLiteral("大图"));
        large->accept();
    });
    emit preview->doubleClicked();
    click(&window, "btnSavePic");
    EXPECT_EQ(recorder.last().text, QStringLiteral("背景图片设置成功！"));
    EXPECT_EQ(recorder.last().caption, QStringLiteral("成功"));
    EXPECT_EQ(readBaseSettings(archive.db()).picPath, chosen);
}

// The stored path names a file that does not exist. The box is then empty, a double click brings a
// message in place of the large picture, and saving leaves the stored path as it was.
TEST_F(UnitSettingsTest, WithoutAPictureThePreviewSaysSoAndSavingDoesNothing)
{
    TestRecorder recorder;
    writeBaseSettings(archive.db(), {{QStringLiteral("PicPath"), QStringLiteral("/nowhere/gone.jpg")}});
    TfrmQtcs window(archive.dm());
    EXPECT_TRUE(child<QLineEdit>(&window, "PicPathEdt")->text().isEmpty());
    emit child<PicturePreview>(&window, "PreviewImg")->doubleClicked();
    EXPECT_EQ(recorder.texts(), QStringList{QStringLiteral("暂时还没有选好图片文件！")});
    EXPECT_EQ(recorder.last().caption, QStringLiteral("提醒"));
    click(&window, "btnSavePic");
    // Still just the message from the double click: saving without a picture adds none, neither
    // success nor refusal.
    EXPECT_EQ(recorder.texts().size(), 1);
    EXPECT_EQ(readBaseSettings(archive.db()).picPath, QStringLiteral("/nowhere/gone.jpg"));
}
