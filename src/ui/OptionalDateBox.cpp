/*
 * A line edit whose text is the only date it holds: the calendar takes its starting day from that
 * text when it drops down and writes the clicked day back as text.
 */
#include "OptionalDateBox.h"

#include "data/Values.h"

#include <QAction>
#include <QCalendarWidget>
#include <QMenu>
#include <QStyle>
#include <QWidgetAction>

namespace qh {

OptionalDateBox::OptionalDateBox(QWidget *parent) : QLineEdit(parent)
{
    setPlaceholderText(QStringLiteral("未填写"));
    setClearButtonEnabled(true);
    m_popup = new QMenu(this);
    m_calendar = new QCalendarWidget(m_popup);
    m_calendar->setGridVisible(true);
    // A menu shows actions, not plain widgets, so the calendar is wrapped in one.
    auto *holder = new QWidgetAction(m_popup);
    holder->setDefaultWidget(m_calendar);
    m_popup->addAction(holder);
    QAction *drop = addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    drop->setToolTip(QStringLiteral("选择日期"));
    connect(drop, &QAction::triggered, this, &OptionalDateBox::openCalendar);
    connect(m_calendar, &QCalendarWidget::clicked, this, [this](const QDate &day) {
        setText(values::dateText(day));
        m_popup->hide();
        setFocus();
    });
}

void OptionalDateBox::openCalendar()
{
    const QDate shown = values::parseDate(text().trimmed());
    // Empty or unreadable text only makes the calendar start on today; the box keeps its text
    // until a day is clicked.
    m_calendar->setSelectedDate(shown.isValid() ? shown : QDate::currentDate());
    m_popup->popup(mapToGlobal(QPoint(0, height())));
}

} // namespace qh
