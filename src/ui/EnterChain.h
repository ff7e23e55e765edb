#pragma once

#include <QList>
#include <QObject>
#include <QHash>
#include <QSet>
#include <functional>

class QAbstractButton;
class QWidget;

namespace qh {

// Enter in an entry field moves the focus to the next field in the window's
// order; the last field hands the focus to the confirm button without pressing
// it. Fields marked as confirming run the confirm button instead.
class EnterChain : public QObject {
    Q_OBJECT
public:
    EnterChain(const QList<QWidget *> &fields, QAbstractButton *confirm, QObject *parent);

    // Enter in this field presses the confirm button.
    void confirmOnEnter(QWidget *field);
    // Enter in `from` moves to the widget `to` answers instead of the next field;
    // an answer of nullptr keeps the usual order.
    void jump(QWidget *from, std::function<QWidget *()> to);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QList<QWidget *> m_fields;
    QAbstractButton *m_confirm;
    QSet<QWidget *> m_confirming;
    QHash<QWidget *, std::function<QWidget *()>> m_jumps;
};

} // namespace qh
