/*
 * Drives the preview and designer windows as a user would, by triggering their actions, filling
 * their fields and sending mouse events, and then checks the engine, the template and the files
 * written. The fixture prepares 60 contracts and an engine loaded from a private copy of the
 * contract list template. Preview tests read the pages that engine prepares, while the designer
 * changes the engine's own template and writes it to the copy. Answers to file dialogs and
 * questions are queued in the recorder before the action that asks for them.
 */
#include "support/TempArchive.h"
#include "support/UiDriver.h"

#include "report/ReportEngine.h"
#include "report/TfrmDesigner.h"
#include "report/TfrmPreview.h"
#include "ui/Dialogs.h"
#include "ui/Msg.h"
#include "support/TestRecorder.h"

#include <QAction>
#include <QComboBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>

using namespace qh;
using namespace qh::test;
using qh::ui::TestRecorder;

namespace {

// The archive is declared first and so destroyed last, after the engine that is bound to its list.
class ReportWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int i = 1; i <= 60; ++i) {
            const QString bid = QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0'));
            archive.addPerson(bid, QStringLiteral("职工%1").arg(i));
            archive.db().exec(QStringLiteral("insert into ldht (ID, BID, StartDate, EndDate) values (?,?,?,?)"),
                              {i, bid, QStringLiteral("2021-01-01"), QStringLiteral("2024-12-31")});
        }
        list().open(archive.db(), QStringLiteral("select ldht.*, baseinfo.Name, baseinfo.EmployDate from ldht "
                                                 "inner join baseinfo on ldht.BID=baseinfo.BID order by ldht.ID"));
        templateFile = archive.file(QStringLiteral("ldht.rmf"));
        QFile::copy(QStringLiteral(QH_APP_DIR "/report/ldht.rmf"), templateFile);
        // QFile::copy() takes over the permissions of the source, so a copy of a read-only
        // template could not be saved by the designer without this.
        QFile(templateFile).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        // A fatal failure in SetUp() keeps the test body from running, so the tests can rely on a
        // loaded engine.
        ASSERT_TRUE(engine.load(templateFile));
        engine.bindList(&list());
    }

    ListModel &list() { return archive.dm().UniQuery8(); }
    // Nothing happens when no such action is found; the caller notices only because the expected
    // effect is missing. QAction::trigger() also does nothing on a disabled action.
    static void trigger(QWidget *w, const char *name)
    {
        if (auto *a = child<QAction>(w, name))
            a->trigger();
    }

    TempArchive archive;
    TestRecorder recorder;
    ReportEngine engine;
    QString templateFile;
};

} // namespace

TEST_F(ReportWindowTest, PreviewNavigatesZoomsFindsAndSavesPdf)
{
    engine.prepare();
    const int pages = engine.pageCount();
    ASSERT_GT(pages, 2);
    TfrmPreview preview(engine);
    // The label counts pages from 1, while currentPage() counts from 0.
    EXPECT_EQ(child<QLabel>(&preview, "PageLbl")->text(), QStringLiteral("第 1 / %1 页").arg(pages));
    trigger(&preview, "NextBtn");
    EXPECT_EQ(preview.currentPage(), 1);
    trigger(&preview, "LastBtn");
    EXPECT_EQ(preview.currentPage(), pages - 1);
    trigger(&preview, "NextBtn");
    EXPECT_EQ(preview.currentPage(), pages - 1) << "stays on the last page";
    trigger(&preview, "FirstBtn");
    EXPECT_EQ(preview.currentPage(), 0);

    auto *zoom = child<QComboBox>(&preview, "ZoomCmb");
    zoom->setCurrentIndex(zoom->findText(QStringLiteral("100%")));
    const QSize normal = preview.pagePixmap().size();
    zoom->setCurrentIndex(zoom->findText(QStringLiteral("200%")));
    // Two pixels of tolerance allow for rounding the page size at either zoom.
    EXPECT_NEAR(preview.pagePixmap().width(), normal.width() * 2, 2);

    // The rows are ordered by ID, so 职工60 is on the last page. The preview stands on page 0 at
    // this point, which makes the jump visible.
    EXPECT_TRUE(preview.findText(QStringLiteral("职工60")));
    EXPECT_EQ(preview.currentPage(), pages - 1);
    setText(&preview, "FindEdt", QStringLiteral("没有的人"));
    trigger(&preview, "FindBtn");
    EXPECT_EQ(recorder.last().text, QStringLiteral("没有找到“没有的人”。"));

    // The chosen name has no extension; the file is expected as 合同.pdf, so saving has to add it.
    recorder.answerNextFile(archive.file(QStringLiteral("合同")));
    trigger(&preview, "PdfBtn");
    EXPECT_GT(QFile(archive.file(QStringLiteral("合同.pdf"))).size(), 1000);
    ASSERT_FALSE(recorder.startPlaces().isEmpty());
    EXPECT_EQ(QFileInfo(recorder.startPlaces().last()).fileName(), QStringLiteral("劳动合同一览表.pdf"))
        << "the save dialog suggests the printout's title";
}

