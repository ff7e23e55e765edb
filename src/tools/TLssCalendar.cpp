/*
 * Shows one month as a page of 42 day cells and lets mouse and keys move the selected day. The
 * page is derived from m_date, so selecting a day of another month also turns the page. Clicks,
 * drags, arrows and keys all go through setDate, which refuses dates out of range, requests the
 * repaint and emits dateChanged. Painting and hit testing share the same rectangle functions, so
 * what is drawn is also what reacts. The texts come from the lss functions, with m_festivals as
 * the second piece of state.
 */
#include "TLssCalendar.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace qh {

namespace {

constexpr int kTitleHeight = 40;
constexpr int kHeaderHeight = 26;
constexpr int kRows = 6;
constexpr int kColumns = 7;

const QColor kTitleBackground(0, 84, 166);
const QColor kHeaderColour(0, 84, 166);
const QColor kFestivalColour(Qt::red);
const QColor kTermColour(0, 0, 128); // navy
const QColor kMonthNumberColour(192, 192, 192); // silver
const QColor kDimmed(170, 170, 170);
const QColor kSelected(255, 236, 179);

// The largest font of the family whose rendering of `text` fits into `box`.
QFont fittedFont(QFont font, const QString &text, const QSize &box)
{
    // Binary search over the pixel size. 4 is the floor and is returned even when the text does
    // not fit at that size.
    int low = 4;
    int high = qMax(low, box.height());
    while (low < high) {
        // Rounded up so that the search ends: with low 4 and high 5, rounding down would try 4
        // again and again.
        const int mid = (low + high + 1) / 2;
        font.setPixelSize(mid);
        const QFontMetrics metrics(font);
        if (metrics.horizontalAdvance(text) <= box.width() && metrics.height() <= box.height())
            low = mid;
        else
            high = mid - 1;
    }
    font.setPixelSize(low);
    return font;
}

QFont lunarFont()
{
    QFont font(QStringLiteral("宋体"));
    font.setStyleHint(QFont::Serif);
    return font;
}

bool inRange(const QDate &date)
{
    // Goes by the year alone, so the first 30 days of January 1900 can be selected although they
    // have no lunar date. Cells of December 1899 or January 2101 may be visible but cannot be
    // selected.
    return date.isValid() && date.year() >= lss::kFirstYear && date.year() <= lss::kLastYear;
}

} // namespace

TLssCalendar::TLssCalendar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("LssCalendar1"));
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, move events arrive only while a button is down, and mouseMoveEvent could
    // not show hints for a hovering mouse.
    setMouseTracking(true);
    // Qt then does not clear the background, so paintEvent has to fill the whole widget first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_date = QDate::currentDate();
}

void TLssCalendar::setDate(const QDate &date)
{
    // An unchanged date emits nothing, so a slot that sets the same date again causes no loop.
    if (!inRange(date) || date == m_date)
        return;
    const bool samePage = date.year() == m_date.year() && date.month() == m_date.month();
    QRect changed;
    if (samePage) {
        // Only the two cells whose selection changed are painted again.
        const QDate first = dayInCell(0, 0);
        // m_date still holds the old day here, so this has to run before the assignment below.
        for (const QDate &d : {m_date, date}) {
            // In June 2016 the first cell is May 29, so June 19 is at 21, which is row 3, column
            // 0.
            const int at = int(first.daysTo(d));
            // The union is a bounding rectangle, so cells lying between the two days are included
            // as well.
            changed |= cellRect(at / kColumns, at % kColumns);
        }
    }
    m_date = date;
    if (samePage)
        update(changed.adjusted(-1, -1, 1, 1));
    else
        update();
    // Emitted last, so that slots calling date() get the new day.
    emit dateChanged(m_date);
}

void TLssCalendar::setFestivals(const lss::FestivalLists &festivals)
{
    m_festivals = festivals;
    update();
}

QString TLssCalendar::titleText() const
{
    return QStringLiteral("%1年%2月").arg(m_date.year()).arg(m_date.month());
}

QDate TLssCalendar::dayInCell(int row, int column) const
{
    return lss::firstCellOfPage(m_date.year(), m_date.month()).addDays(row * kColumns + column);
}

QRect TLssCalendar::titleRect() const
{
    return QRect(0, 0, width(), kTitleHeight);
}

QRect TLssCalendar::headerRect() const
{
    return QRect(0, kTitleHeight, width(), kHeaderHeight);
}

QRect TLssCalendar::gridRect() const
{
    return QRect(0, kTitleHeight + kHeaderHeight, width(), height() - kTitleHeight - kHeaderHeight);
}

