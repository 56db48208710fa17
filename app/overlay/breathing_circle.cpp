/*
 * Paints two discs whose common scale, expansion_, is driven by an endlessly looping animation.
 * The animation runs only between showEvent() and hideEvent(), and restart() takes it back to the
 * beginning of a breath. The motion setting is read when the circle is shown or restarted, so a
 * change made in between takes hold the next time one of these runs.
 */
#include "app/overlay/breathing_circle.h"

#include "app/ui/appearance.h"
#include "app/ui/overlay_scale.h"
#include "app/ui/pixels.h"
#include "app/ui/theme.h"
#include "app/ui/theme_colors.h"
#include "platform/motion_setting.h"

#include <QEasingCurve>
#include <QEvent>
#include <QPainter>
#include <QVariantAnimation>
#include <cmath>

BreathingCircle::BreathingCircle(const platform::MotionSetting &motion, QWidget *parent)
    : QWidget(parent), motion_(motion), breath_(new QVariantAnimation(this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // One breath is 8 s: in for 4, out for 4, each eased at both ends.
    breath_->setStartValue(0.0);
    breath_->setEndValue(1.0);
    breath_->setDuration(8000);
    breath_->setLoopCount(-1);
    connect(breath_, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        const double t = v.toDouble();
        // Folds the run from 0 to 1 into a rise and a fall: t = 0.25 gives 0.5, t = 0.5 gives 1, t
        // = 0.75 gives 0.5 again. The easing leaves 0.5 as it is, so the scale there is 0.72 +
        // 0.28 * 0.5 = 0.86.
        const double half = t < 0.5 ? 2 * t : 2 - 2 * t;
        expansion_ = 0.72 + 0.28 * QEasingCurve(QEasingCurve::InOutSine).valueForProgress(half);
        update();
    });
    connect(&Appearance::shared(), &Appearance::themeChanged, this, [this] { update(); });
    setFixedSize(sizeHint());
}

void BreathingCircle::restart()
{
    // start() does nothing on a running animation, so it has to be stopped before it can begin
    // again.
    breath_->stop();
    expansion_ = 0.72;
    if (isVisible() && !motion_.reduceMotion())
        breath_->start();
    update();
}

bool BreathingCircle::isBreathing() const
{
    return breath_->state() == QAbstractAnimation::Running;
}

QSize BreathingCircle::sizeHint() const
{
    const int side = px(68 * OverlayScale::of(this));
    return {side, side};
}

void BreathingCircle::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // With less motion asked for, the circle rests at its smallest size.
    if (!isBreathing() && !motion_.reduceMotion())
        breath_->start();
}

void BreathingCircle::hideEvent(QHideEvent *event)
{
    breath_->stop();
    expansion_ = 0.72;
    QWidget::hideEvent(event);
}

bool BreathingCircle::event(QEvent *event)
{
    if (OverlayScale::isChangeEvent(event)) {
        // The size is fixed, so a new hint has no effect until it is set again.
        setFixedSize(sizeHint());
        updateGeometry();
    }
    return QWidget::event(event);
}

void BreathingCircle::paintEvent(QPaintEvent *)
{
    const ThemeColors c = Theme::current();
    const double s = OverlayScale::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(QRectF(rect()).center());
    // Scaling about the centre changes only the drawing. The widget keeps its size, so breathing
    // never moves the layout around it.
    p.scale(expansion_, expansion_);
    p.setPen(Qt::NoPen);
    p.setBrush(c.accentSoft);
    p.drawEllipse(QPointF(0, 0), 32 * s, 32 * s);
    QColor front = c.accent;
    front.setAlphaF(0.55f);
    p.setBrush(front);
    p.drawEllipse(QPointF(0, 0), 16 * s, 16 * s);
}
