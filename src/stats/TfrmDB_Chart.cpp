#include "TfrmDB_Chart.h"
#include "data/OutputFile.h"

#include "admin/CheckPermission.h"
#include "export/TDBGridToExcel.h"
#include "data/DM_Data.h"
#include "data/DbError.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "ui/Msg.h"
#include "ui/RunCommand.h"
#include "ui/WidgetKit.h"

#include <QBarCategoryAxis>
#include <QHorizontalBarSeries>
#include <cmath>
#include <QScrollArea>
#include <QStackedBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegend>
#include <QLinearGradient>
#include <QPushButton>
#include <QBuffer>
#include <QSignalBlocker>
#include <QStandardPaths>
#include <QTabWidget>
#include <QValueAxis>
#include <QVBoxLayout>

namespace qh {

namespace {

constexpr int kChartTab = 0;
// Up to this many groups stand upright with a legend; more lie in a tall chart.
constexpr int kUprightGroups = 16;
constexpr int kTableTab = 1;

// Bar colours in turn; each bar gets its own.
const QColor kBarColours[] = {QColor(0xE5, 0x39, 0x35), QColor(0x1E, 0x88, 0xE5), QColor(0x43, 0xA0, 0x47),
                              QColor(0xFB, 0x8C, 0x00), QColor(0x8E, 0x24, 0xAA), QColor(0x00, 0xAC, 0xC1),
                              QColor(0xFD, 0xD8, 0x35), QColor(0x6D, 0x4C, 0x41), QColor(0xD8, 0x1B, 0x60),
                              QColor(0x39, 0x49, 0xAB), QColor(0x7C, 0xB3, 0x42), QColor(0x54, 0x6E, 0x7A)};

} // namespace

TfrmDB_Chart::TfrmDB_Chart(DM_Data &data, int category, QWidget *parent) : ModalWindow(parent), m_data(data)
{
    setObjectName(QStringLiteral("frmDB_Chart"));
    setWindowTitle(QStringLiteral("统计分析图表"));
    setProperty(kResizableWindow, true);

    auto *group = new QGroupBox(this);
    auto *groupLayout = new QVBoxLayout(group);
    auto *top = new QHBoxLayout;
    m_category = new QComboBox(group);
    m_category->setObjectName(QStringLiteral("cmbCategory"));
    m_captions = statCategoryCaptions(data.UniCon1());
    m_category->addItems(m_captions);
    m_category->setMaxVisibleItems(13);
    top->addWidget(new QLabel(QStringLiteral("统计选项："), group));
    top->addWidget(m_category);
    top->addStretch();
    groupLayout->addLayout(top);

    m_tabs = new QTabWidget(group);
    m_tabs->setObjectName(QStringLiteral("PageControl"));
    m_chartView = new QChartView(new QChart, m_tabs);
    m_chartView->setObjectName(QStringLiteral("DBChart"));
    m_chartView->setRenderHint(QPainter::Antialiasing);
    m_chartView->setMinimumWidth(760);
    auto *chartScroll = new QScrollArea(m_tabs);
    chartScroll->setWidget(m_chartView);
    chartScroll->setWidgetResizable(true);
    chartScroll->setMinimumSize(800, 470);
    m_table = new DataGrid(m_tabs);
    m_table->setObjectName(QStringLiteral("ListView"));
    m_tabs->addTab(chartScroll, QStringLiteral(" 统计图 "));
    m_tabs->addTab(m_table, QStringLiteral(" 统计表 "));
    groupLayout->addWidget(m_tabs, 1);

    m_savePicture = namedButton(this, QStringLiteral("保存图片(&S)"), "btnSavePicture");
    m_export = namedButton(this, QStringLiteral("导出EXCEL(&E)"), "btnExport");
    QPushButton *close = namedButton(this, QStringLiteral("关闭(&C)"), "btnClose");
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group, 1);
    layout->addLayout(buttonRow({m_savePicture, m_export, close}));

    connect(m_category, &QComboBox::currentIndexChanged, this, &TfrmDB_Chart::chooseCategory);
    connect(m_tabs, &QTabWidget::currentChanged, this, &TfrmDB_Chart::followTab);
    connect(m_savePicture, &QPushButton::clicked, this, &TfrmDB_Chart::savePicture);
    connect(m_export, &QPushButton::clicked, this, &TfrmDB_Chart::exportTable);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    followTab(kChartTab);
    // The menu item checked the preset's permission already.
    const int preset = qBound(0, category, int(statCategories().size()) - 1);
    {
        const QSignalBlocker quiet(m_category);
        m_category->setCurrentIndex(preset);
    }
    showCategory(preset);
    resize(900, 640);
}