TEST_F(ReportWindowTest, ALandscapeListFitsTheWindowsWidthAtTheZoomItOpensWith)
{
    engine.prepare();
    ASSERT_GT(engine.pageSizeMm().width(), engine.pageSizeMm().height()) << "the contract list prints landscape";
    TfrmPreview preview(engine);
    EXPECT_EQ(child<QComboBox>(&preview, "ZoomCmb")->currentText(), QStringLiteral("页宽"));
    auto *scroll = preview.findChild<QScrollArea *>();
    for (const int width : {640, 900}) {
        preview.resize(width, 500);
        preview.show();
        // Lets the resize and the layout it causes take effect before the sizes are read.
        QApplication::processEvents();
        EXPECT_LT(preview.zoom(), 1.0) << width;
        EXPECT_LE(preview.pagePixmap().width(), scroll->viewport()->width()) << width;
        EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible()) << width;
    }
    // Never larger than printed when the window has room to spare.
    preview.resize(3000, 900);
    QApplication::processEvents();
    EXPECT_DOUBLE_EQ(preview.zoom(), 1.0);
}

TEST_F(ReportWindowTest, PreviewOpensThroughTheModalRunner)
{
    // The handler must be set first, because the preview runs modally and showReportPreview()
    // returns only once the dialog is closed, here by reject().
    recorder.onNextDialog([](QDialog *d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("打印预览"));
        EXPECT_TRUE(d->property(kResizableWindow).toBool());
        // Large from the start: at least four fifths of the screen's room.
        const QSize room = QGuiApplication::primaryScreen()->availableGeometry().size();
        // Slightly less than four fifths leaves room for rounding: with 1920 pixels available the
        // limit is 1516, where four fifths would be 1536.
        EXPECT_GE(d->width(), int(room.width() * 0.79));
        EXPECT_GE(d->height(), int(room.height() * 0.79));
        d->reject();
    });
    showReportPreview(engine, nullptr);
    EXPECT_EQ(recorder.dialogsShown().size(), 1);
    // This test never calls prepare() itself, so the pages must have been made while opening the
    // preview.
    EXPECT_GT(engine.pageCount(), 0);
}