QRect TLssCalendar::cellRect(int row, int column) const
{
    const QRect grid = gridRect();
    // Each edge is computed from the full width, so neighbours meet without gaps and the rounding
    // is spread. At width 100, column 0 covers 0 to 13, column 1 starts at 14 and the last column
    // ends at 99.
    const int left = grid.left() + grid.width() * column / kColumns;
    const int right = grid.left() + grid.width() * (column + 1) / kColumns;
    const int top = grid.top() + grid.height() * row / kRows;
    const int bottom = grid.top() + grid.height() * (row + 1) / kRows;
    // The corner form of QRect includes its bottom right point, hence the - 1.
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

QRect TLssCalendar::arrowRect(Arrow arrow) const
{
    // Each arrow is a square of 32 pixels with 4 pixels between the two of a pair; the right pair
    // mirrors the left and moves with the width.
    const int size = kTitleHeight - 8;
    const int margin = 8;
    switch (arrow) {
    case PreviousYear: return QRect(margin, 4, size, size);
    case PreviousMonth: return QRect(margin + size + 4, 4, size, size);
    case NextMonth: return QRect(width() - margin - 2 * size - 4, 4, size, size);
    case NextYear: return QRect(width() - margin - size, 4, size, size);
    }
    return {};
}

std::optional<QDate> TLssCalendar::dayAt(const QPoint &pos) const
{
    if (!gridRect().contains(pos))
        return std::nullopt;
    // Asks cellRect for each cell instead of dividing the position, so rounding cannot make a hit
    // differ from the drawing. Days of the neighbouring months are returned too.
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            if (cellRect(row, column).contains(pos))
                return dayInCell(row, column);
        }
    }
    return std::nullopt;
}

std::optional<TLssCalendar::Arrow> TLssCalendar::arrowAt(const QPoint &pos) const
{
    for (Arrow arrow : {PreviousYear, PreviousMonth, NextMonth, NextYear}) {
        if (arrowRect(arrow).contains(pos))
            return arrow;
    }
    return std::nullopt;
}

QString TLssCalendar::hintAt(const QPoint &pos) const
{
    if (const auto arrow = arrowAt(pos)) {
        // Indexed by the Arrow value, like the tables in moveBy and paintEvent; a change to the
        // order of the enum must be made in all three.
        static const char *const names[] = {"上一年", "上一月", "下一月", "下一年"};
        return QString::fromUtf8(names[*arrow]);
    }
    if (const auto day = dayAt(pos))
        return lss::hintText(*day, m_festivals);
    return {};
}

void TLssCalendar::moveBy(Arrow arrow)
{
    static const int months[] = {-12, -1, 1, 12};
    // addMonths shortens the day where needed: January 31 moved by one month becomes the last day
    // of February. A step beyond the year range is dropped by setDate.
    setDate(m_date.addMonths(months[arrow]));
}

QString TLssCalendar::fittedFestivalText(const QDate &day, int width) const
{
    const QString text = lss::cellFestivalText(day, m_festivals);
    QFont font = lunarFont();
    // Repeats the font rule of paintCell, using the height of the first cell; change both
    // together.
    font.setPixelSize(qMax(9, cellRect(0, 0).height() / 5));
    return QFontMetrics(font).elidedText(text, Qt::ElideRight, width);
}

// ---------------------------------------------------------------- painting

void TLssCalendar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // The order of painting matters from here on: cells other than the selected one fill no
    // background, so the large month number drawn next stays visible behind them.
    painter.fillRect(rect(), Qt::white);

    // The month number, very large and pale, behind the grid.
    const QRect grid = gridRect();
    QFont big = font();
    big.setBold(true);
    painter.setFont(fittedFont(big, QString::number(m_date.month()), grid.size() * 0.9));
    painter.setPen(kMonthNumberColour);
    painter.drawText(grid, Qt::AlignCenter, QString::number(m_date.month()));

    // Title bar with the four arrows.
    painter.fillRect(titleRect(), kTitleBackground);
    QFont title = font();
    title.setBold(true);
    title.setPixelSize(20);
    painter.setFont(title);
    painter.setPen(Qt::white);
    painter.drawText(titleRect(), Qt::AlignCenter, titleText());
    static const char *const arrows[] = {"《", "〈", "〉", "》"};
    for (Arrow arrow : {PreviousYear, PreviousMonth, NextMonth, NextYear})
        painter.drawText(arrowRect(arrow), Qt::AlignCenter, QString::fromUtf8(arrows[arrow]));

    // Week header, Sunday first.
    QFont header = font();
    header.setBold(true);
    header.setPixelSize(14);
    painter.setFont(header);
    painter.setPen(kHeaderColour);
    for (int column = 0; column < kColumns; ++column) {
        // Takes left edge and width from the first row of cells, so the weekday names line up with
        // their columns.
        const QRect cell = cellRect(0, column);
        const QRect box(cell.left(), headerRect().top(), cell.width(), kHeaderHeight);
        static const char *const days[] = {"日", "一", "二", "三", "四", "五", "六"};
        painter.drawText(box, Qt::AlignCenter, QStringLiteral("星期") + QString::fromUtf8(days[column]));
    }

    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column)
            paintCell(painter, dayInCell(row, column), cellRect(row, column));
    }
}