void TfrmDB_Chart::chooseCategory(int category)
{
    if (category < 0 || category == m_shown)
        return;
    if (!CheckPermission(QLatin1String(statCategories().at(category).permission))) {
        // What is selected stays what is shown.
        const QSignalBlocker quiet(m_category);
        m_category->setCurrentIndex(m_shown);
        return;
    }
    showCategory(category);
}

void TfrmDB_Chart::showCategory(int category)
{
    runCommand([&] {
        m_statistic = computeStatistic(m_data.UniCon1(), category);
        m_shown = category;
        rebuildChart();
        rebuildTable();
    });
}

namespace {

// The count axis reads in "0.#": whole numbers, halves where the largest group
// is small (never "0 1 1 2 2", whole-number labels over half steps); room is
// left beside the longest bar for its count.
void setCountScale(QValueAxis *axis, qint64 highest, bool countsBeside)
{
    axis->setLabelFormat(QStringLiteral("%.10g"));
    const double top = double(qMax<qint64>(1, highest)) * (countsBeside ? 1.15 : 1.0);
    if (highest <= 5) {
        axis->setRange(0, std::ceil(top * 2.0) / 2.0);
        axis->setTickType(QValueAxis::TicksDynamic);
        axis->setTickAnchor(0);
        axis->setTickInterval(0.5);
    } else {
        axis->setRange(0, top);
        axis->applyNiceNumbers();
    }
}

} // namespace

void TfrmDB_Chart::rebuildChart()
{
    QChart *chart = m_chartView->chart();
    chart->removeAllSeries();
    for (QAbstractAxis *axis : chart->axes())
        chart->removeAxis(axis);
    // The chart draws its title as rich text, which runs blanks together:
    // "年    龄" keeps its four as no-break spaces.
    chart->setTitle(statTitle(m_captions.value(m_shown)).replace(QLatin1Char(' '), QChar(0x00A0)));
    QFont titleFont = chart->titleFont();
    titleFont.setPointSize(12);
    titleFont.setBold(true);
    chart->setTitleFont(titleFont);

    // Few groups: one upright bar per group, each in its own colour (a stacked
    // series with one set per group, non-zero only in its own category), the
    // legend saying "label：count". Many groups (民族, the department paths): one
    // horizontal bar per group in a tall, scrolling chart, its count beside it
    // and "label：count" on the axis, so that every group stays readable
    // however small its bar.
    const QVector<StatGroup> &groups = m_statistic.groups;
    const bool many = groups.size() > kUprightGroups;
    const auto labelOf = [](const StatGroup &g) { return g.label.isEmpty() ? QStringLiteral("（空）") : g.label; };
    const auto withCount = [&labelOf](const StatGroup &g) { return QStringLiteral("%1：%2").arg(labelOf(g)).arg(g.count); };
    QAbstractBarSeries *series = nullptr;
    QStringList labels;
    qint64 highest = 0;
    for (const StatGroup &g : groups)
        highest = qMax(highest, g.count);
    if (many) {
        series = new QHorizontalBarSeries;
        auto *bars = new QBarSet(QStringLiteral("人数"));
        // Horizontal categories count from the bottom: the first group goes last, so it shows on top.
        for (auto it = groups.crbegin(); it != groups.crend(); ++it) {
            labels << withCount(*it);
            *bars << double(it->count);
        }
        const QColor colour = kBarColours[1];
        bars->setBrush(colour.lighter(120));
        bars->setPen(QPen(colour.darker(130)));
        bars->setLabelColor(Qt::black);
        series->append(bars);
        series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    } else {
        series = new QStackedBarSeries;
        for (int i = 0; i < groups.size(); ++i) {
            labels << labelOf(groups[i]);
            auto *bar = new QBarSet(withCount(groups[i]));
            for (int j = 0; j < groups.size(); ++j)
                *bar << (j == i ? double(groups[i].count) : 0.0);
            const QColor colour = kBarColours[i % std::size(kBarColours)];
            QLinearGradient gradient(0, 0, 1, 0);
            gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
            gradient.setColorAt(0, colour.lighter(150));
            gradient.setColorAt(1, colour.darker(115));
            bar->setBrush(gradient);
            bar->setPen(QPen(colour.darker(130)));
            bar->setLabelColor(Qt::black);
            series->append(bar);
        }
        series->setLabelsPosition(QAbstractBarSeries::LabelsInsideEnd);
    }
    series->setBarWidth(0.7);
    series->setLabelsVisible(true);
    series->setLabelsFormat(QStringLiteral("@value"));
    chart->addSeries(series);

    auto *types = new QBarCategoryAxis;
    types->append(labels);
    types->setTitleText(QStringLiteral("类型"));
    types->setTitleVisible(!groups.isEmpty()); // an empty archive has no categories to title
    auto *people = new QValueAxis;
    people->setTitleText(QStringLiteral("人数"));
    setCountScale(people, highest, many);
    chart->addAxis(types, many ? Qt::AlignLeft : Qt::AlignBottom);
    chart->addAxis(people, many ? Qt::AlignBottom : Qt::AlignLeft);
    series->attachAxis(types);
    series->attachAxis(people);

    // The legend lists labels with their counts while it has room; beyond, the
    // axis labels and the marks on the bars say the same.
    chart->legend()->setVisible(!many);
    chart->legend()->setAlignment(Qt::AlignRight);
    m_chartView->setMinimumHeight(many ? 120 + 26 * int(groups.size()) : 440);
}

