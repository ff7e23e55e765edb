// Development aid: shows windows on a scratch copy of the delivered database and
// saves a picture of each, to look at labels, layout and glyphs.
// Usage: qinghe-shots OUTPUT_DIR   (run under a display, e.g. Xvfb)

#include "support/TempArchive.h"
#include "app/TfrmHelp.h"
#include "changes/ChangeRules.h"
#include "changes/Tfrmdiaodong.h"
#include "changes/Tfrmfuzhi.h"
#include "maintenance/TfrmBackup.h"
#include "admin/TfrmUnitSettings.h"
#include "personnel/TfrmImport.h"
#include <QProcess>
#include "data/BaseSettings.h"
#include "stats/TfrmDB_Chart.h"
#include "tools/NoteBooks.h"
#include "tools/TfrmNoteBook.h"
#include "changes/Tfrmlizhi.h"
#include "changes/Tfrmlizhi_history.h"
#include "records/RecordKinds.h"
#include "records/TfrmRecordEntry.h"
#include "records/TfrmRecordList.h"
#include "records/TfrmRecordSearch.h"

#include "admin/PasswordHash.h"
#include "admin/Session.h"
#include "admin/TfrmCzy.h"
#include "admin/TfrmQuanxian.h"
#include "ui/Dialogs.h"
#include "app/AppInfo.h"
#include "app/LoginWindows.h"
#include "app/AppIcons.h"
#include "app/TfrmAbout.h"
#include "app/TfrmBirthday.h"
#include "ui/Application.h"
#include "app/TfrmGridSet.h"
#include "app/TfrmMain.h"
#include "report/ReportEngine.h"
#include "report/TfrmDesigner.h"
#include "report/TfrmPreview.h"
#include <QPainter>
#include "personnel/RecordCard.h"
#include "tools/TfrmSfzcx.h"
#include "personnel/TfrmPz.h"
#include "codes/TfrmCodeSet.h"
#include "codes/TfrmDepartSet.h"
#include "tools/TfrmYbqh.h"
#include "codes/DepartmentRules.h"
#include "data/ChangeLog.h"
#include "data/RowWrites.h"
#include "history/HistoryRules.h"
#include "history/TfrmChangeLog.h"
#include "documents/DocumentRules.h"
#include "documents/TfrmAttachments.h"
#include "documents/TfrmDocumentExpiry.h"
#include "tools/TfrmWNL.h"
#include "tools/TLssCalendar.h"
#include <QScreen>
#include <QTemporaryDir>
#include <QToolTip>
#include "personnel/PersonnelColumns.h"
#include "personnel/PersonForm.h"
#include "personnel/TfrmAddInfo.h"
#include "personnel/TfrmExportInfo.h"
#include "personnel/TfrmPicker.h"
#include "personnel/TfrmSearchInfo.h"
#include "personnel/TfrmUpdateImport.h"
#include "support/ImportBooks.h"
#include "ui/DataGrid.h"
#include <QComboBox>
#include "personnel/TfrmEditInfo.h"
#include <QBuffer>
#include "ui/ArchiveBusyWait.h"
#include "ui/LongTask.h"
#include "support/TestRecorder.h"

#include <QAbstractButton>
#include <QLineEdit>

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include "ui/FileDialogLook.h"
#include <QTabWidget>
#include <QElapsedTimer>
#include "data/DM_Data.h"
#include "data/DatabaseKey.h"
#include <QThread>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

// Shows a window, gives it time to settle, saves its picture, prints the path and closes it. The
// suffix of the file name picks the image format, and a picture of that name from an earlier run
// is overwritten. The caller keeps ownership of the window.
void shoot(QWidget *window, const QString &file)
{
    // Modal windows open as the modal runner opens them.
    if (auto *dialog = qobject_cast<QDialog *>(window))
        qh::fitModalWindow(dialog);
    // show() returns at once even for a dialog, where exec() would block here until somebody
    // closed it.
    window->show();
    window->activateWindow();
    // Layout, font and paint events arrive over several rounds and partly wait on the display
    // server, so one pass may not be enough. 20 rounds with 10 ms of sleep give at least 200 ms.
    for (int i = 0; i < 20; ++i) {
        QApplication::processEvents();
        QThread::msleep(10);
    }
    // grab() has the widget paint itself, so the window frame and other windows lying over it are
    // not in the picture.
    window->grab().save(file);
    std::printf("%s\n", qPrintable(file));
    // Closing hides the window but leaves a stack object usable, so callers may change it and
    // shoot it a second time, as the calendar and the editing window do.
    window->close();
}

// A scanned ID card, diploma and contract (the card coming due) of the employee.
void addSampleDocuments(qh::test::TempArchive &archive, qint64 id)
{
    // Static, so the folder lasts until the program ends and the paths handed on stay valid after
    // this function returns. A second call, for another employee, writes the same two files again.
    static QTemporaryDir folder;
    QImage scan(600, 380, QImage::Format_RGB32);
    scan.fill(QColor(235, 240, 250));
    const QString picture = QDir(folder.path()).filePath(QStringLiteral("身份证正反面.png"));
    scan.save(picture);
    const QString pdf = QDir(folder.path()).filePath(QStringLiteral("2026年劳动合同.pdf"));
    QFile file(pdf);
    file.open(QIODevice::WriteOnly);
    // Only the PDF header line and padding: 9 + 180000 = 180009 bytes. The file has a type and a
    // size to list but no pages.
    file.write(QByteArray("%PDF-1.4\n") + QByteArray(180000, ' '));
    // QFile buffers its writes. Closing puts the last bytes on disk before the path goes to
    // addDocument().
    file.close();
    // Expiry dates count from the day of the run, so the card always has 41 days left and the
    // contract two years. The diploma gets an empty date, for a document that does not expire.
    const QDate today = QDate::currentDate();
    const struct {
        QString path;
        qh::documents::Details details;
    } samples[] = {
        {picture, {QStringLiteral("身份证"), QStringLiteral("身份证正反面"), today.addDays(41)}},
        {picture, {QStringLiteral("学历证书"), QStringLiteral("本科毕业证书"), {}}},
        {pdf, {QStringLiteral("劳动合同"), QStringLiteral("2026年劳动合同"), today.addYears(2)}},
    };
    // The same scan serves as both ID card and diploma, which differ only in their details.
    for (const auto &s : samples)
        qh::documents::addDocument(archive.db(), id, s.path, s.details, qh::administratorName(), today);
}

