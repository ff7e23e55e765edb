/*
 * Lets the user edit a report template on a scaled canvas beside a property panel. The canvas and
 * the window work on the same template, owned by the engine, so each edit changes it at once,
 * while the file is written only by save. The selection is a pair of indices held by the canvas: a
 * change of it emits selectionChanged, which refills the panel, and a panel edit is written back
 * through selected(). Code that inserts or removes bands or objects must therefore set the
 * selection again afterwards. Template positions are millimetres, and only drawing and mouse
 * handling convert them to pixels.
 */
#include "TfrmDesigner.h"

#include "ReportEngine.h"
#include "ui/Dialogs.h"
#include "ui/Msg.h"
#include "ui/WidgetKit.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSpinBox>
#include <QToolBar>
#include <QVBoxLayout>

namespace qh {

namespace {

// One entry for each BandKind, read both by bandCaption and by the band combo box of the toolbar.
// The literals are UTF-8 and need fromUtf8 when turned into a QString.
const std::pair<BandKind, const char *> kBandCaptions[] = {
    {BandKind::ReportTitle, "报表标题"}, {BandKind::PageHeader, "页眉"},       {BandKind::ColumnHeader, "栏目标题"},
    {BandKind::MasterData, "主数据"},    {BandKind::PageFooter, "页脚"},       {BandKind::ReportSummary, "报表合计"}};

// Looks the kind up in kBandCaptions; a kind without an entry gives an empty string.
QString bandCaption(BandKind kind)
{
    for (const auto &[k, caption] : kBandCaptions) {
        if (k == kind)
            return QString::fromUtf8(caption);
    }
    return {};
}

// Grid that mouse drags are rounded to, in millimetres. The geometry spin boxes step by the same
// 0.5.
constexpr double kSnapMm = 0.5;

// Rounds to the nearest grid line by counting whole steps: 3.3 mm is 6.6 steps, rounds to 7 and
// gives 3.5 mm.
double snap(double mm)
{
    return qRound(mm / kSnapMm) * kSnapMm;
}

} // namespace

// ---------------------------------------------------------------- canvas

DesignerCanvas::DesignerCanvas(ReportTemplate &report, QWidget *parent) : QWidget(parent), m_report(report)
{
    setObjectName(QStringLiteral("DesignCanvas"));
    setMouseTracking(true);
    setAutoFillBackground(true);
    // The canvas needs its size from the start, because bandRect takes the band width from the
    // widget's width.
    refresh();
}

// Recomputes the fixed size from the page and the bands, so it must run after a band is added or
// removed. Moving an object only needs update().
void DesignerCanvas::refresh()
{
    const QSizeF page = m_report.page.sizeMm();
    // Only the area between the left and right margins is shown: a page 210 mm wide with margins
    // of 15 mm leaves 180 mm, or 630 pixels.
    const double width = page.width() - m_report.page.margins.left() - m_report.page.margins.right();
    double height = 0;
    for (const ReportBand &b : m_report.bands)
        height += kBandCaption + b.height * kPixelsPerMm;
    // The 2 extra pixels leave room for the outline at the right and bottom edges; bandRect takes
    // them off the width again.
    setFixedSize(int(width * kPixelsPerMm) + 2, int(height) + 2);
    update();
}

// Area of a band below its caption strip, found by adding up the bands above it. With a first band
// of 10 mm, the second starts at 16 + 35 + 16 = 67 pixels. The index must be that of an existing
// band.
QRectF DesignerCanvas::bandRect(int band) const
{
    double y = 0;
    for (int i = 0; i < band; ++i)
        y += kBandCaption + m_report.bands[i].height * kPixelsPerMm;
    return QRectF(0, y + kBandCaption, width() - 2, m_report.bands[band].height * kPixelsPerMm);
}

// Object positions count from the top left of the band's area, not of its caption, so a band can
// move up or down without its objects being changed. Both indices must exist.
QRectF DesignerCanvas::objectRect(int band, int object) const
{
    const QRectF area = bandRect(band);
    const QRectF mm = m_report.bands[band].objects[object].rect;
    return QRectF(area.left() + mm.x() * kPixelsPerMm, area.top() + mm.y() * kPixelsPerMm, mm.width() * kPixelsPerMm,
                  mm.height() * kPixelsPerMm);
}

// Null when nothing or only a band is selected, as the object index is then -1, and also when an
// index lies past the end of its list. The pointer goes straight into the template's list, so
// don't keep it across an insertion or removal.
ReportObject *DesignerCanvas::selected()
{
    if (m_band < 0 || m_band >= m_report.bands.size() || m_object < 0 ||
        m_object >= m_report.bands[m_band].objects.size())
        return nullptr;
    return &m_report.bands[m_band].objects[m_object];
}

// Stores the indices unchecked; -1 stands for no band or no object. The signal is sent even when
// the selection stays the same, which lets callers use it to refill the panel after changing the
// lists.
void DesignerCanvas::select(int band, int object)
{
    m_band = band;
    m_object = object;
    update();
    emit selectionChanged();
}

// Draws from the template on each call and keeps nothing between calls. Objects are painted in
// list order, so a later one covers an earlier one; mousePressEvent searches in reverse to match.
void DesignerCanvas::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    for (int b = 0; b < m_report.bands.size(); ++b) {
        const ReportBand &band = m_report.bands[b];
        const QRectF area = bandRect(b);
        const QRectF caption(0, area.top() - kBandCaption, area.width(), kBandCaption);
        // The caption is highlighted for the selected band, also when the selection is one of its
        // objects.
        p.fillRect(caption, b == m_band ? QColor(0xc8, 0xdc, 0xf0) : QColor(0xe8, 0xe8, 0xe8));
        p.setPen(Qt::darkGray);
        p.setFont(QFont(font().family(), 8));
        p.drawText(caption.adjusted(4, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, bandCaption(band.kind));
        p.setPen(QPen(QColor(0xb0, 0xb0, 0xb0), 1, Qt::DashLine));
        p.drawRect(area);
        for (int o = 0; o < band.objects.size(); ++o) {
            const ReportObject &object = band.objects[o];
            const QRectF r = objectRect(b, o);
            // The pen is set anew for each object, because the selection marks of the previous one
            // leave a blue dashed pen behind.
            p.setPen(QPen(Qt::black, 1));
            switch (object.kind) {
            case ObjectKind::Line:
                p.drawLine(r.topLeft(), r.bottomRight());
                break;
            case ObjectKind::Rectangle:
                p.drawRect(r);
                break;
            case ObjectKind::Picture:
                p.fillRect(r, QColor(0xf4, 0xf4, 0xf4));
                p.drawText(r, Qt::AlignCenter, QStringLiteral("图片\n[%1]").arg(object.field));
                break;
            case ObjectKind::Memo: {
                // The font at the canvas scale: a point is 25.4 / 72 mm.
                QFont f = object.font;
                // A 9 point font becomes 9 * 25.4 / 72 * 3.5 = 11.1, so 11 pixels. A font defined
                // in pixels reports a point size of -1, and qMax keeps the result at a valid 1
                // pixel or more.
                f.setPixelSize(qMax(1, qRound(object.font.pointSizeF() * 25.4 / 72.0 * kPixelsPerMm)));
                p.setFont(f);
                // The text is drawn as stored, so placeholders such as [PAGE#] appear literally
                // here.
                p.drawText(r.adjusted(2, 0, -2, 0), int(object.alignment) | (object.wordWrap ? Qt::TextWordWrap : 0),
                           object.text);
                break;
            }
            }
            drawObjectFrame(p, r, object.frame);
            if (b == m_band && o == m_object) {
                p.setPen(QPen(QColor(0x20, 0x60, 0xd0), 1, Qt::DashLine));
                p.drawRect(r.adjusted(-1, -1, 1, 1));
                // The handle covers the lower right corner, from 4 pixels inside to 3 pixels
                // outside. Its place belongs with the resize test in mousePressEvent.
                p.fillRect(QRectF(r.bottomRight() - QPointF(4, 4), QSizeF(7, 7)), QColor(0x20, 0x60, 0xd0));
            }
        }
    }
}

// Selects what lies under the pointer and prepares a drag. Objects are tried before bands, and
// both loops over objects run backwards so that the one painted on top wins.
void DesignerCanvas::mousePressEvent(QMouseEvent *event)
{
    const QPointF at = event->position();
    for (int b = int(m_report.bands.size()) - 1; b >= 0; --b) {
        for (int o = int(m_report.bands[b].objects.size()) - 1; o >= 0; --o) {
            // The target is a little larger than the object. A horizontal line has no height and
            // could not be hit otherwise, and the resize handle sticks out past the corner.
            const QRectF r = objectRect(b, o).adjusted(-3, -3, 4, 4);
            if (!r.contains(at))
                continue;
            select(b, o);
            // A press within 8 pixels of the lower right corner resizes, and one elsewhere on the
            // object moves it.
            m_drag = QLineF(at, objectRect(b, o).bottomRight()).length() < 8 ? Drag::Resize : Drag::Move;
            m_dragStart = at;
            // The rectangle at the press, in millimetres, is the base for the whole drag.
            m_startRect = m_report.bands[b].objects[o].rect;
            return;
        }
    }
    // A click on a band (not on an object) selects the band alone.
    for (int b = 0; b < m_report.bands.size(); ++b) {
        // The area is extended upwards by the caption, so a click on the band's name selects it as
        // well.
        if (bandRect(b).adjusted(0, -kBandCaption, 0, 0).contains(at)) {
            select(b, -1);
            return;
        }
    }
    // A click below the last band clears the selection, which disables the property panel.
    select(-1, -1);
}

// Applies the drag to the template while the button is held, so the panel follows through the
// changed signal.
void DesignerCanvas::mouseMoveEvent(QMouseEvent *event)
{
    ReportObject *object = selected();
    // Mouse tracking also delivers moves without a pressed button, and a press on an empty part of
    // a band leaves no object to change.
    if (m_drag == Drag::None || !object || !(event->buttons() & Qt::LeftButton))
        return;
    // The distance is measured from the press and not from the previous move, so rounding to the
    // grid doesn't add up and small steps aren't lost. From x = 2 mm, 10 pixels to the right are
    // 2.86 mm, giving 4.86, which snaps to 5.
    const QPointF delta = (event->position() - m_dragStart) / kPixelsPerMm;
    if (m_drag == Drag::Move) {
        // The position can't go left of or above the band's area, but it isn't limited to the
        // right or below.
        object->rect.moveTopLeft(QPointF(snap(qMax(0.0, m_startRect.x() + delta.x())),
                                         snap(qMax(0.0, m_startRect.y() + delta.y()))));
    } else {
        // Each side stays at least 1 mm long, so a drag past the opposite corner can't produce a
        // negative size.
        object->rect.setSize(QSizeF(snap(qMax(1.0, m_startRect.width() + delta.x())),
                                    snap(qMax(1.0, m_startRect.height() + delta.y()))));
    }
    update();
    emit changed();
}

// Ends the drag; the template already holds the last position.
void DesignerCanvas::mouseReleaseEvent(QMouseEvent *)
{
    m_drag = Drag::None;
}

// ---------------------------------------------------------------- window

TfrmDesigner::TfrmDesigner(ReportEngine &engine, const QStringList &fields, QWidget *parent)
    : ModalWindow(parent), m_engine(engine)
{
    setObjectName(QStringLiteral("frmDesigner"));
    setWindowTitle(QStringLiteral("报表设计 - ") + QFileInfo(engine.fileName()).fileName());
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setProperty(kResizableWindow, true);
    openLarge(this); // a page at 100% needs room
    ReportTemplate &report = engine.reportTemplate();
    // The check is skipped when no field names were passed, since each field in the template would
    // then count as unknown.
    if (!fields.isEmpty()) {
        // Fields the list does not supply print empty: the designer says which, before any change.
        const QStringList unknown = engine.unknownFields(fields);
        if (!unknown.isEmpty())
            Msg::warning(QStringLiteral("报表中的以下字段在数据中不存在，打印时为空：\n[%1]")
                             .arg(unknown.join(QStringLiteral("]、["))),
                         QStringLiteral("提醒"), parent);
    }

    auto *bar = new QToolBar(this);
    // The returned actions are used by position in the connect calls below, so a new button must
    // keep both in step.
    const QList<QAction *> add = addToolButtons(bar, {{"添加文本", "AddMemoBtn"}, {"添加线条", "AddLineBtn"},
                                                      {"添加矩形", "AddRectBtn"}});
    bar->addSeparator();
    m_fields = new QComboBox(bar);
    m_fields->setObjectName(QStringLiteral("FieldCmb"));
    m_fields->addItems(fields);
    bar->addWidget(m_fields);
    const QList<QAction *> bound = addToolButtons(bar, {{"添加字段", "AddFieldBtn"}, {"添加图片", "AddPictureBtn"},
                                                        {"删除对象", "DelObjectBtn"}});
    bar->addSeparator();
    m_bandKinds = new QComboBox(bar);
    m_bandKinds->setObjectName(QStringLiteral("BandCmb"));
    // The kind travels as item data, so the handler for adding a band doesn't depend on the
    // caption or on the position in the list.
    for (const auto &[kind, caption] : kBandCaptions)
        m_bandKinds->addItem(QString::fromUtf8(caption), int(kind));
    bar->addWidget(m_bandKinds);
    const QList<QAction *> bands = addToolButtons(bar, {{"添加栏目", "AddBandBtn"}, {"删除栏目", "DelBandBtn"}});
    bar->addSeparator();
    const QList<QAction *> file = addToolButtons(bar, {{"保存(&S)", "SaveBtn"}, {"关闭(&X)", "CloseBtn"}});

    // The canvas keeps a reference to the engine's template, so the engine must outlive this
    // window.
    m_canvas = new DesignerCanvas(report, this);
    auto *scroll = new QScrollArea(this);
    scroll->setWidget(m_canvas);
    scroll->setBackgroundRole(QPalette::Dark);

    auto *panel = new QGroupBox(QStringLiteral("对象属性"), this);
    auto *form = new QFormLayout(panel);
    m_name = new QLineEdit(panel);
    m_name->setObjectName(QStringLiteral("NameEdt"));
    m_text = new QPlainTextEdit(panel);
    m_text->setObjectName(QStringLiteral("TextEdt"));
    m_text->setMaximumHeight(90);
    m_font = new QFontComboBox(panel);
    m_font->setObjectName(QStringLiteral("FontCmb"));
    m_size = new QSpinBox(panel);
    m_size->setObjectName(QStringLiteral("SizeSpin"));
    m_size->setRange(5, 72);
    m_bold = new QCheckBox(QStringLiteral("粗体"), panel);
    m_bold->setObjectName(QStringLiteral("BoldChk"));
    m_align = new QComboBox(panel);
    m_align->setObjectName(QStringLiteral("AlignCmb"));
    // The order left, centre, right is relied on by showProperties, which selects by index;
    // applyProperties reads the flag from the item data.
    m_align->addItem(QStringLiteral("左对齐"), int(Qt::AlignLeft));
    m_align->addItem(QStringLiteral("居中"), int(Qt::AlignHCenter));
    m_align->addItem(QStringLiteral("右对齐"), int(Qt::AlignRight));
    m_wrap = new QCheckBox(QStringLiteral("自动换行"), panel);
    m_wrap->setObjectName(QStringLiteral("WrapChk"));
    auto *frames = new QHBoxLayout;
    // Left, top, right, bottom: the same order as the sides arrays in showProperties and
    // applyProperties.
    const char *frameNames[] = {"左", "上", "右", "下"};
    for (int i = 0; i < 4; ++i) {
        m_frame[i] = new QCheckBox(QString::fromUtf8(frameNames[i]), panel);
        m_frame[i]->setObjectName(QStringLiteral("Frame%1Chk").arg(i));
        frames->addWidget(m_frame[i]);
    }
    const char *geometryNames[] = {"左边距(毫米)", "上边距(毫米)", "宽度(毫米)", "高度(毫米)"};
    form->addRow(QStringLiteral("名称："), m_name);
    form->addRow(QStringLiteral("文本："), m_text);
    form->addRow(QStringLiteral("字体："), m_font);
    form->addRow(QStringLiteral("字号："), m_size);
    form->addRow(QString(), m_bold);
    form->addRow(QStringLiteral("对齐："), m_align);
    form->addRow(QString(), m_wrap);
    form->addRow(QStringLiteral("边框："), frames);
    for (int i = 0; i < 4; ++i) {
        m_geometry[i] = new QDoubleSpinBox(panel);
        m_geometry[i]->setObjectName(QStringLiteral("Geometry%1Spin").arg(i));
        m_geometry[i]->setRange(0, 400);
        m_geometry[i]->setDecimals(1);
        m_geometry[i]->setSingleStep(0.5);
        form->addRow(QString::fromUtf8(geometryNames[i]) + QStringLiteral("："), m_geometry[i]);
    }
    panel->setFixedWidth(300);

    auto *body = new QHBoxLayout;
    body->addWidget(scroll, 1);
    body->addWidget(panel);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(bar);
    layout->addLayout(body, 1);
    resize(1100, 720);

    connect(add[0], &QAction::triggered, this, [this] { addObject(ObjectKind::Memo); });
    connect(add[1], &QAction::triggered, this, [this] { addObject(ObjectKind::Line); });
    connect(add[2], &QAction::triggered, this, [this] { addObject(ObjectKind::Rectangle); });
    // With an empty field list the current text is empty, and addObject then creates a plain text
    // memo.
    connect(bound[0], &QAction::triggered, this, [this] { addObject(ObjectKind::Memo, m_fields->currentText()); });
    connect(bound[1], &QAction::triggered, this, [this] { addObject(ObjectKind::Picture, m_fields->currentText()); });
    connect(bound[2], &QAction::triggered, this, &TfrmDesigner::deleteObject);
    connect(bands[0], &QAction::triggered, this,
            [this] { addBand(BandKind(m_bandKinds->currentData().toInt())); });
    connect(bands[1], &QAction::triggered, this, &TfrmDesigner::deleteBand);
    connect(file[0], &QAction::triggered, this, &TfrmDesigner::save);
    connect(file[1], &QAction::triggered, this, &QDialog::reject);
    connect(m_canvas, &DesignerCanvas::selectionChanged, this, &TfrmDesigner::showProperties);
    // Sent during a drag; refilling the panel brings the new geometry into the spin boxes.
    connect(m_canvas, &DesignerCanvas::changed, this, [this] {
        markModified();
        showProperties();
    });
    // textEdited fires only for typing, but most of the signals below also fire when
    // showProperties sets a value. The m_loading flag keeps those from being written back.
    connect(m_name, &QLineEdit::textEdited, this, &TfrmDesigner::applyProperties);
    connect(m_text, &QPlainTextEdit::textChanged, this, &TfrmDesigner::applyProperties);
    connect(m_font, &QFontComboBox::currentFontChanged, this, &TfrmDesigner::applyProperties);
    connect(m_size, &QSpinBox::valueChanged, this, &TfrmDesigner::applyProperties);
    connect(m_bold, &QCheckBox::toggled, this, &TfrmDesigner::applyProperties);
    connect(m_align, &QComboBox::currentIndexChanged, this, &TfrmDesigner::applyProperties);
    connect(m_wrap, &QCheckBox::toggled, this, &TfrmDesigner::applyProperties);
    for (QCheckBox *f : m_frame)
        connect(f, &QCheckBox::toggled, this, &TfrmDesigner::applyProperties);
    for (QDoubleSpinBox *g : m_geometry)
        connect(g, &QDoubleSpinBox::valueChanged, this, &TfrmDesigner::applyProperties);
    // Nothing is selected yet, so this disables the panel.
    showProperties();
}

void TfrmDesigner::markModified()
{
    m_modified = true;
}

// Copies the selected object into the panel. Without an object the widgets are disabled and keep
// their last contents.
void TfrmDesigner::showProperties()
{
    // Each setter below may call applyProperties at once. Without the flag, the widgets not filled
    // yet would write the previous object's values into this one and mark the template modified.
    m_loading = true;
    ReportObject *object = m_canvas->selected();
    for (QWidget *w : std::initializer_list<QWidget *>{m_name, m_text, m_font, m_size, m_bold, m_align, m_wrap})
        w->setEnabled(object != nullptr);
    for (int i = 0; i < 4; ++i) {
        m_frame[i]->setEnabled(object != nullptr);
        m_geometry[i]->setEnabled(object != nullptr);
    }
    if (object) {
        m_name->setText(object->name);
        // A picture has no text of its own, so the text box holds its field name instead.
        m_text->setPlainText(object->kind == ObjectKind::Picture ? object->field : object->text);
        m_font->setCurrentFont(object->font);
        // What the combo box really shows, which may differ from the object's family;
        // applyProperties compares against it.
        m_shownFamily = m_font->currentFont().family();
        m_size->setValue(qRound(object->font.pointSizeF()));
        m_bold->setChecked(object->font.bold());
        // The indices follow the order in which the constructor added the items. Only the
        // horizontal part of the alignment is shown.
        m_align->setCurrentIndex(object->alignment & Qt::AlignHCenter ? 1 : object->alignment & Qt::AlignRight ? 2 : 0);
        m_wrap->setChecked(object->wordWrap);
        const int sides[] = {FrameLeft, FrameTop, FrameRight, FrameBottom};
        for (int i = 0; i < 4; ++i)
            m_frame[i]->setChecked(object->frame & sides[i]);
        const double geometry[] = {object->rect.x(), object->rect.y(), object->rect.width(), object->rect.height()};
        for (int i = 0; i < 4; ++i)
            m_geometry[i]->setValue(geometry[i]);
    }
    m_loading = false;
}

// Writes the whole panel into the selected object, whichever widget was edited. The panel isn't
// refilled afterwards, as setting the text again would move the cursor while the user types.
void TfrmDesigner::applyProperties()
{
    ReportObject *object = m_canvas->selected();
    if (m_loading || !object)
        return;
    object->name = m_name->text().trimmed();
    if (object->kind == ObjectKind::Picture)
        object->field = m_text->toPlainText().trimmed();
    else
        object->text = m_text->toPlainText();
    // The family changes only when the operator picks one: an uninstalled family such as 宋体
    // shows as a substitute in the list and must not be replaced by it.
    QFont font = object->font;
    if (m_font->currentFont().family() != m_shownFamily)
        font.setFamily(m_font->currentFont().family());
    font.setPointSize(m_size->value());
    font.setBold(m_bold->isChecked());
    object->font = font;
    // The panel offers horizontal alignment only; the vertical one is set to centred on each edit.
    object->alignment = Qt::Alignment(m_align->currentData().toInt()) | Qt::AlignVCenter;
    object->wordWrap = m_wrap->isChecked();
    const int sides[] = {FrameLeft, FrameTop, FrameRight, FrameBottom};
    // The mask is rebuilt from the four boxes: left and bottom give 1 | 8 = 9.
    object->frame = FrameNone;
    for (int i = 0; i < 4; ++i) {
        if (m_frame[i]->isChecked())
            object->frame |= sides[i];
    }
    object->rect = QRectF(m_geometry[0]->value(), m_geometry[1]->value(), m_geometry[2]->value(), m_geometry[3]->value());
    markModified();
    m_canvas->update();
}

// Appends an object with default geometry to the selected band, or to the first band when none is
// selected. An empty template first gets a master data band.
void TfrmDesigner::addObject(ObjectKind kind, const QString &field)
{
    ReportTemplate &report = m_engine.reportTemplate();
    if (report.bands.isEmpty())
        addBand(BandKind::MasterData);
    int band = m_canvas->selectedBand();
    if (band < 0)
        band = 0;
    ReportObject object;
    object.kind = kind;
    object.font = QFont(QStringLiteral("宋体"), 9);
    // A line's rectangle has no height, so it runs level from (2, 2) to (42, 2) mm.
    object.rect = kind == ObjectKind::Line ? QRectF(2, 2, 40, 0) : QRectF(2, 1, 30, 6);
    // A field name is put in brackets, the form that is substituted when printing.
    if (kind == ObjectKind::Memo)
        object.text = field.isEmpty() ? QStringLiteral("文本") : QLatin1Char('[') + field + QLatin1Char(']');
    if (kind == ObjectKind::Picture) {
        object.field = field;
        object.rect = QRectF(2, 1, 25, 32);
        object.frame = FrameAll;
    }
    report.bands[band].objects.append(object);
    // Selected only after the append, since the panel looks the object up through these indices at
    // once.
    m_canvas->select(band, int(report.bands[band].objects.size()) - 1);
    markModified();
}

void TfrmDesigner::deleteObject()
{
    if (!m_canvas->selected())
        return;
    m_engine.reportTemplate().bands[m_canvas->selectedBand()].objects.removeAt(m_canvas->selectedObject());
    // The old index would now mean the next object or none, so the selection falls back to the
    // band.
    m_canvas->select(m_canvas->selectedBand(), -1);
    markModified();
}

// Adds an empty band of 10 mm; a template holds at most one of each kind when edited here.
void TfrmDesigner::addBand(BandKind kind)
{
    ReportTemplate &report = m_engine.reportTemplate();
    if (report.band(kind)) {
        Msg::info(QStringLiteral("报表中已有“%1”栏目。").arg(bandCaption(kind)));
        return;
    }
    // Bands stay in printing order.
    int at = 0;
    // The order of the BandKind values is the printing order. With a title (0) and master data (3)
    // present, a page header (1) goes in at index 1.
    while (at < report.bands.size() && int(report.bands[at].kind) < int(kind))
        ++at;
    ReportBand band;
    band.kind = kind;
    band.height = 10;
    report.bands.insert(at, band);
    m_canvas->refresh();
    // The bands below have moved down by one index, so the selection is set to the new band.
    m_canvas->select(at, -1);
    markModified();
}

void TfrmDesigner::deleteBand()
{
    // Selecting an object also selects its band, so this works on that band too.
    const int band = m_canvas->selectedBand();
    if (band < 0)
        return;
    if (!Msg::ask(QStringLiteral("确实要删除“%1”栏目及其中的全部对象吗？")
                      .arg(bandCaption(m_engine.reportTemplate().bands[band].kind))))
        return;
    m_engine.reportTemplate().bands.removeAt(band);
    // The indices no longer fit the shortened list and are cleared before anything is drawn or
    // looked up again.
    m_canvas->select(-1, -1);
    m_canvas->refresh();
    markModified();
}

// Writes the template back to the engine's file. On failure the message is shown and the modified
// mark stays.
bool TfrmDesigner::save()
{
    QString error;
    if (!m_engine.reportTemplate().save(m_engine.fileName(), &error)) {
        Msg::error(error);
        return false;
    }
    m_modified = false;
    Msg::info(QStringLiteral("报表模板保存成功！"));
    return true;
}

void TfrmDesigner::onClosing()
{
    if (m_modified && Msg::ask(QStringLiteral("报表模板已修改，是否保存？")))
        save();
}

} // namespace qh
