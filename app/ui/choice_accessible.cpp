/*
 * Describes choice buttons to the accessibility layer. adopt() registers a factory that wraps any
 * button also deriving from AccessibleChoice; the wrapper asks the button for its title and state
 * at each query, so nothing is cached here. notifyChosenChanged() announces that the state has
 * moved.
 */
#include "app/ui/choice_accessible.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>

namespace {

class ChoiceButtonInterface : public QAccessibleWidget {
public:
    explicit ChoiceButtonInterface(QAbstractButton *button) : QAccessibleWidget(button, QAccessible::Button) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) {
            // An accessible name set on the widget wins over the choice's title.
            const QString name = widget()->accessibleName();
            if (!name.isEmpty())
                return name;
            if (const auto *choice = dynamic_cast<const AccessibleChoice *>(widget()))
                return choice->choiceTitle();
        }
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        if (const auto *choice = dynamic_cast<const AccessibleChoice *>(widget()))
            s.checked = choice->isChosen();
        return s;
    }

    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        // Press is offered first, and only while the button is enabled; doAction() checks the same
        // condition.
        if (widget()->isEnabled())
            names.prepend(pressAction());
        return names;
    }

    void doAction(const QString &action) override
    {
        if (action == pressAction() && widget()->isEnabled())
            static_cast<QAbstractButton *>(widget())->click();
        else
            QAccessibleWidget::doAction(action);
    }
};

QAccessibleInterface *choiceFactory(const QString &, QObject *object)
{
    auto *button = qobject_cast<QAbstractButton *>(object);
    if (button && dynamic_cast<AccessibleChoice *>(button))
        return new ChoiceButtonInterface(button);
    // Null lets Qt try its other factories for this object.
    return nullptr;
}

} // namespace

void AccessibleChoice::notifyChosenChanged(QAbstractButton *button)
{
    QAccessible::State changed;
    // Marks which flag changed, not its new value; that comes from state().
    changed.checked = true;
    QAccessibleStateChangeEvent event(button, changed);
    QAccessible::updateAccessibility(&event);
}

void AccessibleChoice::adopt(QAbstractButton *button)
{
    // A static initialiser runs once, so many buttons share one factory registration.
    static const bool installed = [] {
        QAccessible::installFactory(choiceFactory);
        return true;
    }();
    Q_UNUSED(installed);
    if (!QAccessible::isActive())
        return;
    QAccessibleInterface *described = QAccessible::queryAccessibleInterface(button);
    // Qt keeps the interface it made for an object. Dropping a plain one makes the next query go
    // through choiceFactory().
    if (described && !dynamic_cast<ChoiceButtonInterface *>(described))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(described));
}
