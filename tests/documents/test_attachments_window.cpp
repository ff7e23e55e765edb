/*
 * Drives the attachments window and the expiry reminder as a user would, by clicking named buttons
 * and reading the list, the labels and the messages. Dialogs, file choices and questions are
 * answered by a TestRecorder, and an answer has to be queued before the click that needs it,
 * because the dialog opens and closes inside that click. The fixture supplies a logged-in
 * administrator, a temporary archive with one employee, and a picture and a PDF on disk. Where a
 * test needs a state the window is not meant to produce, it writes through the database or the
 * document rules directly.
 */
#include "support/LoggedIn.h"
#include "support/DocumentFiles.h"
#include "support/TempArchive.h"
#include "support/UiDriver.h"

#include "data/ChangeLog.h"
#include "data/Database.h"
#include "documents/DocumentRules.h"
#include "documents/TfrmAttachments.h"
#include "documents/TfrmDocumentExpiry.h"
#include "ui/DataGrid.h"
#include "ui/LargePicture.h"
#include "ui/OptionalDateBox.h"
#include "support/TestRecorder.h"

#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

using namespace qh;
using namespace qh::test;
using qh::ui::TestRecorder;

namespace {

class AttachmentsWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        person = archive.addPerson(QStringLiteral("0001"), QStringLiteral("张三"));
        changelog::setOperator(QStringLiteral("管理员"));
        picture = write(QStringLiteral("身份证.png"), pictureBytes(64, 48, Qt::blue));
        // The size matters to the summary text: 9 + 300000 + 7 = 300016 bytes, which is 292.98 KB
        // and is shown as 293 KB.
        pdfBytes = QByteArray("%PDF-1.4\n") + QByteArray(300000, 'x') + QByteArray("\n%%EOF\n");
        pdf = write(QStringLiteral("劳动合同.pdf"), pdfBytes);
    }
    // The operator is set outside the fixture's own members, so it is cleared here or the next
    // test would inherit it.
    void TearDown() override { changelog::setOperator({}); }

    QString write(const QString &name, const QByteArray &bytes) { return writeFile(files.path(), name, bytes); }

    // The details window fills in the kind, the title (when it may) and the expiry, then OK.
    void fillDetails(const QString &kind, const QString &title, const QString &expiry)
    {
        // The handler runs later, when a click opens the dialog, so it captures copies; references
        // to the arguments could be dangling by then.
        recorder.onNextDialog([=](QDialog *dialog) {
            EXPECT_EQ(dialog->objectName(), QStringLiteral("frmDocumentDetails"));
            child<QComboBox>(dialog, "KindBox")->setCurrentText(kind);
            // A null title leaves the box as the window filled it. The expiry has no such
            // exception: a null text there empties the field.
            if (!title.isNull())
                setText(dialog, "TitleEdit", title);
            setText(dialog, "ExpiryDate", expiry);
            click(dialog, "OkBtn");
        });
    }

    // One column of the list from top to bottom, so that a single comparison checks the values,
    // their order and the number of rows.
    static QStringList shown(ListModel &list, const char *field)
    {
        QStringList values;
        for (int r = 0; r < list.rowCount(); ++r)
            values << list.text(r, QLatin1String(field));
        return values;
    }

    LoggedInAsAdministrator loggedIn;
    TestRecorder recorder;
    TempArchive archive;
    QTemporaryDir files;
    qint64 person = 0;
    QByteArray pdfBytes;
    QString picture;
    QString pdf;
};

} // namespace

