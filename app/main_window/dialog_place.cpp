/*
 * Gives a top-level QDialog a WindowPlace child the first time it is shown; finding that child on
 * a later Show is what keeps the dialog from being placed again.
 */
#include "app/main_window/dialog_place.h"

#include "app/main_window/window_place.h"

#include <QDialog>
#include <QEvent>

bool DialogPlace::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Show || !watched->isWidgetType())
        return QObject::eventFilter(watched, event);
    auto *dialog = qobject_cast<QDialog *>(watched);
    if (dialog && dialog->isWindow() && !dialog->findChild<WindowPlace *>(QString(), Qt::FindDirectChildrenOnly)) {
        // Shown again later, it keeps the place it was given or moved to.
        auto *place = new WindowPlace(dialog, dialog->size(), dialog->minimumSize(), dialog);
        place->placeOver(dialog->parentWidget());
    }
    // The base filter returns false, so the dialog still receives its Show event.
    return QObject::eventFilter(watched, event);
}
