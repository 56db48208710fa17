/*
 * Turns the clock and a warning's start and pause end into a share from 0 to 1, and lets that
 * share decide the text, the colours and whether a click counts. A timer that runs while the
 * button is shown calls `step`, which reads the clock afresh and starts a short glide from what is
 * drawn to the new share. `progress_` is therefore the true state and `shown_` only follows it for
 * painting. `setInfo` skips the glide.
 */
#include "app/overlay/patient_return_button.h"

#include "app/ui/app_fonts.h"
#include "app/ui/app_strings.h"
#include "app/ui/appearance.h"
#include "app/ui/capsule.h"
#include "app/ui/overlay_scale.h"
#include "app/ui/theme.h"
#include "app/ui/theme_colors.h"
#include "core/clock.h"
#include "core/warning_info.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>

PatientReturnButton::PatientReturnButton(const Clock &clock, std::function<void()> action, QWidget *parent, int stepMs)
    : QAbstractButton(parent), clock_(clock), stepTimer_(new QTimer(this)), fill_(new QVariantAnimation(this))
{
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    stepTimer_->setInterval(stepMs);
    connect(stepTimer_, &QTimer::timeout, this, &PatientReturnButton::step);
    // Each step glides into the next, so four steps a second read as one motion.
    fill_->setDuration(stepMs);
    fill_->setStartValue(0.0);
    fill_->setEndValue(1.0);
    // Blends from the values `step` stored as properties on the animation: from 0.25 towards 0.5,
    // halfway through, the drawn share is 0.375. The opacity target depends on readiness, so the
    // fill turns solid during the last glide.
    connect(fill_, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        const double t = v.toDouble();
        const double fromProgress = fill_->property("fromProgress").toDouble();
        const double fromOpacity = fill_->property("fromOpacity").toDouble();
        const double toOpacity = isReady() ? 1.0 : 0.35;
        shown_ = fromProgress + (progress_ - fromProgress) * t;
        shownOpacity_ = fromOpacity + (toOpacity - fromOpacity) * t;
        update();
    });
    connect(this, &QAbstractButton::clicked, this, [this, action = std::move(action)] {
        if (isReady() && action)
            action();
    });
    connect(&Appearance::shared(), &Appearance::languageChanged, this, [this] {
        refreshAccessibleName();
        update();
    });
    connect(&Appearance::shared(), &Appearance::themeChanged, this, [this] { update(); });
    setEnabled(false);
    refreshAccessibleName();
    setFixedSize(sizeHint());
}

// The result stays within 0 and 1: a start at 100 and an end at 110 give 0.4 at 104. A pause that
// is zero, negative or very short counts as 0.1, which avoids dividing by zero.
double PatientReturnButton::progressAt(const WarningInfo &info, Instant now)
{
    double span = info.pauseEndsAt - info.startedAt;
    if (!(span > 0.1))
        span = 0.1;
    double progress = (now - info.startedAt) / span;
    if (!(progress > 0))
        progress = 0;
    if (progress > 1)
        progress = 1;
    return progress;
}

void PatientReturnButton::setInfo(const WarningInfo &info)
{
    info_ = info;
    // A new warning starts from what its own times give, without gliding from the old one.
    fill_->stop();
    progress_ = progressAt(info_, clock_.now());
    shown_ = progress_;
    shownOpacity_ = isReady() ? 1.0 : 0.35;
    setEnabled(isReady());
    refreshAccessibleName();
    update();
}

void PatientReturnButton::step()
{
    const double next = progressAt(info_, clock_.now());
    // An unchanged share with no glide running needs no work, as when the fill is complete.
    if (next == progress_ && fill_->state() != QAbstractAnimation::Running)
        return;
    fill_->stop();
    // Starting from the drawn values rather than the last target keeps an interrupted glide from
    // jumping.
    fill_->setProperty("fromProgress", shown_);
    fill_->setProperty("fromOpacity", shownOpacity_);
    progress_ = next;
    // Text, colours and the enabled state change at once; only the fill glides.
    setEnabled(isReady());
    refreshAccessibleName();
    fill_->start();
    update();
}

void PatientReturnButton::refreshAccessibleName()
{
    // The text is painted; screen readers hear it through the accessible name.
    const AppStrings &s = AppStrings::current();
    const QString name = isReady() ? s.backToWork : s.breathing;
    // Setting the name notifies assistive technology even when it is the same, so repeated steps
    // must not set it again.
    if (accessibleName() != name)
        setAccessibleName(name);
}

double PatientReturnButton::scale() const
{
    return OverlayScale::of(this);
}

QSize PatientReturnButton::sizeHint() const
{
    const double s = scale();
    return {int(std::lround(340 * s)), int(std::lround(56 * s))};
}

bool PatientReturnButton::hitButton(const QPoint &pos) const
{
    // The corners outside the capsule take no clicks.
    return capsule(QRectF(rect())).contains(QPointF(pos));
}

void PatientReturnButton::showEvent(QShowEvent *event)
{
    QAbstractButton::showEvent(event);
    // The timer stands still while hidden, so the share is brought up to date before it starts
    // again.
    step();
    stepTimer_->start();
}

void PatientReturnButton::hideEvent(QHideEvent *event)
{
    stepTimer_->stop();
    fill_->stop();
    // The glide was cut short, so the drawn share is put at its target by hand.
    shown_ = progress_;
    QAbstractButton::hideEvent(event);
}

bool PatientReturnButton::event(QEvent *event)
{
    if (event->type() == OverlayScale::changedEventType() || event->type() == QEvent::ParentChange) {
        // The size is fixed, so a new scale, perhaps from a new parent, has to be applied here.
        setFixedSize(sizeHint());
        updateGeometry();
    }
    return QAbstractButton::event(event);
}

void PatientReturnButton::paintEvent(QPaintEvent *)
{
    const ThemeColors c = Theme::current();
    const AppStrings &s = AppStrings::current();
    const bool ready = isReady();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (isDown())
        p.setOpacity(0.75);
    const QRectF r(rect());
    const QPainterPath shape = capsule(r);
    p.save();
    p.setClipPath(shape);
    p.fillRect(r, c.accentSoft);
    // The fill grows from the leading edge: the right one in right-to-left layouts.
    const double w = r.width() * std::clamp(shown_, 0.0, 1.0);
    // At a width of 340 and a share of 0.25 the fill is 85 wide, starting at 0 or, right to left,
    // at 255.
    const QRectF fill = layoutDirection() == Qt::RightToLeft ? QRectF(r.right() - w, r.top(), w, r.height())
                                                             : QRectF(r.left(), r.top(), w, r.height());
    QColor accent = c.accent;
    accent.setAlphaF(float(std::clamp(shownOpacity_, 0.0, 1.0)));
    p.fillRect(fill, accent);
    // This drops the clip before the text is drawn; the pressed opacity was set before the save
    // and still applies.
    p.restore();
    p.setFont(AppFonts::font(AppFontFace::semiBold, 19 * scale()));
    p.setPen(ready ? c.onAccent : c.ink);
    QTextOption option(Qt::AlignCenter);
    option.setTextDirection(layoutDirection());
    p.drawText(r, ready ? s.backToWork : s.breathing, option);
}
