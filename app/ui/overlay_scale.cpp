/*
 * Stores a size factor as a dynamic property on a root widget and finds it by walking up the
 * parents. set() stores it before it sends the change event to the root and each widget below, so
 * handlers that call of() read the new value.
 */
#include "app/ui/overlay_scale.h"

#include <QCoreApplication>
#include <QEvent>
#include <QVariant>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace {

constexpr char kScaleProperty[] = "sorvanelOverlayScale";

} // namespace

double OverlayScale::forScreenHeight(double height)
{
    // std::clamp would let NaN through.
    if (!std::isfinite(height))
        return 1.0;
    // A height of 1200 gives 1.2, 800 gives 1.0 and 2160 gives 1.5.
    return std::clamp(height / 1000.0, 1.0, 1.5);
}

void OverlayScale::set(QWidget *root, double scale)
{
    if (!root)
        return;
    root->setProperty(kScaleProperty, scale);
    // Widgets read the factor when they measure and paint, so both must happen again.
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    widgets.prepend(root);
    for (QWidget *w : std::as_const(widgets)) {
        QEvent changed{static_cast<QEvent::Type>(changedEventType())};
        // Sent, not posted: the widget has handled the change before its new layout and painting
        // are requested.
        QCoreApplication::sendEvent(w, &changed);
        w->updateGeometry();
        w->update();
    }
}

int OverlayScale::changedEventType()
{
    static const int type = QEvent::registerEventType();
    return type;
}

double OverlayScale::of(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        const QVariant v = w->property(kScaleProperty);
        if (v.isValid())
            return v.toDouble();
    }
    return 1.0;
}

bool OverlayScale::isChangeEvent(const QEvent *event)
{
    return event->type() == changedEventType() || event->type() == QEvent::ParentChange;
}
