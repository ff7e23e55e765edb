/*
 * Builds a fixed-size window around a single calendar widget, which receives its festivals first
 * and today's date second; the margin-free layout lets it fill the window.
 */
#include "TfrmWNL.h"

#include "TLssCalendar.h"

#include <QVBoxLayout>

namespace qh {

TfrmWNL::TfrmWNL(QWidget *parent) : ModalWindow(parent)
{
    setObjectName(QStringLiteral("frmWNL"));
    setWindowTitle(QStringLiteral("万年历查询"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_calendar = new TLssCalendar(this);
    m_calendar->setFestivals(calendarFestivals());
    m_calendar->setDate(QDate::currentDate());
    layout->addWidget(m_calendar);
    setFixedSize(801, 523);
}

} // namespace qh