void TLssCalendar::paintCell(QPainter &painter, const QDate &day, const QRect &rect) const
{
    // Comparing the month alone is enough: 42 days never reach the same month of another year.
    const bool inMonth = day.month() == m_date.month();
    if (day == m_date) {
        painter.fillRect(rect.adjusted(2, 2, -2, -2), kSelected);
        painter.setPen(QColor(230, 160, 0));
        // drawRect with a thin pen reaches one pixel further than its rectangle, so - 3 puts the
        // frame on the edge of the fill.
        painter.drawRect(rect.adjusted(2, 2, -3, -3));
    }
    const QRect inner = rect.adjusted(6, 4, -6, -4);
    const int topHeight = inner.height() * 11 / 20;

    // Day number, heavy, with the lunar text (or term) to its right.
    QFont number = font();
    number.setWeight(QFont::Black);
    const QString dayText = QString::number(day.day());
    const QSize numberBox(inner.width() / 2, topHeight);
    // Fitted to a fixed two-digit text, not to dayText, so that all numbers on the page have about
    // the same size.
    number = fittedFont(number, QStringLiteral("30"), numberBox);
    painter.setFont(number);
    painter.setPen(inMonth ? QColor(Qt::black) : kDimmed);
    const QRect numberRect(inner.topLeft(), numberBox);
    painter.drawText(numberRect, Qt::AlignLeft | Qt::AlignVCenter, dayText);

    const QString lunar = lss::cellLunarText(day);
    if (!lunar.isEmpty()) {
        const bool term = lss::termOfDay(day) >= 0 && lss::toLunar(day).isValid();
        const QRect lunarRect(numberRect.right() + 2, inner.top(), inner.right() - numberRect.right() - 2, topHeight);
        // Fitted to the longest text that can occur, a leap eleventh month, for the same reason.
        painter.setFont(fittedFont(lunarFont(), QStringLiteral("闰十一月"), QSize(lunarRect.width(), topHeight / 2)));
        // Being outside the month wins over the term colour.
        painter.setPen(!inMonth ? kDimmed : term ? kTermColour : QColor(Qt::black));
        painter.drawText(lunarRect, Qt::AlignRight | Qt::AlignVCenter, lunar);
    }

    const QRect festivalRect(inner.left(), inner.top() + topHeight, inner.width(), inner.height() - topHeight);
    const QString festival = lss::cellFestivalText(day, m_festivals);
    if (!festival.isEmpty()) {
        QFont small = lunarFont();
        // A fifth of the cell height, but at least 9 pixels; text too wide for the cell is cut
        // with an ellipsis below.
        small.setPixelSize(qMax(9, rect.height() / 5));
        painter.setFont(small);
        painter.setPen(inMonth ? kFestivalColour : kDimmed);
        painter.drawText(festivalRect, Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetrics(small).elidedText(festival, Qt::ElideRight, festivalRect.width()));
    }
}

// ---------------------------------------------------------------- input

void TLssCalendar::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    setFocus(Qt::MouseFocusReason);
    // A click on a day of a neighbouring month is accepted and turns the page, unlike a drag.
    if (const auto arrow = arrowAt(event->position().toPoint()))
        moveBy(*arrow);
    else if (const auto day = dayAt(event->position().toPoint()))
        setDate(*day);
}

void TLssCalendar::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (event->buttons() & Qt::LeftButton) {
        // Dragging selects the day under the mouse, within the page shown.
        if (const auto day = dayAt(pos); day && day->month() == m_date.month())
            setDate(*day);
        return;
    }
    const QString hint = hintAt(pos);
    if (hint.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(event->globalPosition().toPoint(), hint, this);
}

bool TLssCalendar::event(QEvent *event)
{
    // Covers a mouse at rest, while mouseMoveEvent covers a moving one; both take their text from
    // hintAt. Returning true keeps the event from the base class.
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QString hint = hintAt(help->pos());
        if (hint.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), hint, this);
        return true;
    }
    return QWidget::event(event);
}

void TLssCalendar::keyPressEvent(QKeyEvent *event)
{
    // The keypad modifier is not in this list, so Enter and the arrows of the number pad still
    // work.
    if (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) {
        event->accept(); // with a modifier held the keys do nothing
        return;
    }
    switch (event->key()) {
    case Qt::Key_PageUp: setDate(m_date.addMonths(-1)); break;
    case Qt::Key_PageDown: setDate(m_date.addMonths(1)); break;
    case Qt::Key_Home: setDate(QDate(m_date.year(), m_date.month(), 1)); break;
    case Qt::Key_End: setDate(QDate(m_date.year(), m_date.month(), m_date.daysInMonth())); break;
    // Day and week steps may cross the month border, which turns the page.
    case Qt::Key_Left: setDate(m_date.addDays(-1)); break;
    case Qt::Key_Right: setDate(m_date.addDays(1)); break;
    case Qt::Key_Up: setDate(m_date.addDays(-7)); break;
    case Qt::Key_Down: setDate(m_date.addDays(7)); break;
    case Qt::Key_Return:
    case Qt::Key_Enter: emit clicked(); break;
    // Other keys go to the base class and return early, so they are not accepted here and can
    // still reach the parent.
    default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
}

} // namespace qh
