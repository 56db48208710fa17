#include "app/main_window/time_slider.h"

#include "app/ui/app_layout.h"
#include "app/ui/appearance.h"
#include "app/ui/theme.h"
#include "app/ui/themed_label.h"

#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>
#include <limits>

namespace {

// The slider's own positions are ints; stored values beyond them are shown at the end.
int sliderPosition(qint64 value)
{
    return int(std::clamp<qint64>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

QString rgb(const QColor &c) { return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha()); }

// A thin track filled with the accent up to a round accent knob: the style's own square
// grey handle belongs to no theme. The knob's ring in the page colour parts it from the
// filled track; with the keyboard focus the ring turns to ink.
void tint(QSlider *slider)
{
    const ThemeColors c = Theme::current();
    // The pages of a style sheet do not follow the layout direction: right to left, the
    // filled part is the one after the knob. The empty track is translucent, so nothing
    // is drawn beneath the pages.
    const bool rtl = AppLayout::direction(Appearance::shared().language()) == Qt::RightToLeft;
    const QString filled = rgb(c.accent), empty = rgb(TimeSlider::trackColor(c));
    slider->setStyleSheet(
        QStringLiteral("QSlider { min-height: 22px; }"
                       "QSlider::groove:horizontal { height: 4px; background: transparent; }"
                       "QSlider::sub-page:horizontal { height: 4px; border-radius: 2px; background: %1; }"
                       "QSlider::add-page:horizontal { height: 4px; border-radius: 2px; background: %2; }"
                       "QSlider::handle:horizontal { width: 16px; margin: -8px 0; border-radius: 10px;"
                       " background: %3; border: 2px solid %4; }"
                       "QSlider::handle:horizontal:focus { border: 2px solid %5; }")
            .arg(rtl ? empty : filled, rtl ? filled : empty, rgb(TimeSlider::knobColor(c)), rgb(c.base), rgb(c.ink)));
}

} // namespace

TimeSlider::TimeSlider(const QString &title, Binding<qint64> value, const TimingSliderSpec &limits, QWidget *parent)
    : QWidget(parent), limits_(limits), value_(std::move(value))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    title_ = new ThemedLabel(title, AppFontFace::regular, 15, &ThemeColors::ink, this);
    value_label_ = new ThemedLabel(QString(), AppFontFace::semiBold, 15, &ThemeColors::ink, this);
    row->addWidget(title_);
    row->addStretch(1);
    row->addWidget(value_label_);
    column->addLayout(row);

    slider_ = new QSlider(Qt::Horizontal, this);
    slider_->setRange(int(limits_.lower), int(limits_.upper));
    slider_->setSingleStep(int(limits_.step));
    slider_->setPageStep(int(limits_.step));
    slider_->setTracking(true);
    slider_->setAccessibleName(title);
    tint(slider_);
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
    connect(&Appearance::shared(), &Appearance::themeChanged, this, [this] { tint(slider_); });
    connect(&Appearance::shared(), &Appearance::languageChanged, this, [this] {
        tint(slider_);
        refresh();
    });
    refresh();
}

QColor TimeSlider::trackColor(const ThemeColors &colors)
{
    QColor c = colors.muted;
    c.setAlphaF(0.75f);
    return c;
}

QColor TimeSlider::knobColor(const ThemeColors &colors) { return colors.accent; }

void TimeSlider::setTitle(const QString &title)
{
    title_->setText(title);
    if (slider_->accessibleName() != title)
        slider_->setAccessibleName(title);
}

QString TimeSlider::title() const { return title_->text(); }

void TimeSlider::setBinding(Binding<qint64> value)
{
    value_ = std::move(value);
    refresh();
}

QString TimeSlider::valueText() const { return value_label_->text(); }

bool TimeSlider::isDragging() const { return slider_->isSliderDown(); }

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
