/*
 * Builds preconfigured Qt widgets and reads or writes an entry field's text whatever its widget
 * class. The new widgets belong to the parent passed in, and tool bar actions to their bar, while
 * the button row is a bare layout that has no owner until the caller installs it. fieldText and
 * setFieldText test the same four classes in the same order, so support for another class has to
 * go into both.
 */
#include "WidgetKit.h"

#include "data/Values.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <QAction>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QPushButton>
#include <QToolBar>

namespace qh {

QPushButton *namedButton(QWidget *parent, const QString &text, const char *objectName)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(objectName));
    return button;
}

QHBoxLayout *buttonRow(std::initializer_list<QWidget *> buttons)
{
    auto *row = new QHBoxLayout;
    // The stretch comes first and takes the spare width, which pushes the buttons right; added
    // last, it would push them left.
    row->addStretch();
    for (QWidget *b : buttons)
        row->addWidget(b);
    return row;
}

QList<QAction *> addToolButtons(QToolBar *bar, std::initializer_list<std::pair<const char *, const char *>> buttons)
{
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    QList<QAction *> actions;
    for (const auto &[caption, name] : buttons) {
        const QString text = QString::fromUtf8(caption);
        QAction *action = bar->addAction(text);
        action->setObjectName(QString::fromLatin1(name));
        // A tool button shows the caption without its "&", and with it the key:
        // "关闭(&X)" answers Alt+X anywhere in its window, as a push button would.
        const QKeySequence mnemonic = QKeySequence::mnemonic(text);
        // A caption without "&" gives an empty sequence, and its action stays without a shortcut.
        if (!mnemonic.isEmpty()) {
            action->setShortcut(mnemonic);
            action->setShortcutContext(Qt::WindowShortcut);
        }
        actions << action;
    }
    return actions;
}

QLineEdit *readOnlyBox(QWidget *parent, const QString &objectName, const QString &value)
{
    auto *edit = new QLineEdit(value, parent);
    edit->setObjectName(objectName);
    edit->setReadOnly(true);
    // Read-only alone would still let Tab and clicks focus the box.
    edit->setFocusPolicy(Qt::NoFocus);
    // A line edit leaves its cursor behind the last character, so a value wider than the box would
    // show its end.
    edit->setCursorPosition(0);
    return edit;
}

QComboBox *editableList(QWidget *parent, const char *objectName, const QStringList &items, const QString &current)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(QLatin1String(objectName));
    combo->setEditable(true);
    // Otherwise Enter would add the typed text to the items.
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->addItems(items);
    // Comes after addItems, which selects the first item of a list that was empty; with the
    // default `current` the box ends up blank.
    combo->setCurrentText(current);
    return combo;
}

QDateEdit *datePicker(QWidget *parent, const QDate &date, const QString &objectName)
{
    auto *picker = new QDateEdit(date, parent);
    if (!objectName.isEmpty())
        picker->setObjectName(objectName);
    picker->setCalendarPopup(true);
    picker->setDisplayFormat(QString::fromLatin1(values::kDateFormat));
    return picker;
}

QString fieldText(const QWidget *field)
{
    if (auto *edit = qobject_cast<const QLineEdit *>(field))
        return edit->text();
    if (auto *memo = qobject_cast<const QPlainTextEdit *>(field))
        return memo->toPlainText();
    if (auto *picker = qobject_cast<const QDateEdit *>(field))
        return values::dateText(picker->date());
    if (auto *combo = qobject_cast<const QComboBox *>(field))
        return combo->currentText();
    // A null pointer also ends here, since each cast of it gives null.
    return {};
}

void setFieldText(QWidget *field, const QString &text)
{
    if (auto *edit = qobject_cast<QLineEdit *>(field)) {
        edit->setText(text);
        edit->setCursorPosition(0);
    } else if (auto *memo = qobject_cast<QPlainTextEdit *>(field)) {
        memo->setPlainText(text);
    } else if (auto *picker = qobject_cast<QDateEdit *>(field)) {
        // Ten characters are the length of yyyy-mm-dd, so "2024-05-01 08:30" is parsed as
        // "2024-05-01".
        const QDate day = values::parseDate(text.left(10));
        if (day.isValid())
            picker->setDate(day);
    } else if (auto *combo = qobject_cast<QComboBox *>(field)) {
        if (combo->isEditable()) {
            combo->setCurrentText(text);
        } else {
            const int index = combo->findText(text);
            // findText gives -1 for an unknown text. On a list without items, index 0 still
            // selects nothing.
            combo->setCurrentIndex(index < 0 ? 0 : index);
        }
    }
}

} // namespace qh
