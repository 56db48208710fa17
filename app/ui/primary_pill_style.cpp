#include "app/ui/primary_pill_style.h"

#include "app/ui/appearance.h"
#include "app/ui/overlay_scale.h"
#include "app/ui/theme_colors.h"

#include <QEasingCurve>
#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>
#include <algorithm>

// The toolkit's own blur, the one its drop shadows use, so the glow looks as it always did.
QT_BEGIN_NAMESPACE
Q_DECL_IMPORT void qt_blurImage(QPainter *p, QImage &blurImage, qreal radius, bool quality, bool alphaOnly,
                                int transposed = 0);
QT_END_NAMESPACE

namespace {

// The pill's glow: its silhouette moved by the offset, blurred and tinted, under the pill.
// The toolkit's drop shadow paints the whole button into a picture and blurs it at every
// repaint; the glow only depends on the silhouette, so the blurred picture is kept while the
// silhouette, the colour, the blur and the pixel ratio stay the same, and the button paints
// itself directly on top.
class PillGlow : public QGraphicsDropShadowEffect {
public:
    explicit PillGlow(PrimaryPillStyle *pill) : QGraphicsDropShadowEffect(pill), pill_(pill) {}

protected:
    void draw(QPainter *painter) override
    {
        if (blurRadius() <= 0 && offset().isNull()) {
            drawSource(painter);
            return;
        }
        // Where the glow may reach, in the pill's coordinates, as the toolkit's shadow pads it.
        const QRect area = boundingRectFor(QRectF(pill_->rect())).toAlignedRect();
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
        QImage silhouette(area.size() * ratio, QImage::Format_ARGB32_Premultiplied);
        silhouette.setDevicePixelRatio(ratio);
        silhouette.fill(0);
        {
            QPainter p(&silhouette);
            p.translate(offset() - QPointF(area.topLeft()));
            pill_->paintSilhouette(p);
        }
        if (silhouette != silhouette_ || color() != tint_ || blurRadius() != blurred_) {
            glow_ = QImage(silhouette.size(), QImage::Format_ARGB32_Premultiplied);
            glow_.setDevicePixelRatio(ratio);
            glow_.fill(0);
            QImage blurring = silhouette;
            {
                QPainter p(&glow_);
                qt_blurImage(&p, blurring, blurRadius(), false, true);
            }
            QPainter tint(&glow_);
            tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
            tint.fillRect(glow_.rect(), color());
            silhouette_ = std::move(silhouette);
            tint_ = color();
            blurred_ = blurRadius();
        }
        painter->drawImage(QPointF(area.topLeft()), glow_);
        drawSource(painter);
    }

private:
    PrimaryPillStyle *pill_;
    QImage silhouette_;
    QImage glow_;
    QColor tint_;
    qreal blurred_ = -1;
};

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
    shadow_ = new PillGlow(this);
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
    QPainter p(this);
    paintPill(p, true);
}

void PrimaryPillStyle::paintSilhouette(QPainter &p) const
{
    paintPill(p, false);
}

void PrimaryPillStyle::paintPill(QPainter &p, bool withLabel) const
{
    const ThemeColors c = Theme::current();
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
    if (!withLabel)
        return;
    drawLabel(p, r, isEnabled() ? c.onAccent : c.muted);
    if (showsFocusRing())
        focusRing::drawInside(p, r, look().cornerRadius, isEnabled() ? c.onAccent : c.ink,
                              kFocusRingInset * OverlayScale::of(this));
}
