#include "app/ui/primary_pill_style.h"

#include "app/ui/app_layout.h"
#include "app/ui/appearance.h"

#include <QEasingCurve>
#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace {

// Top leading to bottom trailing, so the gradient mirrors in right-to-left layouts.
QLinearGradient accentGradient(const QRectF &r, Qt::LayoutDirection direction, const ThemeColors &c)
{
    const bool rtl = direction == Qt::RightToLeft;
    QLinearGradient g(rtl ? r.topRight() : r.topLeft(), rtl ? r.bottomLeft() : r.bottomRight());
    g.setColorAt(0, c.accent);
    g.setColorAt(1, c.accent2);
    return g;
}

} // namespace

PrimaryPillStyle::PrimaryPillStyle(const QString &label, QWidget *parent) : StyledButton(label, parent)
{
    // A long label wraps rather than being cut, so the height depends on the width.
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    shadow_ = new QGraphicsDropShadowEffect(this);
    setGraphicsEffect(shadow_);
    pressAnimation_ = new QVariantAnimation(this);
    pressAnimation_->setDuration(120);
    pressAnimation_->setEasingCurve(QEasingCurve::OutCubic);
    connect(pressAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        pressProgress_ = v.toDouble();
        update();
    });
    connect(this, &QAbstractButton::pressed, this, [this] { animatePress(true); });
    connect(this, &QAbstractButton::released, this, [this] { animatePress(false); });
    connect(&Appearance::shared(), &Appearance::themeChanged, this, [this] { updateShadow(); });
    updateShadow();
}

StyledButton::Look PrimaryPillStyle::look() const
{
    const double s = OverlayScale::of(this);
    return {AppFontFace::bold, 19 * s, 32 * s, 280 * s, 60 * s, 20 * s, false};
}

void PrimaryPillStyle::updateShadow()
{
    // The glow keeps its size on full-screen content; only the pill itself scales.
    QColor glow = Theme::current().accent;
    glow.setAlphaF(0.28f);
    shadow_->setColor(glow);
    shadow_->setBlurRadius(28);
    shadow_->setOffset(0, 8);
    shadow_->setEnabled(isEnabled());
}

void PrimaryPillStyle::animatePress(bool down)
{
    pressAnimation_->stop();
    pressAnimation_->setStartValue(pressProgress_);
    pressAnimation_->setEndValue(down ? 1.0 : 0.0);
    pressAnimation_->start();
}

void PrimaryPillStyle::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::ParentChange) {
        if (!isEnabled()) {
            pressAnimation_->stop();
            pressProgress_ = 0;
        }
        updateShadow();
    }
    StyledButton::changeEvent(event);
}

bool PrimaryPillStyle::event(QEvent *event)
{
    if (event->type() == OverlayScale::changedEventType())
        updateShadow();
    return StyledButton::event(event);
}

void PrimaryPillStyle::paintEvent(QPaintEvent *)
{
    const ThemeColors c = Theme::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    if (pressProgress_ > 0) {
        const double scale = 1.0 - 0.015 * pressProgress_;
        p.setOpacity(1.0 - 0.15 * pressProgress_);
        p.translate(r.center());
        p.scale(scale, scale);
        p.translate(-r.center());
    }
    const QPainterPath path = shape();
    p.setPen(Qt::NoPen);
    if (isEnabled())
        p.setBrush(accentGradient(r, layoutDirection(), c));
    else
        p.setBrush(c.accentSoft);
    p.drawPath(path);
    drawLabel(p, r, isEnabled() ? c.onAccent : c.muted);
    drawFocusRing(p, path);
}
