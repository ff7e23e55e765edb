#pragma once

#include "ReportTemplate.h"
#include "ui/ModalWindow.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFontComboBox;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;

namespace qh {

class ReportEngine;

// The bands of a template stacked from top to bottom, drawn to scale; objects are
// selected with the mouse, dragged to move them and dragged at their lower right
// corner to resize them.
class DesignerCanvas : public QWidget {
    Q_OBJECT
public:
    explicit DesignerCanvas(ReportTemplate &report, QWidget *parent = nullptr);

    static constexpr double kPixelsPerMm = 3.5;
    static constexpr int kBandCaption = 16; // pixels above each band for its name

    int selectedBand() const { return m_band; }
    int selectedObject() const { return m_object; }
    ReportObject *selected();
    void select(int band, int object);
    // Where an object of a band is drawn, in canvas pixels.
    QRectF objectRect(int band, int object) const;
    QRectF bandRect(int band) const;
    void refresh();

signals:
    void selectionChanged();
    void changed();

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    ReportTemplate &m_report;
    int m_band = -1;
    int m_object = -1;
    enum class Drag { None, Move, Resize } m_drag = Drag::None;
    QPointF m_dragStart;
    QRectF m_startRect;
};

// The report designer: the canvas, a property panel for the selected object and
// commands to add objects and bands; saving writes the template file back.
class TfrmDesigner : public ModalWindow {
    Q_OBJECT
public:
    // `fields` are the columns of the bound list offered by 添加字段 and 添加图片.
    TfrmDesigner(ReportEngine &engine, const QStringList &fields, QWidget *parent = nullptr);

    DesignerCanvas *canvas() const { return m_canvas; }
    bool isModified() const { return m_modified; }
    bool save();
    void addObject(ObjectKind kind, const QString &field = {});
    void deleteObject();
    void addBand(BandKind kind);
    void deleteBand();

protected:
    void onClosing() override;

private:
    void showProperties();
    void applyProperties();
    void markModified();

    ReportEngine &m_engine;
    DesignerCanvas *m_canvas;
    QComboBox *m_fields;
    QComboBox *m_bandKinds;
    QLineEdit *m_name;
    QPlainTextEdit *m_text;
    QFontComboBox *m_font;
    QSpinBox *m_size;
    QCheckBox *m_bold;
    QComboBox *m_align;
    QCheckBox *m_wrap;
    QCheckBox *m_frame[4];
    QDoubleSpinBox *m_geometry[4];
    QString m_shownFamily;
    bool m_loading = false;
    bool m_modified = false;
};

} // namespace qh