TEST_F(AttachmentsWindowTest, AddViewSaveAsChangeAndDeleteThroughTheWindow)
{
    TfrmAttachments window(archive.dm(), person);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("档案附件 — 0001 张三"));

    recorder.answerNextFiles({pdf});
    fillDetails(QStringLiteral("劳动合同"), QStringLiteral("2026年劳动合同"), QStringLiteral("2027-06-30"));
    click(&window, "AddBtn");
    ASSERT_EQ(window.list().rowCount(), 1);
    EXPECT_EQ(shown(window.list(), "Title"), QStringList{QStringLiteral("2026年劳动合同")});
    EXPECT_EQ(shown(window.list(), "Kind"), QStringList{QStringLiteral("劳动合同")});
    EXPECT_EQ(shown(window.list(), "Expiry"), QStringList{QStringLiteral("2027-06-30")});
    EXPECT_EQ(child<QLabel>(&window, "SummaryLabel")->text(), QStringLiteral("共 1 份附件，293 KB"));

    // 查看: a PDF opens with the desktop's viewer from a private copy.
    click(&window, "ViewBtn");
    ASSERT_EQ(recorder.urlsOpened().size(), 1);
    const QString copy = QUrl(recorder.urlsOpened().first()).toLocalFile();
    EXPECT_EQ(readFile(copy), pdfBytes);

    // 另存为: byte for byte.
    const QString saved = QDir(files.path()).filePath(QStringLiteral("另存/合同副本.pdf"));
    // The chosen path lies in a subfolder, which has to exist before the save writes into it.
    QDir(files.path()).mkdir(QStringLiteral("另存"));
    recorder.answerNextFile(saved);
    click(&window, "SaveAsBtn");
    EXPECT_EQ(readFile(saved), pdfBytes);
    EXPECT_TRUE(recorder.texts().last().startsWith(QStringLiteral("附件已保存到")));

    // 修改: the kind, title and expiry.
    fillDetails(QStringLiteral("其他"), QStringLiteral("合同（旧）"), QString());
    click(&window, "EditBtn");
    EXPECT_EQ(shown(window.list(), "Title"), QStringList{QStringLiteral("合同（旧）")});
    EXPECT_EQ(shown(window.list(), "Expiry"), QStringList{QString()});

    // 删除 asks first; No keeps it.
    recorder.answerNextQuestion(false);
    click(&window, "DeleteBtn");
    EXPECT_EQ(window.list().rowCount(), 1);
    recorder.answerNextQuestion(true);
    click(&window, "DeleteBtn");
    EXPECT_EQ(window.list().rowCount(), 0);
    // Both deletions took their queued answers, so no question came up without one.
    EXPECT_EQ(recorder.unansweredQuestions(), 0);
    // With the list empty the button reports that there is nothing to view, rather than opening
    // anything.
    click(&window, "ViewBtn");
    EXPECT_EQ(recorder.texts().last(), QStringLiteral("没有可查看的附件！"));
}

TEST_F(AttachmentsWindowTest, SeveralFilesAtOnceTakeTheirOwnNamesAndRefusedOnesAreNamed)
{
    TfrmAttachments window(archive.dm(), person);
    const QString word = write(QStringLiteral("简历.docx"), "PK");
    // The refused file stands between two good ones, which shows that a refusal does not stop the
    // files after it. The null title passed below lets each file keep its own name, without the
    // extension.
    recorder.answerNextFiles({picture, word, pdf});
    fillDetails(QStringLiteral("其他"), QString(), QString());
    click(&window, "AddBtn");
    EXPECT_EQ(recorder.texts().first(), QStringLiteral("文件“简历.docx”不能作为附件：只能添加 PDF、JPEG、PNG 和 TIFF 文件。"));
    EXPECT_EQ(shown(window.list(), "Title"), (QStringList{QStringLiteral("身份证"), QStringLiteral("劳动合同")}));
    EXPECT_EQ(shown(window.list(), "AddedBy"), (QStringList{QStringLiteral("管理员"), QStringLiteral("管理员")}));

    // A picture opens in the program's own picture window.
    window.list().setCurrentRow(0);
    recorder.onNextDialog([](QDialog *dialog) {
        EXPECT_NE(qobject_cast<TfrmLargePhoto *>(dialog), nullptr);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("附件：身份证"));
    });
    click(&window, "ViewBtn");
    EXPECT_EQ(recorder.unhandledDialogs(), 0);
    EXPECT_TRUE(recorder.urlsOpened().isEmpty());

    // Files dropped on the window are added the same way (the drag enters first, as a user's does).
    window.show();
    // The events keep only a pointer to this object, so it must outlive both drops.
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(write(QStringLiteral("学历.jpg"), pictureBytes(64, 48, Qt::blue, "JPEG")))});
    const auto drop = [&] {
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window, &enter);
        // The events are sent straight to the window, so Qt does not hold back the drop when the
        // enter was refused; acceptance has to be checked by hand.
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent dropped(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window, &dropped);
        // Lets work that the drop leaves to the event loop finish before the checks that follow.
        QCoreApplication::processEvents();
    };
    // A wrong date is refused in the details window (the test's handler gives up there).
    fillDetails(QStringLiteral("学历证书"), QStringLiteral("本科毕业证"), QStringLiteral("2008-02-30"));
    drop();
    EXPECT_EQ(recorder.texts().last(), QStringLiteral("请输入正确的日期格式！如：2008-08-08"));
    EXPECT_EQ(window.list().rowCount(), 2);
    fillDetails(QStringLiteral("学历证书"), QStringLiteral("本科毕业证"), QString());
    drop();
    EXPECT_EQ(shown(window.list(), "Title").last(), QStringLiteral("本科毕业证"));
}

