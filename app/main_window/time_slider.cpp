#include "app/main_window/time_slider.h"

#include "app/ui/app_style.h"
#include "app/ui/appearance.h"
#include "app/ui/keyboard_focus.h"
#include "app/ui/theme.h"
#include "app/ui/theme_colors.h"
#include "app/ui/themed_label.h"
#include "core/timing_form.h"
#include "core/timing_slider_spec.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyleOptionSlider>
#include <QVBoxLayout>
#include <limits>

namespace {

// The slider's own positions are ints; stored values beyond them are shown at the end.
int sliderPosition(qint64 value)
{
    return int(std::clamp<qint64>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// A thin track filled with the accent up to a round accent knob: the style's own square
// grey handle belongs to no theme. The knob's ring in the page colour parts it from the
// filled track; with the keyboard focus a 2-point accent ring stands around it, clear of it
// by that ring, as the fields and buttons show theirs. Drawn here rather than from a style
// sheet, which costs each slider of the start page milliseconds to parse and apply.
class TimeSliderStyle : public QProxyStyle {
public:
    static constexpr int kTrack = 4;
    static constexpr int kKnob = 20;
    static constexpr int kRing = 2;
    static constexpr int kFocusRing = 2;
    // The knob with room for its focus ring.
    static constexpr int kHandle = kKnob + 2 * kFocusRing;
    static constexpr int kHeight = kHandle;

    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override
    {
        if (metric == PM_SliderThickness)
            return kHeight;
        if (metric == PM_SliderLength)
            return kHandle;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }

    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget) const override
    {
        if (type == CT_Slider)
            return size;
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    }

    QRect subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl part,
                         const QWidget *widget) const override
    {
        const auto *slider = qstyleoption_cast<const QStyleOptionSlider *>(option);
        if (control != CC_Slider || !slider || slider->orientation != Qt::Horizontal)
            return QProxyStyle::subControlRect(control, option, part, widget);
        const QRect r = slider->rect;
        switch (part) {
        case SC_SliderGroove: return {r.left(), r.top() + (r.height() - kTrack) / 2, r.width(), kTrack};
        case SC_SliderHandle: {
            const int offset = QStyle::sliderPositionFromValue(slider->minimum, slider->maximum, slider->sliderPosition,
                                                               r.width() - kHandle, slider->upsideDown);
            return {r.left() + offset, r.top() + (r.height() - kHandle) / 2, kHandle, kHandle};
        }
        default: return {};
        }
    }

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget) const override
    {
        const auto *slider = qstyleoption_cast<const QStyleOptionSlider *>(option);
        if (control != CC_Slider || !slider || slider->orientation != Qt::Horizontal) {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
            return;
        }
        const ThemeColors c = Theme::current();
        const QRect track = subControlRect(control, option, SC_SliderGroove, widget);
        const QRect handle = subControlRect(control, option, SC_SliderHandle, widget);
        const QRectF knob = QRectF(handle).adjusted(kFocusRing, kFocusRing, -kFocusRing, -kFocusRing);
        // The filled part runs from the minimum's end to the knob: from the right, right to left.
        const int middle = handle.center().x();
        const QRectF left(track.left(), track.top(), middle - track.left() + 1, track.height());
        const QRectF right(middle + 1, track.top(), track.right() - middle, track.height());
        const QColor filled = c.accent, empty = TimeSlider::trackColor(c);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        const double radius = kTrack / 2.0;
        painter->setBrush(slider->upsideDown ? empty : filled);
        painter->drawRoundedRect(left, radius, radius);
        painter->setBrush(slider->upsideDown ? filled : empty);
        painter->drawRoundedRect(right, radius, radius);
        if (slider->state & State_HasFocus) {
            painter->setBrush(c.accent);
            painter->drawEllipse(QRectF(handle));
        }
        painter->setBrush(c.base);
        painter->drawEllipse(knob);
        painter->setBrush(TimeSlider::knobColor(c));
        painter->drawEllipse(knob.adjusted(kRing, kRing, -kRing, -kRing));
        painter->restore();
    }
};

