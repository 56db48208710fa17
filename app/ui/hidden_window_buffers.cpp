#include "app/ui/hidden_window_buffers.h"

#include <QApplication>
#include <QBackingStore>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

void HiddenWindowBuffers::install()
{
    static HiddenWindowBuffers *installed = nullptr;
    if (installed || !qApp)
        return;
    installed = new HiddenWindowBuffers(qApp);
    qApp->installEventFilter(installed);
}

bool HiddenWindowBuffers::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Hide || !watched->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    if (!widget->isWindow())
        return false;
    // After the hide has been handled everywhere; a window shown again at once keeps its picture.
    QTimer::singleShot(0, widget, [window = QPointer<QWidget>(widget)] {
        if (!window || window->isVisible())
            return;
        QBackingStore *store = window->backingStore();
        // A window without its native side has nothing to give back (and resizing would make one).
        const QWindow *handle = window->windowHandle();
        // One pixel, not an empty size: the X backing store takes the size as 16-bit
        // unsigned numbers, so an empty (-1 by -1) one becomes a 65535 by 65535 picture.
        const QSize least(1, 1);
        if (store && handle && handle->handle() && store->size().isValid() && store->size() != least)
            store->resize(least);
    });
    return false;
}
