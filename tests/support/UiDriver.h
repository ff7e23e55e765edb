#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QWidget>
#include <gtest/gtest.h>

namespace qh::test {

// The named child of a window; fails the test when it is missing.
template <class T>
T *child(const QObject *window, const char *name)
{
    T *found = window->findChild<T *>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << "no child named " << name;
    return found;
}

inline void click(const QObject *window, const char *buttonName)
{
    if (auto *b = child<QAbstractButton>(window, buttonName))
        b->click();
}

inline void setText(const QObject *window, const char *editName, const QString &text)
{
    if (auto *e = child<QLineEdit>(window, editName))
        e->setText(text);
}

// Sends Enter to the widget as a user would press it.
inline void pressEnter(QWidget *widget)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(widget, &release);
}

// Types the text key by key into the widget, as a user at the keyboard would.
inline void typeKeys(QWidget *widget, const QString &text)
{
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(widget, &release);
    }
}

// A double click as the widget receives it: press, release, double click, release.
inline void doubleClick(QWidget *widget, const QPoint &pos)
{
    const QPointF local(pos);
    const QPointF global(widget->mapToGlobal(pos));
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                              QEvent::MouseButtonRelease}) {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, local, global, Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    }
}

// Shows the window and makes it active so that focus moves can be observed.
inline void activate(QWidget *window)
{
    window->show();
    QApplication::setActiveWindow(window);
    QApplication::processEvents();
}

// The visible top-level window of that name (a progress window, say), or nullptr.
template <class T = QWidget>
T *shownTopLevel(const char *name)
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QLatin1String(name) && w->isVisible())
            return qobject_cast<T *>(w);
    }
    return nullptr;
}

} // namespace qh::test
