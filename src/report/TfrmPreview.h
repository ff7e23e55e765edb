#pragma once

#include "ui/ModalWindow.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QScrollArea;

namespace qh {

class ReportEngine;

// True when the template file is there; otherwise the operator is told
// "找不到报表文件…" (caption "报表文件丢失").
bool templateAvailable(const QString &file);

// The print preview: pages with zoom and navigation, printing, page setup,
// saving as PDF and finding text.
class TfrmPreview : public ModalWindow {
    Q_OBJECT
public:
    explicit TfrmPreview(ReportEngine &engine, QWidget *parent = nullptr);

    const ReportEngine &engine() const { return m_engine; }
    int currentPage() const { return m_page; }
    double zoom() const { return m_zoom; }
    void showPage(int page);
    // 0 fits the page's width into the window.
    void setZoom(double zoom);
    // Finds the text from the page after the current one on; false when it is nowhere.
    bool findText(const QString &text);
    bool savePdf();
    void printPages();
    void pageSetup();
    QPixmap pagePixmap() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void render();
    double fitWidthZoom() const;

    ReportEngine &m_engine;
    QScrollArea *m_scroll;
    QLabel *m_pageImage;
    QLabel *m_pageLabel;
    QComboBox *m_zoomBox;
    QLineEdit *m_findText;
    int m_page = 0;
    double m_zoom = 1.0;
    bool m_fitWidth = true;
};

// Prepares the engine's pages and shows the preview modally.
void showReportPreview(ReportEngine &engine, QWidget *parent);

} // namespace qh
