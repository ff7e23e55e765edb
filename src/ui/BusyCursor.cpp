/*
 * Pushes a wait cursor onto Qt's override stack and pops it once, however often restore() runs.
 */
#include "BusyCursor.h"

#include <QApplication>
#include <QCursor>

namespace qh {

BusyCursor::BusyCursor()
{
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

BusyCursor::~BusyCursor()
{
    restore();
}

void BusyCursor::restore()
{
    if (m_active)
        QApplication::restoreOverrideCursor();
    m_active = false;
}

} // namespace qh
