#pragma once

#include <QLineEdit>

class QCalendarWidget;
class QMenu;

namespace qh {

// A date that may stay empty: a text box showing "未填写" while empty, with a
// calendar that drops down from its button and a button that empties it.
// Typed dates are checked by the form that owns it; a chosen day is written yyyy-MM-dd.
class OptionalDateBox : public QLineEdit {
    Q_OBJECT
public:
    explicit OptionalDateBox(QWidget *parent = nullptr);

    // Drops the calendar down, on the box's date or today.
    void openCalendar();
    QCalendarWidget *calendar() const { return m_calendar; }

private:
    QMenu *m_popup;
    QCalendarWidget *m_calendar;
};

} // namespace qh
