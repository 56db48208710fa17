/*
 * Frames a field with a themed rounded box whose margins and least height follow a scale. The
 * scale is either fixed at construction or looked up from the overlay around the box, and
 * applyScale() runs again when that may have changed. Painting asks the direct child fields
 * whether they show focus and picks ring or outline accordingly.
 */
#include "app/ui/field_box.h"

#include "app/ui/app_text_field.h"
#include "app/ui/appearance.h"
#include "app/ui/overlay_scale.h"
#include "app/ui/pixels.h"
#include "app/ui/theme.h"
#include "app/ui/theme_colors.h"

#include <QChildEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

FieldBox::FieldBox(double minHeight, std::optional<double> scale, QWidget *parent)
    : QWidget(parent), minHeight_(minHeight), scale_(scale), row_(new QHBoxLayout(this))
{
    row_->setSpacing(12);
    applyScale();
    connect(&Appearance::shared(), &Appearance::themeChanged, this, [this] { update(); });
}

FieldBox *FieldBox::around(QWidget *field, double minHeight, QWidget *parent)
{
    // The fixed factor of 1.0 keeps these boxes out of overlay scaling. A null field leaves the
    // row empty.
    auto *box = new FieldBox(minHeight, 1.0, parent);
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    if (field)
        box->row()->addWidget(field, 1, Qt::AlignVCenter);
    return box;
}

double FieldBox::scale() const
{
    return scale_.value_or(OverlayScale::of(this));
}

void FieldBox::applyScale()
{
    const double s = scale();
    // At a scale of 1.5 the side margins are 18 * 1.5 = 27, and a least height of 46 becomes 69.
    row_->setContentsMargins(px(18 * s), 0, px(18 * s), 0);
    setMinimumHeight(px(minHeight_ * s));
    update();
}

bool FieldBox::event(QEvent *event)
{
    // A new parent can bring another overlay factor, so it counts as a change of scale.
    if (event->type() == OverlayScale::changedEventType() || event->type() == QEvent::ParentChange)
        applyScale();
    // A field of the box is whole by the time it is polished.
    if (event->type() == QEvent::ChildPolished) {
        if (auto *field = qobject_cast<AppTextField *>(static_cast<QChildEvent *>(event)->child()))
            connect(field, &AppTextField::focusShownChanged, this, qOverload<>(&QWidget::update), Qt::UniqueConnection);
    }
    return QWidget::event(event);
}

bool FieldBox::showsFocus() const
{
    // The row's layout makes added fields children of the box, so direct children suffice.
    const QList<AppTextField *> fields = findChildren<AppTextField *>(Qt::FindDirectChildrenOnly);
    return std::any_of(fields.cbegin(), fields.cend(), [](const AppTextField *f) { return f->showsFocus(); });
}

void FieldBox::paintEvent(QPaintEvent *)
{
    const ThemeColors c = Theme::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The outline lies on the edge; half a point in so the window does not cut it.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(r, cornerRadius(), cornerRadius());
    p.fillPath(path, c.raised);
    if (showsFocus()) {
        // The keyboard's focus: a 2-point ring in the accent in place of the outline.
        QPainterPath ring;
        // This path lies half a point further in than the outline's, so its radius is half a point
        // smaller to keep the corners concentric.
        ring.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), cornerRadius() - 0.5, cornerRadius() - 0.5);
        p.strokePath(ring, QPen(c.accent, kFocusRingWidth));
    } else {
        p.strokePath(path, QPen(c.outline, 1));
    }
}
