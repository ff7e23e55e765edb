#pragma once

#include "LssCalendarRules.h"

#include <QDate>
#include <QWidget>
#include <optional>

namespace qh {

// The perpetual calendar's month page: title with year and month arrows, week
// header, 6 x 7 day cells with lunar text, solar terms and festivals, the month
// number large behind the grid, and a hint panel for the day under the mouse.
class TLssCalendar : public QWidget {
    Q_OBJECT
public:
    enum Arrow { PreviousYear, PreviousMonth, NextMonth, NextYear };

    explicit TLssCalendar(QWidget *parent = nullptr);

    // Years 1900 to 2100 only; other dates are ignored.
    void setDate(const QDate &date);
    const QDate &date() const { return m_date; }
    void setFestivals(const lss::FestivalLists &festivals);
    const lss::FestivalLists &festivals() const { return m_festivals; }

    // The day shown in a cell of the page (row 0-5, column 0-6, Sunday first).
    QDate dayInCell(int row, int column) const;
    QRect cellRect(int row, int column) const;
    QRect arrowRect(Arrow arrow) const;
    QString titleText() const;
    // What the hint panel shows at a point: a day's hint, an arrow's name, or nothing.
    QString hintAt(const QPoint &pos) const;
    // The festival text as a cell of this width shows it (cut with "…").
    QString fittedFestivalText(const QDate &day, int width) const;

signals:
    void dateChanged(const QDate &date);
    // Enter, as a click on the selected day.
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool event(QEvent *event) override;

private:
    QRect titleRect() const;
    QRect headerRect() const;
    QRect gridRect() const;
    std::optional<QDate> dayAt(const QPoint &pos) const;
    std::optional<Arrow> arrowAt(const QPoint &pos) const;
    void moveBy(Arrow arrow);
    void paintCell(QPainter &painter, const QDate &day, const QRect &rect) const;

    QDate m_date;
    lss::FestivalLists m_festivals;
};

} // namespace qh
