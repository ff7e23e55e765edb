#pragma once

#include "CalendarFestivals.h"
#include "ui/ModalWindow.h"

namespace qh {

class TLssCalendar;

// "万年历查询": the perpetual calendar on today's month.
class TfrmWNL : public ModalWindow {
    Q_OBJECT
public:
    explicit TfrmWNL(QWidget *parent = nullptr);
    TLssCalendar *calendar() const { return m_calendar; }

private:
    TLssCalendar *m_calendar;
};


} // namespace qh