TEST_F(AttachmentsWindowTest, EachCommandNeedsItsPermission)
{
    // The new operator is given one permission column, fujian, which opens the window; the adding,
    // changing and deleting rights are not granted.
    archive.db().exec(QStringLiteral("insert into operator (username, userpass, fujian) values ('访客', '', 1)"));
    session().currentOperator = QStringLiteral("访客");
    // Added through the rules, not the window, so that the refused commands have a document they
    // could have changed.
    documents::addDocument(archive.db(), person, pdf, {QStringLiteral("其他"), QStringLiteral("合同"), {}}, {},
                           QDate::currentDate());
    TfrmAttachments window(archive.dm(), person);
    click(&window, "AddBtn");
    click(&window, "EditBtn");
    click(&window, "DeleteBtn");
    // Comparing the whole list proves three refusals and no other message.
    EXPECT_EQ(recorder.texts(), QStringList(3, QStringLiteral("对不起，您没有这个权限！")));
    EXPECT_EQ(window.list().rowCount(), 1);
    // Viewing and saving need only the window's own permission.
    click(&window, "ViewBtn");
    EXPECT_EQ(recorder.urlsOpened().size(), 1);
}

TEST_F(AttachmentsWindowTest, TheExpiryListOpensTheEmployeesDocuments)
{
    archive.addPerson(QStringLiteral("0002"), QStringLiteral("离职者"), 1);
    // The reminder period is the one set for labour contracts, here 30 days, so a certificate due
    // in 10 days is listed.
    archive.db().exec(QStringLiteral("update baseset set alerhetong=30"));
    // Taken once and used for both the expiry and the window, so DaysLeft is 10 even if midnight
    // passes during the test.
    const QDate today = QDate::currentDate();
    documents::addDocument(archive.db(), person, pdf, {QStringLiteral("资格证书"), QStringLiteral("电工证"), today.addDays(10)},
                           {}, today);
    TfrmDocumentExpiry window(archive.dm(), today);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("证件到期提醒"));
    ASSERT_EQ(window.list().rowCount(), 1);
    EXPECT_EQ(window.list().text(0, QStringLiteral("Name")), QStringLiteral("张三"));
    EXPECT_EQ(window.list().integer(0, QStringLiteral("DaysLeft")), 10);
    EXPECT_TRUE(child<QLabel>(&window, "PeriodLabel")->text().endsWith(QStringLiteral("共 1 份（提醒天数与劳动合同到期提醒相同）")));

    // The employee's documents; a new expiry there leaves the list when it closes.
    recorder.onNextDialog([](QDialog *dialog) {
        auto *documentsWindow = qobject_cast<TfrmAttachments *>(dialog);
        // A failed ASSERT returns from this handler only, which is enough to keep the null pointer
        // from being used below.
        ASSERT_NE(documentsWindow, nullptr);
        EXPECT_EQ(documentsWindow->list().rowCount(), 1);
        Database &db = documentsWindow->list().database();
        const qint64 document = documentsWindow->list().currentKey().toLongLong();
        // The details as they now stand go in beside the new ones. Three years is far beyond the
        // 30 days, so the reminder has no reason to keep the row once it reads its list again.
        documents::changeDocument(db, document, documents::detailsOf(db, document),
                                  {QStringLiteral("资格证书"), QStringLiteral("电工证"), QDate::currentDate().addYears(3)});
    });
    click(&window, "OpenBtn");
    EXPECT_EQ(window.list().rowCount(), 0);
}