// The slider shows its focus only while the keyboard leads it: brought there by Tab or moved
// by a key, not after a click or a drag.
class KnobSlider : public QSlider {
public:
    using QSlider::QSlider;

protected:
    void initStyleOption(QStyleOptionSlider *option) const override
    {
        QSlider::initStyleOption(option);
        if (!keyboardFocus_)
            option->state &= ~QStyle::State_HasFocus;
    }
    void focusInEvent(QFocusEvent *event) override
    {
        keyboardFocus_ = keyboardFocus::cameFromKeyboard(event->reason());
        QSlider::focusInEvent(event);
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        keyboardFocus_ = false;
        QSlider::mousePressEvent(event);
        update();
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        keyboardFocus_ = true;
        QSlider::keyPressEvent(event);
        update();
    }

private:
    bool keyboardFocus_ = false;
};

} // namespace

TimeSlider::TimeSlider(const QString &title, Binding<qint64> value, const TimingSliderSpec &limits, QWidget *parent)
    : QWidget(parent), limits_(limits), value_(std::move(value))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // The knob's room for its focus ring stands in for the spacing above it.
    column->setSpacing(0);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    title_ = new ThemedLabel(title, AppFontFace::regular, 15, &ThemeColors::ink, this);
    value_label_ = new ThemedLabel(QString(), AppFontFace::semiBold, 15, &ThemeColors::ink, this);
    row->addWidget(title_);
    row->addStretch(1);
    row->addWidget(value_label_);
    column->addLayout(row);

    slider_ = new KnobSlider(Qt::Horizontal, this);
    slider_->setRange(int(limits_.lower), int(limits_.upper));
    slider_->setSingleStep(int(limits_.step));
    slider_->setPageStep(int(limits_.step));
    slider_->setTracking(true);
    slider_->setAccessibleName(title);
    slider_->setStyle(sharedStyle<TimeSliderStyle>());
    column->addWidget(slider_);

    connect(slider_, &QSlider::valueChanged, this, [this](int position) { positionReported(position); });
    // A stored value beyond the range already puts the knob at the end, so End or a drag
    // there changes no value and reports nothing: the action itself reports its position.
    connect(slider_, &QAbstractSlider::actionTriggered, this, [this] { positionReported(slider_->sliderPosition()); });
    // A knob pressed and let go where it stood is a report too: a stored value beyond the
    // range, shown at the end, is written then.
    connect(slider_, &QSlider::sliderReleased, this, [this] {
        positionReported(slider_->value());
        emit released();
    });
    // The colours are the new theme's at the next painting.
    connect(&Appearance::shared(), &Appearance::themeChanged, slider_, qOverload<>(&QWidget::update));
    connect(&Appearance::shared(), &Appearance::languageChanged, this, &TimeSlider::refresh);
    refresh();
}

QColor TimeSlider::trackColor(const ThemeColors &colors)
{
    QColor c = colors.muted;
    c.setAlphaF(0.75f);
    return c;
}

QColor TimeSlider::knobColor(const ThemeColors &colors)
{
    return colors.accent;
}

void TimeSlider::setTitle(const QString &title)
{
    title_->setText(title);
    if (slider_->accessibleName() != title)
        slider_->setAccessibleName(title);
}

QString TimeSlider::title() const
{
    return title_->text();
}

void TimeSlider::setBinding(Binding<qint64> value)
{
    value_ = std::move(value);
    refresh();
}

QString TimeSlider::valueText() const
{
    return value_label_->text();
}

bool TimeSlider::isDragging() const
{
    return slider_->isSliderDown();
}

void TimeSlider::refresh()
{
    const qint64 stored = value_.get();
    value_label_->setText(TimingForm::valueText(Appearance::shared().language(), stored, limits_.isCount));
    const int position = sliderPosition(stored);
    if (slider_->value() != position && !slider_->isSliderDown()) {
        const QSignalBlocker block(slider_);
        slider_->setValue(position);
    }
}

void TimeSlider::positionReported(double position)
{
    const qint64 snapped = TimingForm::snap(position, limits_.step, limits_.lower, limits_.upper);
    if (snapped != value_.get())
        value_.set(snapped);
    // The knob sits on the grid; the text shows what is stored (a write may have been
    // dropped when its profile is gone).
    if (slider_->value() != sliderPosition(snapped)) {
        const QSignalBlocker block(slider_);
        slider_->setValue(sliderPosition(snapped));
    }
    refresh();
}
