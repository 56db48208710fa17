#include "app/ui/exposed_window_buffers.h"

#include <QApplication>
#include <QBackingStore>
#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QWidget>
#include <QWindow>
#include <sys/mman.h>
#include <unistd.h>

void ExposedWindowBuffers::install()
{
    static ExposedWindowBuffers *installed = nullptr;
    // Only where the window's picture is an image of the process's own before the first
    // paint: elsewhere (Qt's Wayland platform) the backing store makes its buffer as the
    // paint begins, and before that its paint device is no image to map, nor safe to ask for.
    const QString platform = QGuiApplication::platformName();
    if (installed || !qApp || (platform != QLatin1String("xcb") && platform != QLatin1String("offscreen")))
        return;
    installed = new ExposedWindowBuffers(qApp);
    qApp->installEventFilter(installed);
}

bool ExposedWindowBuffers::mapWhole(const QImage &picture)
{
    if (picture.isNull())
        return false;
    const auto page = quintptr(sysconf(_SC_PAGESIZE));
    const auto begin = quintptr(picture.constBits());
    const auto first = begin & ~(page - 1);
    return madvise(reinterpret_cast<void *>(first), std::size_t(begin - first + quintptr(picture.sizeInBytes())),
                   MADV_POPULATE_WRITE)
           == 0;
}

bool ExposedWindowBuffers::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Expose)
        return false;
    auto *window = qobject_cast<QWindow *>(watched);
    if (!window || !window->isExposed() || !window->handle())
        return false;
    // A native child's expose is its own; the picture belongs to its window.
    QWidget *widget = QWidget::find(window->winId());
    if (!widget || !widget->isWindow() || widget->windowHandle() != window)
        return false;
    // The paint that follows makes the new picture unless the window keeps its old contents
    // when it grows, or paints nothing at all.
    QBackingStore *store = widget->backingStore();
    if (!store || store->size() == widget->size() || !widget->updatesEnabled()
        || widget->testAttribute(Qt::WA_StaticContents))
        return false;
    store->resize(widget->size());
    // The paint finds the picture the right size and so no longer repaints the whole window
    // for the new picture by itself; it is asked to.
    widget->update();
    if (auto *picture = dynamic_cast<QImage *>(store->paintDevice()))
        mapWhole(*picture);
    return false;
}
