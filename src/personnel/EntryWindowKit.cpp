#include "EntryWindowKit.h"

#include "PersonForm.h"
#include "archive/PersonEntryRules.h"
#include "ui/Msg.h"
#include "ui/WidgetKit.h"

#include <QAbstractButton>
#include <QAction>
#include <QToolBar>
#include <QVBoxLayout>

namespace qh {

QAbstractButton *addEntryToolBar(QWidget *window, QVBoxLayout *layout,
                                 std::initializer_list<std::pair<const char *, const char *>> buttons)
{
    auto *bar = new QToolBar(window);
    bar->setObjectName(QStringLiteral("ToolBar"));
    const QList<QAction *> actions = addToolButtons(bar, buttons);
    layout->setMenuBar(bar);
    for (QAction *action : actions) {
        if (auto *button = qobject_cast<QAbstractButton *>(bar->widgetForAction(action)))
            button->setObjectName(action->objectName()); // tests and the Enter chain find the button by name
    }
    return qobject_cast<QAbstractButton *>(bar->widgetForAction(actions.first()));
}

void showEntryRefusal(const EntryRefusal &refusal, PersonForm *form)
{
    Msg::show(refusal.icon, refusal.caption, refusal.text, form->window());
    const QString column = refusal.field == EntryRefusal::Number ? QStringLiteral("BID") : QStringLiteral("Name");
    form->field(column)->setFocus(Qt::OtherFocusReason);
}

} // namespace qh
