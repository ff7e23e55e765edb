/*
 * Shows the pages of a prepared report one at a time and offers search, printing, PDF export and
 * page setup. The engine lays out and paints the pages; this window keeps only the current page,
 * the zoom factor and whether that factor follows the window's width. Navigation, zoom and search
 * change this state and end in render, which paints the page anew. The constructor already
 * renders, so the engine must be prepared before the window is created, as showReportPreview does.
 */
#include "TfrmPreview.h"

#include "data/DbError.h"

#include "ReportEngine.h"
#include "ui/BusyCursor.h"
#include "ui/LongTask.h"
#include "ui/RunCommand.h"
#include "ui/Dialogs.h"
#include "ui/Msg.h"
#include "ui/WidgetKit.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QScreen>
#include <QToolBar>
#include <QVBoxLayout>

namespace qh {

namespace {
// Zoom factors offered, 1.0 being the printed size; 0 fits the page's width
// into the window (at most the printed size), the way a preview opens.
constexpr double kFitWidth = 0;
// The factor is stored as item data and passed to setZoom. The page width entry comes first
// because the constructor selects index 0 and starts with that zoom.
const std::pair<const char *, double> kZooms[] = {{"页宽", kFitWidth}, {"50%", 0.5}, {"75%", 0.75}, {"100%", 1.0},
                                                  {"150%", 1.5}, {"200%", 2.0}};
}

TfrmPreview::TfrmPreview(ReportEngine &engine, QWidget *parent) : ModalWindow(parent), m_engine(engine)
{
    setObjectName(QStringLiteral("frmPreview"));
    setWindowTitle(QStringLiteral("打印预览"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setProperty(kResizableWindow, true);

    auto *bar = new QToolBar(this);
    const QList<QAction *> nav = addToolButtons(bar, {{"首页", "FirstBtn"}, {"上页", "PriorBtn"}, {"下页", "NextBtn"},
                                                      {"末页", "LastBtn"}});
    m_pageLabel = new QLabel(bar);
    m_pageLabel->setObjectName(QStringLiteral("PageLbl"));
    m_pageLabel->setMinimumWidth(110);
    m_pageLabel->setAlignment(Qt::AlignCenter);
    bar->addWidget(m_pageLabel);
    m_zoomBox = new QComboBox(bar);
    m_zoomBox->setObjectName(QStringLiteral("ZoomCmb"));
    for (const auto &[caption, factor] : kZooms)
        m_zoomBox->addItem(QString::fromUtf8(caption), factor);
    m_zoomBox->setCurrentIndex(0);
    bar->addWidget(m_zoomBox);
    bar->addSeparator();
    const QList<QAction *> work = addToolButtons(bar, {{"打印(&P)", "PrintBtn"}, {"页面设置", "PageSetupBtn"},
                                                       {"导出PDF", "PdfBtn"}});
    bar->addSeparator();
    m_findText = new QLineEdit(bar);
    m_findText->setObjectName(QStringLiteral("FindEdt"));
    m_findText->setPlaceholderText(QStringLiteral("查找内容"));
    m_findText->setMaximumWidth(160);
    bar->addWidget(m_findText);
    const QList<QAction *> tail = addToolButtons(bar, {{"查找", "FindBtn"}, {"关闭(&X)", "CloseBtn"}});

    m_pageImage = new QLabel(this);
    m_pageImage->setObjectName(QStringLiteral("PageImage"));
    m_pageImage->setAlignment(Qt::AlignCenter);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidget(m_pageImage);
    // The label fills the viewport, so a page smaller than the window is centred, while a larger
    // one gets scroll bars.
    m_scroll->setWidgetResizable(true);
    m_scroll->setAlignment(Qt::AlignCenter);
    m_scroll->setBackgroundRole(QPalette::Dark);
    // The viewport's own resize events are needed, because its width also changes when a scroll
    // bar appears.
    m_scroll->viewport()->installEventFilter(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(bar);
    layout->addWidget(m_scroll, 1);
    openLarge(this); // a page at 100% needs room

    connect(nav[0], &QAction::triggered, this, [this] { showPage(0); });
    // Moving past either end is harmless, as showPage limits the number.
    connect(nav[1], &QAction::triggered, this, [this] { showPage(m_page - 1); });
    connect(nav[2], &QAction::triggered, this, [this] { showPage(m_page + 1); });
    connect(nav[3], &QAction::triggered, this, [this] { showPage(m_engine.pageCount() - 1); });
    // Connected after the first index was set, so filling the box doesn't render before the page
    // label exists.
    connect(m_zoomBox, &QComboBox::currentIndexChanged, this,
            [this](int index) { setZoom(m_zoomBox->itemData(index).toDouble()); });
    connect(work[0], &QAction::triggered, this, &TfrmPreview::printPages);
    connect(work[1], &QAction::triggered, this, &TfrmPreview::pageSetup);
    connect(work[2], &QAction::triggered, this, &TfrmPreview::savePdf);
    connect(tail[0], &QAction::triggered, this, [this] {
        if (!m_findText->text().isEmpty() && !findText(m_findText->text()))
            Msg::info(QStringLiteral("没有找到“%1”。").arg(m_findText->text()));
    });
    connect(m_findText, &QLineEdit::returnPressed, tail[0], &QAction::trigger);
    connect(tail[1], &QAction::triggered, this, &QDialog::reject);
    // The first render; it needs all widgets used by render and fitWidthZoom.
    setZoom(kFitWidth);
}

// Paints the current page at the screen's resolution times the zoom. At 96 dpi and 100% that is
// 3.78 dots per millimetre, so a page 210 mm wide becomes 794 pixels.
QPixmap TfrmPreview::pagePixmap() const
{
    const double dpi = screen() ? screen()->logicalDotsPerInch() : 96.0;
    const double dotsPerMm = dpi / 25.4 * m_zoom;
    QImage image((m_engine.pageSizeMm() * dotsPerMm).toSize(), QImage::Format_RGB32);
    // Qt derives the image's resolution from these values, and fonts given in points are sized by
    // it.
    image.setDotsPerMeterX(int(dotsPerMm * 1000));
    image.setDotsPerMeterY(int(dotsPerMm * 1000));
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    m_engine.paintPage(painter, m_page, dotsPerMm);
    painter.end();
    return QPixmap::fromImage(image);
}

// Page numbers count from 0 inside and from 1 in the label; a report without pages shows 0 / 0.
void TfrmPreview::render()
{
    m_pageImage->setPixmap(pagePixmap());
    m_pageLabel->setText(QStringLiteral("第 %1 / %2 页").arg(m_engine.pageCount() ? m_page + 1 : 0).arg(m_engine.pageCount()));
}

void TfrmPreview::showPage(int page)
{
    // Without pages the upper limit below would be -1, less than the lower one.
    if (m_engine.pageCount() == 0)
        return;
    m_page = qBound(0, page, m_engine.pageCount() - 1);
    render();
}

// Takes a factor or kFitWidth. The fitted factor is computed here and again by eventFilter
// whenever the viewport's width calls for it; a fixed factor is kept between 0.25 and 4.
void TfrmPreview::setZoom(double zoom)
{
    m_fitWidth = zoom == kFitWidth;
    m_zoom = m_fitWidth ? fitWidthZoom() : qBound(0.25, zoom, 4.0);
    render();
}

// Factor at which the page fills the available width, but no more than its printed size. A page of
// 794 pixels in a viewport of 604 has 600 to use and gets about 0.76.
double TfrmPreview::fitWidthZoom() const
{
    const double dpi = screen() ? screen()->logicalDotsPerInch() : 96.0;
    const double pageWidth = m_engine.pageSizeMm().width() * dpi / 25.4;
    // The scroll area's width before it is laid out is that of the window.
    const int room = (m_scroll->viewport()->isVisible() ? m_scroll->viewport()->width() : width() - 24) - 4;
    // Without a usable width there is nothing to divide by or fit into, so the printed size is
    // used.
    if (pageWidth <= 0 || room <= 0)
        return 1.0;
    return qBound(0.25, room / pageWidth, 1.0);
}

bool TfrmPreview::eventFilter(QObject *watched, QEvent *event)
{
    // The page follows the room the scroll area gives it, which the window's
    // layout settles after the window's own resize.
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize && m_fitWidth) {
        const double fitted = fitWidthZoom();
        // A new pixmap can show or hide a scroll bar and so resize the viewport again; rendering
        // only on a real change lets this settle.
        if (!qFuzzyCompare(fitted, m_zoom)) {
            m_zoom = fitted;
            render();
        }
    }
    // The event is only observed, and the base class still decides about it.
    return ModalWindow::eventFilter(watched, event);
}

// Searches from the page after the current one, wraps round and tries the current page last, so
// repeating a search moves on to the next match. On page index 3 of 5 the order is 4, 0, 1, 2, 3.
// The match is case sensitive and must lie within a single text of the page. Without pages the
// loop doesn't run.
bool TfrmPreview::findText(const QString &text)
{
    const int pages = m_engine.pageCount();
    for (int step = 1; step <= pages; ++step) {
        const int page = (m_page + step) % pages;
        for (const QString &t : m_engine.pageTexts(page)) {
            if (t.contains(text)) {
                showPage(page);
                return true;
            }
        }
    }
    return false;
}

// Tells the user itself when the template is missing, so a caller only has to stop on false.
bool templateAvailable(const QString &file)
{
    if (ReportEngine::templateExists(file))
        return true;
    Msg::warning(ReportEngine::missingTemplateMessage(file), QStringLiteral("报表文件丢失"));
    return false;
}

// False also when the user leaves the file dialog without a name.
bool TfrmPreview::savePdf()
{
    const QString file = Dialogs::saveFileInDocuments(
        this, QStringLiteral("导出PDF"), FileFilter(QStringLiteral("PDF 文件 (*.pdf)")),
        m_engine.title() + QStringLiteral(".pdf"));
    if (file.isEmpty())
        return false;
    // A stopped export leaves no partial file, and an earlier file as it was.
    return runLongWork({this, QStringLiteral("正在导出PDF……"), m_engine.pageCount()},
                       [&](LongTask &task) { m_engine.exportPdf(file, [&task](int page) { task.advance(page); }); });
}

void TfrmPreview::printPages()
{
    QPrinter printer(QPrinter::HighResolution);
    const ReportPage &page = m_engine.reportTemplate().page;
    // Set before the dialog, so that it opens with the template's paper. The printer gets no
    // margins of its own.
    printer.setPageLayout(QPageLayout(QPageSize(page.size), page.orientation, QMarginsF(), QPageLayout::Millimeter));
    // Puts the origin at the corner of the paper instead of the printable area.
    printer.setFullPage(true);
    // The print queue and a print-to-file show the printout's title.
    printer.setDocName(m_engine.title());
    printer.setCreator(QStringLiteral("青禾人事档案管理系统"));
    QPrintDialog dialog(&printer, this);
    if (runModal(&dialog) != QDialog::Accepted)
        return;
    runLongWork({this, QStringLiteral("正在打印……"), m_engine.pageCount()}, [&](LongTask &task) {
        // The callback runs with a page number as printing proceeds, and a stop request is looked
        // at each time before progress is reported.
        m_engine.printTo(printer, [&task, &printer](int page) {
            if (task.cancelRequested())
                printer.abort(); // nothing of a stopped job reaches the printer
            task.advance(page);
        });
    });
}

void TfrmPreview::pageSetup()
{
    ReportPage &page = m_engine.reportTemplate().page;
    // This printer prints nothing; it only carries the page layout into the dialog and back.
    QPrinter printer;
    printer.setPageLayout(QPageLayout(QPageSize(page.size), page.orientation, page.margins, QPageLayout::Millimeter));
    QPageSetupDialog dialog(&printer, this);
    if (runModal(&dialog) != QDialog::Accepted)
        return;
    const QPageLayout layout = printer.pageLayout();
    // Changes the template in memory, which the engine reads; the file isn't written here.
    page.size = layout.pageSize().id();
    page.orientation = layout.orientation();
    page.margins = layout.margins(QPageLayout::Millimeter);
    // Size and margins decide what fits on a page, so the report is laid out again. The page count
    // may have changed, hence the return to the first page.
    m_engine.prepare();
    showPage(0);
}

void showReportPreview(ReportEngine &engine, QWidget *parent)
{
    {
        // The inner block ends the busy cursor before the preview opens; otherwise it would stay
        // for as long as the window is shown.
        BusyCursor busy;
        engine.prepare();
    }
    TfrmPreview preview(engine, parent);
    runModal(&preview);
}

} // namespace qh
