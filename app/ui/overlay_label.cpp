/*
 * Keeps the unscaled point size, so each change of factor or parent sets the face anew from that
 * base and factors never multiply up.
 */
#include "app/ui/overlay_label.h"

#include "app/ui/overlay_scale.h"

#include <QEvent>

OverlayLabel::OverlayLabel(AppFontFace face, double basePoints, ColorRole color, QWidget *parent)
    : ThemedLabel(QString(), face, basePoints * OverlayScale::of(parent), color, parent), face_(face),
      basePoints_(basePoints)
{
    setFlowing(true);
}

void OverlayLabel::setTextIfChanged(const QString &text)
{
    if (this->text() != text)
        setText(text);
}

bool OverlayLabel::event(QEvent *event)
{
    // A base of 16 at factor 1.5 gives 24.
    if (OverlayScale::isChangeEvent(event))
        setFace(face_, basePoints_ * OverlayScale::of(this));
    return ThemedLabel::event(event);
}