// 周明 of 技术部, with the sample documents; returns his personnel id.
qint64 employeeWithDocuments(qh::test::TempArchive &archive)
{
    // Two windows of the table in main() need this employee. The first call creates him and later
    // calls find him by his BID, so neither he nor his documents are added twice.
    if (const QVariant known = archive.db().scalar(QStringLiteral("select id from baseinfo where BID='0102'")); known.isValid())
        return known.toLongLong();
    // addPerson() is given only the number and the name here, so the department follows in an
    // update by the returned id.
    const qint64 id = archive.addPerson(QStringLiteral("0102"), QStringLiteral("周明"));
    archive.db().exec(QStringLiteral("update baseinfo set Department='技术部' where id=?"), {id});
    addSampleDocuments(archive, id);
    return id;
}

} // namespace

// Runs the whole tour: settings first, then a table of simple windows, then one block for each
// group of windows that needs its own data. All blocks share one scratch archive and run in order,
// so rows added by one are seen by the next until they are deleted. Check the later blocks before
// moving one or changing its data.
int main(int argc, char **argv)
{
    // Qt needs the application object before any font, pixmap or widget. It is declared first and
    // so destroyed last, after the windows and the archive.
    QApplication app(argc, argv);
    // Font, translations, icons and captions are set up before the first window is built, so that
    // they apply to every picture.
    qh::applyApplicationFont();
    qh::loadChineseTranslations();
    qh::initialiseIconTheme();
    // Set before the archive is made, so that password hashing takes as little of the run as
    // possible.
    qh::setDefaultHashCost(qh::HashCost::Minimal);
    qh::installHistoryCaptions();
    // The folder must already exist, because saving a picture does not create it. Without an
    // argument the pictures go to the current directory.
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath());
    // Declared before all windows, so it is destroyed after them; they work on its database
    // through archive.dm().
    qh::test::TempArchive archive;
    // The windows of the table are built without a login, so the operator's name is put into the
    // session by hand.
    qh::session().currentOperator = qh::administratorName();

    // Each entry pairs a picture name with a function that builds the window. Nothing is built
    // until the loop below reaches the entry, so the database changes in a function happen just
    // before its own window appears and remain for the entries after it. Each function returns a
    // new widget that the loop takes over.
    const std::vector<std::pair<QString, std::function<QWidget *()>>> windows = {
        {QStringLiteral("login"), [&archive] { return new qh::TfrmLogin(archive.dm()); }},
        {QStringLiteral("relogin"), [&archive] { return new qh::TfrmReLogin(archive.dm()); }},
        {QStringLiteral("lock"), [&archive] { return new qh::TfrmLock(archive.dm()); }},
        {QStringLiteral("modifypass"), [&archive] { return new qh::TfrmModifyPass(archive.dm()); }},
        {QStringLiteral("operators"), [&archive] { return new qh::TfrmCzy(archive.dm()); }},
        {QStringLiteral("permissions"), [&archive] { return new qh::TfrmQuanxian(archive.dm()); }},
        {QStringLiteral("gridset"), [&archive] { return new qh::TfrmGridSet(archive.dm()); }},
        {QStringLiteral("about"), [&archive] { return new qh::TfrmAbout; }},
        {QStringLiteral("codeset"), [&archive] { return new qh::TfrmCodeSet(archive.dm(), qh::codeTableKinds().front()); }},
        {QStringLiteral("departments"), [&archive] {
             auto *w = new qh::TfrmDepartSet(archive.dm());
             // The path runs from the department down to its group, the same place that baseinfo
             // stores as 技术部/软件组.
             w->findNode({QStringLiteral("技术部"), QStringLiteral("软件组")});
             return w;
         }},
        {QStringLiteral("postcodes"), [&archive] { return new qh::TfrmYbqh(archive.dm()); }},
        {QStringLiteral("changelog"), [&archive] {
             // A few changes of two operators to show.
             qh::changelog::setOperator(qh::administratorName());
             // The operator is named before the writes that should count as his.
             const qint64 id = archive.addPerson(QStringLiteral("0101"), QStringLiteral("周明"));
             qh::updateRow(archive.db(), QStringLiteral("baseinfo"), QStringLiteral("id"), id,
                           {{QStringLiteral("Department"), QStringLiteral("技术部")}, {QStringLiteral("Mobile"), QStringLiteral("13800001234")}});
             // From here on the changes belong to a second operator. The employee's Department
             // goes from 技术部 to 审计部, so one field has changes by two people, and the new
             // department is added before he is moved into it.
             qh::changelog::setOperator(QStringLiteral("人事专员"));
             qh::addDepartment(archive.db(), {0, {}, {}}, QStringLiteral("审计部"));
             qh::updateRow(archive.db(), QStringLiteral("baseinfo"), QStringLiteral("id"), id,
                           {{QStringLiteral("Department"), QStringLiteral("审计部")}});
             return new qh::TfrmChangeLog(archive.dm());
         }},
        {QStringLiteral("documents"), [&archive] {
             return new qh::TfrmAttachments(archive.dm(), employeeWithDocuments(archive));
         }},
        {QStringLiteral("docexpiry"), [&archive] {
             // The returned id is not needed, since this window is not tied to one employee. The
             // call makes sure that there are documents to list, whatever the order of the
             // entries.
             employeeWithDocuments(archive);
             // Written before the window is built. 60 lies above the 41 days left on the sample
             // card and far below the two years left on the contract.
             qh::writeBaseSettings(archive.db(), {{QStringLiteral("alerhetong"), 60}});
             return new qh::TfrmDocumentExpiry(archive.dm(), QDate::currentDate());
         }},
        {QStringLiteral("backup"), [&archive] { return new qh::TfrmBackup(archive.dm()); }},
        {QStringLiteral("restore"), [&archive] { return new qh::TfrmRestore(archive.dm()); }},
        {QStringLiteral("rekey"), [&archive] { return new qh::TfrmRekey(archive.dm()); }},
        {QStringLiteral("unitinfo"), [&archive] { return new qh::TfrmDwxx(archive.dm()); }},
        {QStringLiteral("itemnames"), [&archive] { return new qh::TfrmZdyxm(archive.dm()); }},
        {QStringLiteral("parameters"), [&archive] {
             // QH_APP_DIR must be a string literal, as the compiler joins it to the file name. The
             // setting stays in the archive, so the windows that follow work with it as well.
             qh::writeBaseSettings(archive.db(), {{QStringLiteral("PicPath"), QStringLiteral(QH_APP_DIR "/background.jpg")}});
             return new qh::TfrmQtcs(archive.dm());
         }},
        {QStringLiteral("parameters-other"), [&archive] {
             auto *w = new qh::TfrmQtcs(archive.dm());
             // Child widgets are looked up by type and object name here and further down, and the
             // result is used unchecked. Renaming such a widget in its window means changing the
             // name here too. Index 1 is the second tab.
             w->findChild<QTabWidget *>(QStringLiteral("PageControl1"))->setCurrentIndex(1);
             return w;
         }},
        {QStringLiteral("camera"), [&archive] {
             // A plain blue image stands in for the camera, so the run needs no device. The source
             // has to be set before the window's own shoot() takes the picture from it.
             auto *w = new qh::TfrmPz;
             QImage still(320, 240, QImage::Format_RGB32);
             still.fill(QColor(120, 160, 200));
             w->setStillSource(still);
             w->shoot();
             return w;
         }},
        {QStringLiteral("idcard"), [&archive] {
             auto *w = new qh::TfrmSfzcx(nullptr, QStringLiteral(QH_APP_DIR "/regioncode.dat"));
             // The number is typed and the button clicked as a user would do it. The number is
             // well formed: region 440305, birth date 1990-05-12, and the weighted sum of its
             // first 17 digits is 231, which leaves 0 modulo 11 and so calls for the check digit 1
             // at the end.
             w->findChild<QLineEdit *>(QStringLiteral("IDNumEdt"))->setText(QStringLiteral("440305199005120011"));
             w->findChild<QAbstractButton *>(QStringLiteral("SearchBtn"))->click();
             return w;
         }},
    };
    for (const auto &[name, make] : windows) {
        // The pointer deletes the window at the end of each round, so only one window of the table
        // exists at a time and none is left when the next entry changes the data.
        std::unique_ptr<QWidget> window(make());
        qh::session().loginSucceeded = true; // keep the login and lock windows from ending anything
        shoot(window.get(), out.filePath(name + QStringLiteral(".png")));
    }

    // The manual in its own window, at the import window's section.
    {
        // The window comes from a static call instead of being built here, so this block closes it
        // but does not delete it.
        qh::TfrmHelp *help = qh::TfrmHelp::showManual(QStringLiteral(QH_APP_DIR "/help/index.html"), QStringLiteral("frmImport"));
        help->move(40, 40);
        shoot(help, out.filePath(QStringLiteral("help.png")));
        help->close();
    }

    // The perpetual calendar on a month with a leap month and solar terms, and its hint panel.
    {
        qh::TfrmWNL calendarWindow;
        // The fourth month of the lunar year 2020 was followed by a leap fourth month, which began
        // on 23 May, so this page shows both months.
        calendarWindow.calendar()->setDate(QDate(2020, 5, 23));
        // The position matters for the second picture, which is cut from the top left corner of
        // the screen.
        calendarWindow.move(40, 40);
        shoot(&calendarWindow, out.filePath(QStringLiteral("calendar.png")));
        // shoot() has closed the window, and the next picture is taken from the screen, so it has
        // to be visible again.
        calendarWindow.show();
        qh::TLssCalendar *calendar = calendarWindow.calendar();
        // The same point gives both the place of the hint and its text, so the two belong to the
        // same cell.
        const QPoint at = calendar->cellRect(3, 6).center();
        // The window must be in its final place before mapToGlobal() turns the cell's position
        // into a screen position.
        for (int i = 0; i < 20; ++i) {
            QApplication::processEvents();
            QThread::msleep(10);
        }
        // No mouse rests on the cell, so the hint is raised by hand. showText() wants screen
        // coordinates, while hintAt() takes those of the calendar.
        QToolTip::showText(calendar->mapToGlobal(at), calendar->hintAt(at), calendar);
        // Twice the usual wait, at least 400 ms, as the hint is a window of its own that must
        // appear and finish painting.
        for (int i = 0; i < 40; ++i) {
            QApplication::processEvents();
            QThread::msleep(10);
        }
        const QString file = out.filePath(QStringLiteral("calendar-hint.png"));
        // A tool tip is a separate top-level window and would be missing from
        // calendarWindow.grab(). The whole screen is taken instead and cut to its top left 1160 x
        // 640 pixels.
        QGuiApplication::primaryScreen()->grabWindow(0).copy(0, 0, 1160, 640).save(file);
        std::printf("%s\n", qPrintable(file));
        calendarWindow.close();
    }

    // Report pages: the record card and a list, as the preview and PDF show them.
    {
        // Makes three pictures from one report: the first page painted straight into an image, the
        // preview window and the designer window. The query must return the columns that the
        // template refers to.
        auto shootReport = [&](const QString &templ, const QString &sql, const QString &name) {
            qh::ReportEngine engine;
            // If the template cannot be loaded, its three pictures are left out and the run goes
            // on.
            if (!engine.load(QStringLiteral(QH_APP_DIR "/report/") + templ))
                return;
            qh::applyRecordCardCaptions(engine, archive.db());
            engine.setMemo(QStringLiteral("Meo_Title"), QStringLiteral("青禾科技有限公司"));
            // The engine is given the address of this list, so the list must stay open until the
            // preview and the designer below are finished.
            qh::ListModel list;
            list.open(archive.db(), sql);
            engine.bindList(&list);
            // Captions, title and data are all in place before prepare(), and painting comes after
            // it.
            engine.prepare();
            // 4 dots per mm is about 102 dpi. An A4 page of 210 x 297 mm becomes an image of 840 x
            // 1188 pixels.
            const double dotsPerMm = 4;
            QImage image((engine.pageSizeMm() * dotsPerMm).toSize(), QImage::Format_RGB32);
            // The image is told its resolution, 4 x 1000 = 4000 dots per metre, because Qt derives
            // the pixel size of point-sized fonts from it. With another value the text would not
            // match the scale of the page.
            image.setDotsPerMeterX(int(dotsPerMm * 1000));
            image.setDotsPerMeterY(int(dotsPerMm * 1000));
            // A new QImage holds undefined pixels, so the paper has to be filled in before
            // painting.
            image.fill(Qt::white);
            QPainter painter(&image);
            engine.paintPage(painter, 0, dotsPerMm);
            // Painting must be finished before the image is saved.
            painter.end();
            image.save(out.filePath(name));
            std::printf("%s\n", qPrintable(out.filePath(name)));
            {
                // Own scope, so the preview is gone before the designer opens on the same engine.
                qh::TfrmPreview preview(engine);
                preview.resize(1000, 760);
                shoot(&preview, out.filePath(QStringLiteral("preview-") + name));
            }
            {
                // The documents field is not a column of the query, so it is added to a copy of
                // the column names for the designer to offer.
                qh::TfrmDesigner designer(engine, QStringList(list.columns()) << QLatin1String(qh::kDocumentsField));
                designer.resize(1180, 760);
                designer.canvas()->select(1, 0);
                shoot(&designer, out.filePath(QStringLiteral("designer-") + name));
            }
        };
        // One employee carries the reports, the side records and the personnel changes below.
        // Those tables refer to her by BID, not by the id of baseinfo.
        archive.addPerson(QStringLiteral("0100"), QStringLiteral("周晓梅"));
        archive.db().exec(QStringLiteral("update baseinfo set Sex='女', Nation='汉族', BirthDate='1988-06-02', "
                                         "Department='技术部/软件组', CodeID='110101198806020027', "
                                         "grjl='2010年毕业于浙江大学\n2010年参加工作\n2016年进入本单位' where BID='0100'"));
        // The contract periods follow on without a gap: the first ends on 2019-02-28 and the
        // second starts on 2019-03-01. The third, added further down, starts the day after
        // 2024-02-29.
        archive.db().exec(QStringLiteral("insert into ldht (ID, BID, StartDate, EndDate, Start1, End1) values "
                                         "(1, '0100', '2016-03-01', '2019-02-28', '2019-03-01', '2024-02-29')"));
        addSampleDocuments(archive, archive.db().scalar(QStringLiteral("select id from baseinfo where BID='0100'")).toLongLong());
        // BID='0100' yields 1 for her row and 0 for the others, so descending order puts her
        // first. Only page 0 is painted, and employees from the window table are still in
        // baseinfo.
        shootReport(QStringLiteral("baseinfo.rmf"), QStringLiteral("select * from baseinfo order by BID='0100' desc, id"),
                    QStringLiteral("card.png"));
        // Name and EmployDate are not in ldht and come from the join, which drops contracts whose
        // BID has no employee.
        shootReport(QStringLiteral("ldht.rmf"),
                    QStringLiteral("select ldht.*, baseinfo.Name, baseinfo.EmployDate from ldht inner join baseinfo "
                                   "on ldht.BID=baseinfo.BID"),
                    QStringLiteral("ldht.png"));
        // The side-record windows on a few records of that employee.
        archive.db().exec(QStringLiteral("update ldht set Start2='2024-03-01', End2='2029-02-28', Cizhi='无' where ID=1"));
        archive.db().exec(QStringLiteral("insert into peixun (ID, BID, Px_Name, Px_StartDate, Px_EndDate, Px_Score, "
                                         "Px_Money, Px_Memo) values (1, '0100', '信息安全培训', '2024-04-01', "
                                         "'2024-04-05', '优秀', 1280.5, '公司内训'), (2, '0100', '项目管理', "
                                         "'2025-09-10', '2025-09-12', '合格', 3600, '外训')"));
        archive.db().exec(QStringLiteral("insert into gangwei (ID, BID, G_XinZhi, G_Date, G_Shuming, G_Memo) values "
                                         "(1, '0100', '软件工程师', '2016年3月', '负责人事系统的开发与维护', '在岗')"));
        archive.db().exec(QStringLiteral("insert into zhengjian (ID, BID, Z_Name, Z_ID, Z_Limit, Z_Fa, Z_Fu1, Z_GL) values "
                                         "(1, '0100', '电工操作证', 'DG-2016-0031', '六年', '市安监局', '2022-03-01', "
                                         "'按期复审')"));
        // Whole and fractional amounts are mixed, and the months in between are left unset, so the
        // picture shows how both amounts and gaps look.
        archive.db().exec(QStringLiteral("insert into gongzi (ID, BID, Gz1, Gz2, Gz3, Gz7, Gz12) values "
                                         "(1, '0100', 8500, 8500, 8650.5, 9000, 12000.25)"));
        archive.db().exec(QStringLiteral("insert into gongshang (ID, BID, Shang_Date, Shang_Degree, Xiuyang_Date, "
                                         "Hui_Degree, SG_Date) values (1, '0100', '2023-05-06', '轻伤', '30天', "
                                         "'痊愈', '2023-06-06')"));
        // One leave is still open (未销假) and one is closed (已销假), so both states appear in the
        // list.
        archive.db().exec(QStringLiteral("insert into qingjia (ID, BID, Qjrq, Qjts, Yuanyin, Pizhunren, Xjrq, Zt) values "
                                         "(1, '0100', '2026-12-10', 5, '探亲', '王经理', '2026-12-15', '未销假'), "
                                         "(2, '0100', '2026-03-02', 2, '病假', '王经理', '2026-03-04', '已销假')"));
        // The second payment builds on the first: its Pre_Jfsj is the first one's start date, and
        // Ljjfcs goes from 0 to 1.
        archive.db().exec(QStringLiteral("insert into dfgl (ID, BID, JF_StartDate, JF_EndDate, JF_Money, Pre_Jfsj, Ljjfcs, "
                                         "Bz) values (1, '0100', '2025-01-01', '2025-12-31', 240, '', 0, '年缴'), "
                                         "(2, '0100', '2026-01-01', '2026-12-31', 264.6, '2025-01-01', 1, '年缴')"));
        // The table name is also the key of the record kind. The result of findRecordKind() is
        // used unchecked, so each name must be a known kind. A table added here also needs a place
        // in the deletes at the end of this block.
        for (const char *table : {"ldht", "peixun", "gangwei", "zhengjian", "gongzi", "gongshang", "qingjia", "dfgl"}) {
            qh::TfrmRecordList records(archive.dm(), *qh::findRecordKind(QLatin1String(table)));
            shoot(&records, out.filePath(QStringLiteral("records-") + QLatin1String(table) + QStringLiteral(".png")));
        }
        {
            const qh::RecordKind &contracts = *qh::findRecordKind(QStringLiteral("ldht"));
            // The list is never shown here, but it is built before the entry window and outlives
            // it. The entry window is told only the kind and the mode, not which record to edit,
            // so keep this order.
            qh::TfrmRecordList records(archive.dm(), contracts);
            qh::TfrmRecordEntry entry(archive.dm(), contracts, qh::TfrmRecordEntry::Mode::Edit);
            shoot(&entry, out.filePath(QStringLiteral("records-ldht-entry.png")));
            qh::TfrmRecordSearch search(archive.dm(), contracts);
            auto *criterion = search.findChild<QComboBox *>(QStringLiteral("TiaoJianCmb"));
            // Chosen by its text, so the position in the box does not matter. If the text changes,
            // findText() returns -1 and the box ends up with nothing selected.
            criterion->setCurrentIndex(criterion->findText(QStringLiteral("劳动合同终止时间")));
            shoot(&search, out.filePath(QStringLiteral("records-ldht-search.png")));
        }
        {
            const qh::RecordKind &salary = *qh::findRecordKind(QStringLiteral("gongzi"));
            // As with the contracts, each entry window below comes after the list of its own kind.
            qh::TfrmRecordList records(archive.dm(), salary);
            qh::TfrmRecordEntry entry(archive.dm(), salary, qh::TfrmRecordEntry::Mode::Edit);
            shoot(&entry, out.filePath(QStringLiteral("records-gongzi-entry.png")));
            const qh::RecordKind &certificates = *qh::findRecordKind(QStringLiteral("zhengjian"));
            qh::TfrmRecordList certificateList(archive.dm(), certificates);
            qh::TfrmRecordEntry certificate(archive.dm(), certificates, qh::TfrmRecordEntry::Mode::Edit);
            shoot(&certificate, out.filePath(QStringLiteral("records-zhengjian-entry.png")));
            const qh::RecordKind &leave = *qh::findRecordKind(QStringLiteral("qingjia"));
            qh::TfrmRecordList leaveList(archive.dm(), leave);
            // The row is chosen before the return window is built, since that window is not told
            // which leave it is about.
            leaveList.grid()->list()->setCurrentRow(0);
            qh::TfrmRecordEntry returning(archive.dm(), leave, qh::TfrmRecordEntry::Mode::Return);
            shoot(&returning, out.filePath(QStringLiteral("records-qingjia-return.png")));
        }
        // The personnel-change windows on the same employee.
        archive.db().exec(QStringLiteral("update baseinfo set WorkType='技术', Business='职员', Technical='工程师' "
                                         "where BID='0100'"));
        // The history rows are written directly instead of through the windows. The new values
        // match her present row in baseinfo: 工程师, 职员 and 技术部/软件组.
        archive.db().exec(QStringLiteral("insert into personchang (ID, BID, ChangDate, OldDeaPart, NewDeaPart, "
                                         "OldWorkType, NewWorkType, OldTech, NewTech, OldBuss, NewBuss, Operator, Memo) "
                                         "values (1, '0100', '2020-07-01', '技术部/硬件组', '技术部/软件组', '技术', "
                                         "'技术', '助理工程师', '工程师', '职员', '职员', '管理员', '项目需要')"));
        archive.db().exec(QStringLiteral("insert into lzda (ID, BID, LZ_Date, LZ_Dept1, LZ_GZ, LZ_ZW, LZ_ZC, LZ_YY, "
                                         "LZ_Reg) values (1, '0100', '2026-01-15', '技术部/软件组', '技术', '职员', "
                                         "'工程师', '个人原因', '管理员')"));
        {
            // Both windows take the BID of the employee. They are shot while she still counts as
            // employed, before sflz is set to 1 in the next block.
            qh::Tfrmdiaodong transfer(archive.dm(), QStringLiteral("0100"));
            shoot(&transfer, out.filePath(QStringLiteral("changes-transfer.png")));
            qh::Tfrmlizhi resignation(archive.dm(), QStringLiteral("0100"));
            shoot(&resignation, out.filePath(QStringLiteral("changes-resignation.png")));
            qh::TfrmRecordList transfers(archive.dm(), qh::transferHistory());
            shoot(&transfers, out.filePath(QStringLiteral("changes-transfers.png")));
            qh::TfrmRecordList resignations(archive.dm(), qh::resignationHistory());
            shoot(&resignations, out.filePath(QStringLiteral("changes-resignations.png")));
        }
        {
            // The employee has left: the reinstatement window with the row chosen, then the
            // archive of former employees, then the reinstatement list after the return.
            archive.db().exec(QStringLiteral("update baseinfo set sflz=1 where BID='0100'"));
            // Built after sflz was set to 1, so she can be among those to choose from.
            qh::Tfrmfuzhi reinstatement(archive.dm());
            reinstatement.chooseRow(0);
            shoot(&reinstatement, out.filePath(QStringLiteral("changes-reinstatement.png")));
            qh::Tfrmlizhi_history former(archive.dm());
            shoot(&former, out.filePath(QStringLiteral("changes-former.png")));
            // The row repeats the leaving details from lzda and adds the return: on 2026-06-01 to
            // 技术部/硬件组 as 组长.
            archive.db().exec(QStringLiteral("insert into fzda (ID, BID, Lz_Date, Lz_Dept1, Lz_WorkType, Lz_Zw, Lz_Zc, "
                                             "Lz_Reson, LZ_Reg, Fz_Dept1, Fz_WorkType, Fz_Zc, Fz_Zw, Fz_Date, Fz_Reson, "
                                             "Fz_Reg) values (1, '0100', '2026-01-15', '技术部/软件组', '技术', '职员', "
                                             "'工程师', '个人原因', '管理员', '技术部/硬件组', '技术', '工程师', '组长', "
                                             "'2026-06-01', '返聘', '管理员')"));
            archive.db().exec(QStringLiteral("update baseinfo set sflz=0 where BID='0100'"));
            qh::TfrmRecordList reinstatements(archive.dm(), qh::reinstatementHistory());
            shoot(&reinstatements, out.filePath(QStringLiteral("changes-reinstatements.png")));
        }
        // Clears out everyone added so far, including the employees from the window table, so that
        // the main window and the statistics start with only the people added below.
        archive.db().exec(QStringLiteral("delete from baseinfo"));
        archive.db().exec(QStringLiteral("delete from ldht"));
        // A table name cannot be bound as a query parameter, so it is put into the text; the names
        // are fixed here. The list has to keep up with the inserts above, and ldht is already
        // done.
        for (const char *table : {"peixun", "gangwei", "zhengjian", "gongzi", "gongshang", "qingjia", "dfgl", "personchang",
                                  "lzda", "fzda"})
            archive.db().exec(QStringLiteral("delete from %1").arg(QLatin1String(table)));
    }

    {
        // The note books with a few rows, and their entry forms.
        const char *contacts[][5] = {{"王小明", "男", "0571-88880001", "13800000001", "wangxm@example.com"},
                                     {"李红", "女", "0571-88880002", "13900000002", "lihong@example.com"}};
        // Counted up before each insert, so the contacts get the ids 1 and 2. The statement has
        // six placeholders, this id and the five texts, while the memo is written into the SQL.
        int id = 0;
        for (const auto &c : contacts)
            archive.db().exec(QStringLiteral("insert into address (id, name, sex, OfficePhone, MobilePhone, Email, Memo) "
                                             "values (?,?,?,?,?,?, '老同事')"),
                              {++id, QString::fromUtf8(c[0]), QString::fromUtf8(c[1]), QString::fromUtf8(c[2]),
                               QString::fromUtf8(c[3]), QString::fromUtf8(c[4])});
        archive.db().exec(QStringLiteral("insert into daily (id, DailyDate, DailyType, DailyTitle, Memo) values "
                                         "(1, '2026-12-07', '会议', '周例会', '一、上周工作回顾\n二、本周安排'), "
                                         "(2, '2026-12-10', '培训', '新员工入职培训', '地点：三楼会议室')"));
        // The pairs hold pointers, so the loop works on the two books themselves and not on
        // copies.
        for (const auto &[book, name] : {std::pair{&qh::addressBook(), QStringLiteral("addressbook")},
                                         std::pair{&qh::dailyNotes(), QStringLiteral("notes")}}) {
            // The list is built first because the entry window is not told which row to edit. The
            // entry is shot first, while the list is still open behind it.
            qh::TfrmNoteBook list(archive.dm(), *book);
            qh::TfrmRecordEntry entry(archive.dm(), *book, qh::TfrmRecordEntry::Mode::Edit);
            shoot(&entry, out.filePath(name + QStringLiteral("-entry.png")));
            shoot(&list, out.filePath(name + QStringLiteral(".png")));
        }
    }
    // The main window with a few employees (or on the archive named by QH_SHOTS_ARCHIVE),
    // logged in through a scripted login.
    const QString big = qEnvironmentVariable("QH_SHOTS_ARCHIVE");
    // Declared outside the blocks because both the main window and the statistics use it. An empty
    // pointer means that the scratch archive is used.
    std::unique_ptr<qh::DM_Data> bigData;
    if (!big.isEmpty()) {
        // The named file is opened in place, without a copy. On this path the registration,
        // editing, search, picker and export pictures are not made, as they belong to the other
        // branch.
        bigData = qh::DM_Data::openFile(big, qh::defaultDatabaseKey());
    } else {
        const char *people[][4] = {{"0001", "张伟", "男", "技术部/软件组"}, {"0002", "王芳", "女", "财务部"},
                                   {"0003", "李娜", "女", "人力资源部"}, {"0004", "刘洋", "男", "销售部"},
                                   {"0005", "陈静", "女", "生产部/一车间"}};
        for (const auto &p : people) {
            const qint64 id = archive.addPerson(QString::fromUtf8(p[0]), QString::fromUtf8(p[1]));
            archive.db().exec(QStringLiteral("update baseinfo set Sex=?, Department=?, Nation='汉族', "
                                             "BirthDate='1990-03-12', Polity='群众', Literacy='大学本科', gl=12 where id=?"),
                              {QString::fromUtf8(p[2]), QString::fromUtf8(p[3]), id});
        }
        // The entry windows: a registration filled in with a photo, and the editing window.
        qh::ListModel &list = archive.dm().UniQuery1();
        // This is the list held by archive.dm(). The windows below receive only that object, so
        // the list is filled before they are built.
        qh::loadPersonnelList(archive.db(), list);
        QImage face(240, 300, QImage::Format_RGB32);
        face.fill(QColor(214, 228, 240));
        {
            // Own scope, so the painter is finished before the image is encoded.
            QPainter painter(&face);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setBrush(QColor(60, 90, 140));
            // The shoulders reach from y = 190 to 350 and are cut off by the lower edge at 300.
            // Shoulders and head are both centred on x = 120, half the image width.
            painter.drawEllipse(QRect(30, 190, 180, 160));
            painter.setBrush(QColor(240, 205, 175));
            painter.drawEllipse(QRect(70, 50, 100, 130));
        }
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        // A buffer has no file name to take the format from, so it is named here. The encoded
        // bytes land in jpeg, which both entry windows use.
        face.save(&buffer, "JPEG");
        {
            qh::TfrmAddInfo add(archive.dm());
            qh::PersonForm *form = add.form();
            const char *entries[][2] = {{"Name", "赵晓燕"}, {"Sex", "女"}, {"NativePlace", "浙江杭州"},
                                        {"Nation", "汉族"}, {"Polity", "中共党员"}, {"PolityDate", "2008-07-01"},
                                        {"Marriage", "已婚"}, {"Literacy", "大学本科"}, {"School", "浙江大学"},
                                        {"Specialty", "计算机"}, {"Hukou", "杭州市西湖区"}, {"Phone1", "0571-88886666"},
                                        {"Mobile", "13905710000"}, {"CodeID", "330106199003150026"},
                                        {"Email", "zhaoxy@example.com"}, {"Address", "杭州市文三路 100 号"},
                                        {"Department", "技术部/软件组"}, {"Technical", "工程师"},
                                        {"Business", "职员"}, {"WorkType", "技术"}, {"Hkgk", "是"},
                                        {"grjl", "2008年毕业于浙江大学\n2008年参加工作\n2015年进入本单位"}};
            // The keys are field names of the form. The multi-line grjl and even PolityDate go in
            // as text; only the two dates below use setDate().
            for (const auto &e : entries)
                form->setText(QString::fromUtf8(e[0]), QString::fromUtf8(e[1]));
            // The same day as in the identity number entered above, whose digits 7 to 14 read
            // 19900315.
            form->setDate(QStringLiteral("BirthDate"), QDate(1990, 3, 15));
            form->setDate(QStringLiteral("JobDate"), QDate(2008, 7, 1));
            form->setText(QStringLiteral("gl"), QStringLiteral("18"));
            form->showStoredPhoto(QStringLiteral("jpg"), jpeg, qh::PhotoRule::OnOpen);
            shoot(&add, out.filePath(QStringLiteral("register.png")));
        }
        {
            // The editing window is not told which employee to show, so the current row is set
            // before it is built.
            list.setCurrentRow(0);
            qh::TfrmEditInfo edit(archive.dm());
            edit.form()->showStoredPhoto(QStringLiteral("jpg"), jpeg, qh::PhotoRule::OnOpen);
            shoot(&edit, out.filePath(QStringLiteral("edit.png")));
            // Long values: each box shows the beginning of its text.
            archive.db().exec(QStringLiteral("update baseinfo set Address=?, Hukou=?, Department=?, School=? where id=?"),
                              {QStringLiteral("吉林省吉林市吉林经济开发区九站街道长江路 1234 号 5 栋 6 单元"),
                               QStringLiteral("吉林省吉林市船营区北京路派出所"),
                               QStringLiteral("生产部/一车间/装配班组/第二小组"), QStringLiteral("吉林化工学院继续教育学院"),
                               list.value(0, QStringLiteral("id"))});
            // The update went straight to the database, so the list still holds the old values.
            // Only after the reload can showRow() fill the open form with the long ones.
            list.reload();
            edit.form()->showRow(list, 0);
            shoot(&edit, out.filePath(QStringLiteral("edit-long.png")));
        }
        {
            qh::TfrmSearchInfo search(archive.dm(), {});
            // Index 4 is the fifth criterion of the box, so the picture depends on the order of
            // its items.
            search.findChild<QComboBox *>(QStringLiteral("cmbCriterion"))->setCurrentIndex(4);
            shoot(&search, out.filePath(QStringLiteral("search.png")));
            qh::TfrmAdvancedSearch advanced(archive.dm(), {});
            shoot(&advanced, out.filePath(QStringLiteral("advanced-search.png")));
            qh::TfrmPicker picker(archive.dm(), qh::PickerCaller::Contract);
            shoot(&picker, out.filePath(QStringLiteral("picker.png")));
            qh::TfrmPickerSearch narrowing(archive.dm());
            shoot(&narrowing, out.filePath(QStringLiteral("picker-search.png")));
            // Declared before the export window, which gets its address, so the grid is destroyed
            // after it.
            qh::DataGrid twin;
            qh::TfrmExportInfo exportWindow(archive.dm(), &twin);
            shoot(&exportWindow, out.filePath(QStringLiteral("export.png")));
        }
        // Closed before the main window starts on the same data object.
        list.close();
    }
    {
        qh::ui::TestRecorder recorder;
        // Registered before the main window is shown, as the login appears while events are
        // processed. It types the initial administrator password, so an archive named by
        // QH_SHOTS_ARCHIVE must accept that password too.
        recorder.onNextDialog([](QDialog *login) {
            login->findChild<QLineEdit *>(QStringLiteral("PasswordEdt"))->setText(qh::initialAdministratorPassword());
            login->findChild<QAbstractButton *>(QStringLiteral("OkBtn"))->click();
        });
        qh::TfrmMain main(bigData ? *bigData : archive.dm());
        QElapsedTimer timer;
        // Connected before show(), so the signal cannot be missed.
        QObject::connect(&main, &qh::TfrmMain::loggedIn, [&timer] {
            std::printf("login to loaded grid: %lld ms\n", static_cast<long long>(timer.elapsed()));
        });
        main.resize(1280, 760);
        // Started right before show(), so the printed time covers the scripted login as well as
        // the loading.
        timer.start();
        main.show();
        // The login and the loading of the grid run inside these rounds, which add up to at least
        // 500 ms.
        for (int i = 0; i < 50; ++i) {
            QApplication::processEvents();
            QThread::msleep(10);
        }
        // Two names, so a run on a large archive does not overwrite the ordinary picture.
        const QString name = big.isEmpty() ? QStringLiteral("main.png") : QStringLiteral("main-large.png");
        // Not done through shoot(), which would close the window that is still needed below.
        main.grab().save(out.filePath(name));
        std::printf("%s\n", qPrintable(out.filePath(name)));
        // If the birthday list does not open, its picture is left out and the run goes on.
        if (qh::TfrmBirthday *birthdays = main.openBirthdayList()) {
            // The end of the range is moved a year ahead before the search, so birthdays can be
            // found whatever the day of the run.
            birthdays->toPicker()->setDate(QDate::currentDate().addYears(1));
            birthdays->search();
            QApplication::processEvents();
            main.grab().save(out.filePath(QStringLiteral("main-birthdays.png")));
            // Closed through its own action, so the pictures that follow show the personnel grid
            // again.
            birthdays->findChild<QAction *>(QStringLiteral("CloseBtn"))->trigger();
            QApplication::processEvents();
        }
        for (qh::DataGrid *grid : main.findChildren<qh::DataGrid *>()) {
            if (!grid->isVisible())
                continue; // the twin grid of the export
            // Both titles are clicked before the picture is taken, so it shows the state after the
            // second click.
            grid->clickTitle(1); // 姓名
            grid->clickTitle(5); // 出生日期, down-marker
            QApplication::processEvents();
            main.grab().save(out.filePath(QStringLiteral("main-sorted.png")));
        }
        qh::App::requestEnd(); // close without the exit question
        main.close();
    }
    {
        // The statistics by department and by age, and the table tab (on the big archive when named).
        qh::DM_Data &statsData = bigData ? *bigData : archive.dm();
        // 7 and 12 are the category numbers that the chart window expects for department and age.
        for (const auto &[category, name] : {std::pair{7, QStringLiteral("stats-department")},
                                             std::pair{12, QStringLiteral("stats-age")}}) {
            qh::TfrmDB_Chart chart(statsData, category);
            shoot(&chart, out.filePath(name + QStringLiteral(".png")));
        }
        // A separate window, because the tab has to be switched before the picture is taken and
        // shoot() closes what it shows.
        qh::TfrmDB_Chart table(statsData, 7);
        table.findChild<QTabWidget *>(QStringLiteral("PageControl"))->setCurrentIndex(1);
        shoot(&table, out.filePath(QStringLiteral("stats-table.png")));
    }
    {
        // The import window before and halfway through an import of 3,000 employees.
        const QString book = archive.file(QStringLiteral("导入.xlsx"));
        // execute() waits until the script has ended, so the workbook is complete before it is
        // chosen. The arguments go over as a list without a shell, so a path with spaces or
        // Chinese characters stays in one piece.
        QProcess::execute(QStringLiteral("/usr/bin/python3"), {QStringLiteral(QH_TESTS_DIR "/support/make_big_sheet.py"),
                                                               book, QStringLiteral("3001"), QStringLiteral("people")});
        qh::ui::TestRecorder recorder;
        recorder.allowUnscripted();
        qh::TfrmImport importWindow(archive.dm());
        shoot(&importWindow, out.filePath(QStringLiteral("import.png")));
        // The answer must be waiting before chooseFile() asks for a file.
        recorder.answerNextFile(book);
        importWindow.chooseFile();
        // The first picture closed the window, so it is opened again for the import.
        importWindow.show();
        bool taken = false;
        auto *label = importWindow.findChild<QLabel *>(QStringLiteral("ProgressLbl"));
        // Called during importRows() with the number of rows done. It captures local variables by
        // reference, so they must live until the import has ended.
        importWindow.setProgressObserver([&](int done) {
            // The count may jump, so the test is for 1500 or more and the flag keeps it to one
            // picture: with calls at 1400, 1600 and 1800 it is taken at 1600. The label text
            // limits it to the import phase itself.
            if (!taken && done >= 1500 && label->text() == QStringLiteral("导入进度：")) {
                taken = true;
                // Lets the window catch up with its latest progress before it is painted.
                QApplication::processEvents();
                importWindow.grab().save(out.filePath(QStringLiteral("import-running.png")));
                std::printf("%s\n", qPrintable(out.filePath(QStringLiteral("import-running.png"))));
            }
        });
        importWindow.importRows();
        importWindow.close();
    }
    {
        // The update import with the changes its sheet makes.
        QStringList numbers;
        // The first three employees in service, by id. Their numbers go into the sheet, so its
        // rows refer to people who exist.
        const qh::ResultSet people = archive.db().query(QStringLiteral("select BID from baseinfo where sflz=0 order by id limit 3"));
        // The first row holds the headings. 编号 names the employee, and the other two columns carry
        // the new values.
        QList<QStringList> rows{{QStringLiteral("编号"), QStringLiteral("联系电话"), QStringLiteral("家庭住址")}};
        // The values are built from the row index: r = 2 gives the phone 0431-88880002, padded to
        // four digits, and the house number 102.
        for (int r = 0; r < people.rowCount(); ++r)
            rows << QStringList{people.text(r, QStringLiteral("BID")), QStringLiteral("0431-8888%1").arg(r, 4, 10, QLatin1Char('0')),
                                QStringLiteral("吉林省长春市朝阳区人民大街%1号").arg(100 + r)};
        const QString book = qh::test::writeSheet(archive.file(QStringLiteral("更新.xlsx")), rows);
        qh::ui::TestRecorder recorder;
        recorder.allowUnscripted();
        qh::TfrmUpdateImport update(archive.dm());
        recorder.answerNextFile(book);
        update.chooseFile();
        // Taken right after the file was chosen. No import step is called, so the picture shows
        // the changes still to be made.
        shoot(&update, out.filePath(QStringLiteral("update-import.png")));
    }
    {
        // The progress window of a long task (an export) over the list it reads.
        qh::TfrmCodeSet list(archive.dm(), qh::codeTableKinds().front());
        list.show();
        // 100 steps in all, of which 40 are reported, so the picture shows a task that is 40
        // percent done. The window belongs to the task, so it is grabbed in place instead of being
        // closed by shoot().
        qh::LongTask task(&list, QStringLiteral("正在导出数据到Excel……"), 100);
        task.advance(40);
        QApplication::processEvents();
        task.window()->grab().save(out.filePath(QStringLiteral("export-progress.png")));
        std::printf("%s\n", qPrintable(out.filePath(QStringLiteral("export-progress.png"))));
    }
    {
        // The wait for a colleague who writes to a server archive.
        qh::TfrmCodeSet list(archive.dm(), qh::codeTableKinds().front());
        list.show();
        // The total is 0 because a wait for somebody else has no known number of steps.
        qh::LongTask task(&list, qh::archiveBusyText(QStringLiteral("操作员“张三”（hr-pc2）")), 0);
        task.advance(0);
        QApplication::processEvents();
        task.window()->grab().save(out.filePath(QStringLiteral("server-busy.png")));
        std::printf("%s\n", qPrintable(out.filePath(QStringLiteral("server-busy.png"))));
    }
    {
        // The program's own file dialog, as every chooser shows it.
        QFileDialog files(nullptr, QStringLiteral("导出到Excel"), QDir::homePath(), QStringLiteral("Excel 工作簿 (*.xlsx)"));
        files.setAcceptMode(QFileDialog::AcceptSave);
        // Applied after the mode is set and before the dialog is shown. The dialog has to be one
        // that Qt draws itself, as grab() cannot picture a native dialog of the platform.
        qh::ui::prepareFileDialog(files);
        shoot(&files, out.filePath(QStringLiteral("file-dialog.png")));
    }
    return 0;
}
