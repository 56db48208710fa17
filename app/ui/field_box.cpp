#include "app/ui/field_box.h"

#include "app/ui/app_layout.h"
#include "app/ui/appearance.h"
#include "app/ui/control_heights.h"
#include "app/ui/theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {

int px(double v) { return int(std::lround(v)); }

} // namespace

FieldBox::FieldBox(double minHeight, std::optional<double> scale, QWidget *parent)
    : QWidget(parent), minHeight_(minHeight), scale_(scale), row_(new QHBoxLayout(this))
{
    row_->setSpacing(12);
    applyScale();
    connect(&Appearance::shared(), &Appearance::themeChanged, this, [this] { update(); });
}

FieldBox *FieldBox::around(QWidget *field, QWidget *parent)
{
    auto *box = new FieldBox(controlHeight::kField, 1.0, parent);
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    if (field)
        box->row()->addWidget(field, 1, Qt::AlignVCenter);
    return box;
}

double FieldBox::scale() const { return scale_.value_or(OverlayScale::of(this)); }

void FieldBox::applyScale()
{
    const double s = scale();
    row_->setContentsMargins(px(18 * s), 0, px(18 * s), 0);
    setMinimumHeight(px(minHeight_ * s));
    update();
}

bool FieldBox::event(QEvent *event)
{
    if (event->type() == OverlayScale::changedEventType() || event->type() == QEvent::ParentChange)
        applyScale();
    return QWidget::event(event);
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
    p.strokePath(path, QPen(c.line, 1));
}