TEST_F(ReportWindowTest, DesignerMovesAFieldChangesACaptionAndSaves)
{
    TfrmDesigner designer(engine, list().columns());
    activate(&designer);
    DesignerCanvas *canvas = designer.canvas();
    // A reference to the template being edited, so the checks below see the designer's changes at
    // once. Objects are found again by index each time, since adding one may move the others in
    // memory.
    ReportTemplate &report = engine.reportTemplate();

    // The column header band and its 签订劳动合同时间 caption.
    int band = -1, object = -1;
    for (int b = 0; b < report.bands.size(); ++b) {
        for (int o = 0; o < report.bands[b].objects.size(); ++o) {
            if (report.bands[b].objects[o].text == QStringLiteral("签订劳动合同时间")) {
                band = b;
                object = o;
            }
        }
    }
    // The band and object indexes are set together, so testing one covers both.
    ASSERT_GE(object, 0);
    const QRectF before = report.bands[band].objects[object].rect;

    // Drag it 7 mm to the right with the mouse.
    const QRectF shown = canvas->objectRect(band, object);
    const QPoint from = shown.center().toPoint();
    // The drag is cut to whole pixels, so the distance may fall a little short of 7 mm; the check
    // below allows half a millimetre.
    const QPoint to = from + QPoint(int(7 * DesignerCanvas::kPixelsPerMm), 0);
    QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, from);
    // For a move, Qt expects no button as the cause of the event but the left one as still held,
    // which is what marks it as a drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(to), canvas->mapToGlobal(QPointF(to)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(canvas, &move);
    QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, to);
    EXPECT_EQ(canvas->selectedObject(), object);
    EXPECT_NEAR(report.bands[band].objects[object].rect.x(), before.x() + 7, 0.5);
    // An unchanged width shows that the object was moved and not resized.
    EXPECT_EQ(report.bands[band].objects[object].rect.width(), before.width());

    // New caption through the property panel.
    child<QPlainTextEdit>(&designer, "TextEdt")->setPlainText(QStringLiteral("合同签订日期"));
    EXPECT_EQ(report.bands[band].objects[object].text, QStringLiteral("合同签订日期"));
    // QFont::family() gives the family asked for, not the substitute found on this machine.
    EXPECT_EQ(report.bands[band].objects[object].font.family(), QStringLiteral("宋体")) << "the font request is kept";

    // A field from the bound list, added to the master data band.
    int master = -1;
    for (int b = 0; b < report.bands.size(); ++b) {
        if (report.bands[b].kind == BandKind::MasterData)
            master = b;
    }
    // An object index of -1 selects the band itself, so the new field goes into it.
    canvas->select(master, -1);
    child<QComboBox>(&designer, "FieldCmb")->setCurrentText(QStringLiteral("Cizhi"));
    trigger(&designer, "AddFieldBtn");
    EXPECT_EQ(report.bands[master].objects.last().text, QStringLiteral("[Cizhi]"));

    EXPECT_TRUE(designer.isModified());
    trigger(&designer, "SaveBtn");
    EXPECT_EQ(recorder.last().text, QStringLiteral("报表模板保存成功！"));
    EXPECT_FALSE(designer.isModified());

    // Loading the file afresh proves that the changes reached the disk and not just the template
    // in memory.
    ReportTemplate reloaded;
    QString error;
    ASSERT_TRUE(reloaded.load(templateFile, &error)) << error.toStdString();
    EXPECT_NE(reloaded.toXml().indexOf(QStringLiteral("合同签订日期").toUtf8()), -1);
    EXPECT_NE(reloaded.toXml().indexOf("[Cizhi]"), -1);
}

TEST_F(ReportWindowTest, DesignerBandsAndUnsavedChanges)
{
    {
        TfrmDesigner designer(engine, list().columns());
        ReportTemplate &report = engine.reportTemplate();
        const int bands = int(report.bands.size());
        designer.addBand(BandKind::PageHeader);
        EXPECT_EQ(report.bands.size(), bands + 1);
        // The header goes in at index 1, behind the first band, instead of at the end.
        EXPECT_EQ(report.bands[1].kind, BandKind::PageHeader) << "bands stay in printing order";
        designer.addBand(BandKind::PageHeader);
        EXPECT_EQ(recorder.last().text, QStringLiteral("报表中已有“页眉”栏目。"));
        designer.canvas()->select(1, -1);
        recorder.answerNextQuestion(true);
        designer.deleteBand();
        // Back to the old number after one deletion, which also shows that the refused second
        // header was not added.
        EXPECT_EQ(report.bands.size(), bands);
        // Closing with changes asks; No keeps the file as it was.
        recorder.answerNextQuestion(false);
        // The added band is gone again, yet the designer still counts as modified and asks.
        designer.reject();
        EXPECT_EQ(recorder.last().text, QStringLiteral("报表模板已修改，是否保存？"));
    }
    ReportTemplate untouched;
    QString error;
    ASSERT_TRUE(untouched.load(templateFile, &error));
    ReportTemplate delivered;
    ASSERT_TRUE(delivered.load(QStringLiteral(QH_APP_DIR "/report/ldht.rmf"), &error));
    // The file must still match the template it was copied from.
    EXPECT_EQ(untouched.toXml(), delivered.toXml());
}
