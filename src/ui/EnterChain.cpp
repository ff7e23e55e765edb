/*
 * Turns Enter on a listed field into a focus move by filtering key presses. The constructor hooks
 * each field, and eventFilter then tries in turn a confirming field, a registered jump, the next
 * usable field and finally the confirm button. Other keys and unlisted widgets pass through
 * untouched.
 */
#include "EnterChain.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

namespace qh {

EnterChain::EnterChain(const QList<QWidget *> &fields, QAbstractButton *confirm, QObject *parent)
    : QObject(parent), m_fields(fields), m_confirm(confirm)
{
    for (QWidget *field : fields) {
        field->installEventFilter(this);
        // An editable combo box passes keys to its line edit first.
        if (auto *combo = qobject_cast<QComboBox *>(field); combo && combo->lineEdit())
            combo->lineEdit()->installEventFilter(this);
    }
}

void EnterChain::confirmOnEnter(QWidget *field)
{
    m_confirming.insert(field);
}

void EnterChain::jump(QWidget *from, std::function<QWidget *()> to)
{
    m_jumps.insert(from, std::move(to));
}

bool EnterChain::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    // The line edit inside a combo box stands for the combo box.
    if (widget && !m_fields.contains(widget) && widget->parentWidget() && m_fields.contains(widget->parentWidget()))
        widget = widget->parentWidget();
    const qsizetype at = m_fields.indexOf(widget);
    if (at < 0)
        return false;
    // Tested before the jumps, so a field registered for both confirms. Returning true keeps the
    // key from the field itself and from a dialog's default button.
    if (m_confirming.contains(widget)) {
        m_confirm->click();
        return true;
    }
    // A field with no jump yields an empty function, which tests false and falls through to the
    // usual order.
    if (const auto jumpTo = m_jumps.value(widget)) {
        if (QWidget *target = jumpTo()) {
            target->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    for (qsizetype next = at + 1; next < m_fields.size(); ++next) {
        QWidget *candidate = m_fields.at(next);
        // isVisibleTo asks whether the field would show once its window does, so fields hidden
        // within the window are skipped.
        if (candidate->isEnabled() && candidate->isVisibleTo(candidate->window())) {
            candidate->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    m_confirm->setFocus(Qt::TabFocusReason);
    return true;
}

} // namespace qh