void TfrmDB_Chart::rebuildTable()
{
    // The lines go through a list like every other grid's, so that the grid and
    // the exporter treat them alike; they are computed here, not read by a
    // statement, so any number of groups fits.
    QList<QVariantList> lines;
    lines.reserve(m_statistic.groups.size());
    for (const StatGroup &g : m_statistic.groups)
        lines.append({g.label, g.count, shareText(g.count, m_statistic.total)});
    m_rows.openRows(m_data.UniCon1(), {QStringLiteral("Label"), QStringLiteral("Count"), QStringLiteral("Share")},
                    lines);
    const QString caption = m_captions.value(m_shown); // "年    龄" keeps its blanks
    m_table->setColumns({{QStringLiteral("Label"), caption, 200},
                         {QStringLiteral("Count"), QStringLiteral("人数"), 100, ColumnKind::Number},
                         {QStringLiteral("Share"), QStringLiteral("所占百分比(%)"), 150}});
    m_table->setList(&m_rows);
}

void TfrmDB_Chart::followTab(int tab)
{
    m_savePicture->setEnabled(tab == kChartTab);
    m_export->setEnabled(tab == kTableTab);
}

bool TfrmDB_Chart::savePicture()
{
    if (m_tabs->currentIndex() != kChartTab)
        return false;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QString file = Dialogs::saveFile(this, QStringLiteral("保存图片"),
                                     FileFilter(QStringLiteral("位图文件 (*.bmp);;PNG 图片 (*.png)")),
                                     StartPlace(QDir(documents.isEmpty() ? QDir::homePath() : documents)
                                                    .filePath(QStringLiteral("统计图.bmp"))));
    if (file.isEmpty())
        return false;
    QString format = QFileInfo(file).suffix().toLower();
    if (format != QLatin1String("bmp") && format != QLatin1String("png")) {
        file += QStringLiteral(".bmp");
        format = QStringLiteral("bmp");
    }
    const QImage picture = m_chartView->grab().toImage();
    QByteArray encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    bool saved = picture.save(&buffer, format.toLatin1().constData());
    if (saved) {
        try {
            OutputFile::writeWhole(file, encoded);
        } catch (const AppError &) {
            saved = false;
        }
    }
    if (!saved)
        Msg::error(QStringLiteral("图片没有保存：无法写入文件“%1”。").arg(QDir::toNativeSeparators(file)));
    return saved;
}

void TfrmDB_Chart::exportTable()
{
    if (!Msg::ask(QStringLiteral("确实要导出数据到EXCEL文件吗？")))
        return;
    TDBGridToExcel exporter(this);
    exporter.Grid = true;
    exporter.DefaultName = statTitle(m_captions.value(m_shown).remove(QLatin1Char(' ')));
    exporter.PercentFields = {QStringLiteral("Share")};
    exporter.ExportGrid(m_table);
}

} // namespace qh
