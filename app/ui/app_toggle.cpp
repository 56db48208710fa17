/*
 * Draws a two-state switch, slides its knob and reports it to assistive technology. The checked
 * state inherited from QAbstractButton is the one record of on or off: when it changes, toggled()
 * starts the slide from the knob's present place and passes the new state on as isOnChanged().
 * Painting takes the colours from the checked state, so they switch at once, and the knob's place
 * from knobPosition_, which the animation moves. The accessible adapter keeps no state of its own
 * and asks the widget each time.
 */
#include "app/ui/app_toggle.h"

#include "app/ui/appearance.h"
#include "app/ui/keyboard_focus.h"
#include "app/ui/theme.h"
#include "app/ui/theme_colors.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFocusEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace {

constexpr double kWidth = 46;
constexpr double kHeight = 26;
constexpr double kKnob = 20;
constexpr double kInset = 3;

// Reports the switch as a check box whose value is "1" or "0".
class AccessibleToggle : public QAccessibleWidget {
public:
    explicit AccessibleToggle(AppToggle *toggle) : QAccessibleWidget(toggle, QAccessible::CheckBox)
    {
        addControllingSignal(QStringLiteral("toggled(bool)"));
    }
    // The cast holds because accessibleFactory() builds this adapter only for an object matched as
    // an AppToggle.
    AppToggle *toggle() const { return static_cast<AppToggle *>(widget()); }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return toggle()->isOn() ? QStringLiteral("1") : QStringLiteral("0");
        if (t == QAccessible::Name)
            return toggle()->label();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        s.checked = toggle()->isOn();
        return s;
    }
    QStringList actionNames() const override { return {toggleAction()}; }
    void doAction(const QString &name) override
    {
        // Press is accepted as well as the listed toggle action. click() does nothing on a
        // disabled button, so no check is needed here.
        if (name == toggleAction() || name == pressAction())
            toggle()->click();
    }
};

QAccessibleInterface *accessibleFactory(const QString &className, QObject *object)
{
    // Returning null for other classes lets Qt go on to its other factories.
    if (className == QLatin1String("AppToggle") && object && object->isWidgetType())
        return new AccessibleToggle(static_cast<AppToggle *>(object));
    return nullptr;
}

} // namespace

AppToggle::AppToggle(const QString &label, bool isOn, QWidget *parent)
    : QAbstractButton(parent), animation_(new QVariantAnimation(this)), knobPosition_(isOn ? 1 : 0)
{
    // The static initialiser runs once, with the first switch, so later ones do not install the
    // factory again.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(accessibleFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);

    setCheckable(true);
    // Set before toggled() is connected below, so the initial state neither animates nor emits
    // isOnChanged(); knobPosition_ already starts at the matching end.
    setChecked(isOn);
    setAccessibleName(label);
    setFixedSize(sizeHint());
    setFocusPolicy(Qt::StrongFocus);

    animation_->setDuration(150);
    animation_->setEasingCurve(QEasingCurve::InOutQuad);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        knobPosition_ = v.toDouble();
        update();
    });
    connect(this, &QAbstractButton::toggled, this, [this](bool on) {
        animation_->stop();
        // A switch flipped back in mid-slide returns from where the knob is: at 0.4 it runs from
        // 0.4 to 0, without a jump.
        animation_->setStartValue(knobPosition_);
        animation_->setEndValue(on ? 1.0 : 0.0);
        animation_->start();
        emit isOnChanged(on);
    });
    connect(&Appearance::shared(), &Appearance::themeChanged, this, [this] { update(); });
}

QSize AppToggle::sizeHint() const
{
    return QSize(int(kWidth), int(kHeight));
}

QRectF AppToggle::knobRect(double position) const
{
    // 46 - 20 - 2 * 3 leaves 20 to travel. At position 1 the knob's x is 23 left to right, and 46
    // - 23 - 20 = 3 right to left, so the gap at the end is 3 either way.
    const double travel = kWidth - kKnob - 2 * kInset;
    // The on end is the trailing end: the right in left-to-right layouts, the left otherwise.
    const double fromLeading = kInset + travel * position;
    const double x = layoutDirection() == Qt::RightToLeft ? kWidth - fromLeading - kKnob : fromLeading;
    return QRectF(x, kInset, kKnob, kKnob);
}

bool AppToggle::hitButton(const QPoint &pos) const
{
    // The corners outside the rounded ends belong to the widget's rectangle but do not take
    // clicks.
    QPainterPath capsule;
    capsule.addRoundedRect(QRectF(0, 0, kWidth, kHeight), kHeight / 2, kHeight / 2);
    return capsule.contains(QPointF(pos));
}

void AppToggle::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LayoutDirectionChange)
        update();
    QAbstractButton::changeEvent(event);
}

void AppToggle::focusInEvent(QFocusEvent *event)
{
    keyboardFocus_ = keyboardFocus::cameFromKeyboard(event->reason());
    QAbstractButton::focusInEvent(event);
}

void AppToggle::paintEvent(QPaintEvent *)
{
    const ThemeColors c = Theme::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool on = isOn();
    // Pulled in by half a pixel so that the outline, 1 wide and centred on this edge, stays inside
    // the widget.
    const QRectF track = QRectF(0, 0, kWidth, kHeight).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath capsule;
    capsule.addRoundedRect(track, track.height() / 2, track.height() / 2);
    if (on) {
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        QLinearGradient g(rtl ? track.topRight() : track.topLeft(), rtl ? track.bottomLeft() : track.bottomRight());
        g.setColorAt(0, c.accent);
        g.setColorAt(1, c.accent2);
        p.fillPath(capsule, g);
    } else {
        p.fillPath(capsule, c.accentSoft);
        p.strokePath(capsule, QPen(c.outline, 1));
    }
    // A ring only when the keyboard brought the focus here, as with the buttons.
    if (hasFocus() && keyboardFocus_)
        p.strokePath(capsule, QPen(c.accent, 1.5));
    p.setPen(Qt::NoPen);
    p.setBrush(on ? c.onAccent : c.muted);
    p.drawEllipse(knobRect(knobPosition_));
}
