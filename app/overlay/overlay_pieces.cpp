/*
 * Supplies the parts that overlay screens are put together from: scaled labels, the goal card, the
 * breathing circle and the summary tile, with helpers for raised backgrounds and single-line text.
 * Each widget keeps its sizes for scale 1 and multiplies them by OverlayScale::of() when it lays
 * out or paints. They share one pattern: event() looks for a scale event, works out the geometry
 * again and then passes the event on to the base class. The painted widgets also repaint when the
 * theme changes, because they read its colours while painting.
 */
#include "app/overlay/overlay_pieces.h"

#include "app/ui/app_layout.h"
#include "app/ui/appearance.h"
#include "app/ui/motion.h"

#include <QEasingCurve>
#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>

namespace {

// A new parent counts as well, since the scale is looked up from the widget and may differ in its
// new place.
bool isScaleEvent(const QEvent *event)
{
    return event->type() == OverlayScale::changedEventType() || event->type() == QEvent::ParentChange;
}

// Rounds to the nearest whole pixel, halves away from zero: 6 at a scale of 0.75 is 4.5 and
// becomes 5.
int px(double v) { return int(std::lround(v)); }

// Draws one line of text that must stay on one line: it shrinks down to `least` of its
// size to fit and is cut at its end when even that is too wide.
void drawFittedLine(QPainter &p, const QRectF &rect, const QString &text, AppFontFace face, double points,
                    double least, Qt::LayoutDirection direction)
{
    const QFont font = fittedLineFont(text, rect.width(), face, points, least);
    const QFontMetricsF fm(font);
    // Shrinking comes first and cutting second. Text that already fits comes back unchanged.
    const QString shown = fm.elidedText(text, Qt::ElideRight, rect.width());
    p.setFont(font);
    QTextOption option(Qt::AlignCenter);
    // The default is to wrap at words, which could push the end of a tight line out of sight.
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(direction);
    p.drawText(rect, shown, option);
}

} // namespace

QFont fittedLineFont(const QString &text, double width, AppFontFace face, double points, double least)
{
    QFont font = AppFonts::font(face, points);
    const double natural = QFontMetricsF(font).horizontalAdvance(text);
    // Text that fits keeps its full size. The second test covers empty text, whose width of 0
    // would otherwise be divided by below.
    if (natural <= width || natural <= 0)
        return font;
    // Sizes are whole pixels: the share that fits exactly may round up to one that does not.
    const int smallest = AppFonts::font(face, points * least).pixelSize();
    // Text 200 wide at 20 points in a space of 160 gets 20 * 160 / 200 = 16 points. In a space of
    // 120 it would get 12, but a `least` of 0.7 stops it at 14, and the text may then still be too
    // wide.
    font = AppFonts::font(face, std::max(points * least, points * width / natural));
    // Takes off a pixel at a time until the text fits or the smallest size is reached, so the loop
    // ends even for text that can never fit.
    while (QFontMetricsF(font).horizontalAdvance(text) > width && font.pixelSize() > smallest)
        font.setPixelSize(font.pixelSize() - 1);
    return font;
}

void paintRaised(QWidget *widget, double radius)
{
    // Painting on a widget is only allowed during its paint event, so this has to be called from
    // there. The painter ends with the function, which leaves the caller free to open its own
    // afterwards.
    QPainter p(widget);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(widget->rect()), radius, radius);
    p.fillPath(path, Theme::current().raised);
}

// --- OverlayLabel ----------------------------------------------------------------------

OverlayLabel::OverlayLabel(AppFontFace face, double basePoints, ColorRole color, QWidget *parent)
    : ThemedLabel(QString(), face, basePoints * OverlayScale::of(parent), color, parent), face_(face),
      basePoints_(basePoints)
{
    setFlowing(true);
}

void OverlayLabel::setTextIfChanged(const QString &text)
{
    // `this->` is needed because the parameter hides the method of the same name. Equal text is
    // left alone, so refreshing again and again costs nothing here.
    if (this->text() != text)
        setText(text);
}

bool OverlayLabel::event(QEvent *event)
{
    // Starts from the size at scale 1, not from the present one: 16 points give 24 at a scale of
    // 1.5 and 16 again at 1.
    if (isScaleEvent(event))
        setFace(face_, basePoints_ * OverlayScale::of(this));
    return ThemedLabel::event(event);
}

// --- IntentCard ------------------------------------------------------------------------

IntentCard::IntentCard(QWidget *parent) : QWidget(parent), column_(new QVBoxLayout(this))
{
    label_ = new OverlayLabel(AppFontFace::regular, 16, &ThemeColors::muted, this);
    intent_ = new OverlayLabel(AppFontFace::semiBold, 23, &ThemeColors::ink, this);
    detail_ = new OverlayLabel(AppFontFace::regular, 16, &ThemeColors::muted, this);
    for (OverlayLabel *l : {label_, intent_, detail_}) {
        l->setLogicalAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        column_->addWidget(l);
    }
    applyScale();
    connect(&Appearance::shared(), &Appearance::themeChanged, this, [this] { update(); });
}

void IntentCard::set(const QString &label, const QString &intent, const std::optional<QString> &detail)
{
    label_->setTextIfChanged(label);
    intent_->setTextIfChanged(intent);
    // An empty goal hides its line, while the detail below goes by whether one was given at all.
    intent_->setVisible(!intent.isEmpty());
    detail_->setTextIfChanged(detail.value_or(QString()));
    detail_->setVisible(detail.has_value());
}

void IntentCard::applyScale()
{
    const double s = OverlayScale::of(this);
    column_->setSpacing(px(6 * s));
    column_->setContentsMargins(px(24 * s), px(18 * s), px(24 * s), px(18 * s));
    update();
}

bool IntentCard::event(QEvent *event)
{
    if (isScaleEvent(event))
        applyScale();
    return QWidget::event(event);
}

void IntentCard::paintEvent(QPaintEvent *) { paintRaised(this, 18 * OverlayScale::of(this)); }

// --- BreathingCircle -------------------------------------------------------------------

BreathingCircle::BreathingCircle(QWidget *parent) : QWidget(parent), breath_(new QVariantAnimation(this))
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
        // Rises over the first half and falls over the second. After 6 of the 8 seconds t is 0.75,
        // half is 0.5 and the scale 0.86. At t = 1 it is back at 0.72, where the next loop begins,
        // so there is no jump.
        const double half = t < 0.5 ? 2 * t : 2 - 2 * t;
        expansion_ = 0.72 + 0.28 * QEasingCurve(QEasingCurve::InOutSine).valueForProgress(half);
        update();
    });
    connect(&Appearance::shared(), &Appearance::themeChanged, this, [this] { update(); });
    setFixedSize(sizeHint());
}

void BreathingCircle::restart()
{
    breath_->stop();
    expansion_ = 0.72;
    // A hidden circle is only put to rest here; showEvent() starts it later.
    if (isVisible() && !motion::reduced())
        breath_->start();
    update();
}

bool BreathingCircle::isBreathing() const { return breath_->state() == QAbstractAnimation::Running; }

QSize BreathingCircle::sizeHint() const
{
    const int side = px(68 * OverlayScale::of(this));
    return {side, side};
}

void BreathingCircle::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // With less motion asked for, the circle rests at its smallest size.
    if (!isBreathing() && !motion::reduced())
        breath_->start();
}

void BreathingCircle::hideEvent(QHideEvent *event)
{
    // No ticks are spent on a hidden circle, and setting the scale back makes the next showing
    // begin from rest.
    breath_->stop();
    expansion_ = 0.72;
    QWidget::hideEvent(event);
}

bool BreathingCircle::event(QEvent *event)
{
    if (isScaleEvent(event)) {
        // The fixed size was worked out for the old scale and does not follow the hint by itself.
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
    // Moves the origin to the centre, so that both discs are drawn around (0, 0) and the scaling
    // leaves them in place. At full size the larger one is 64 across in a widget of 68, which
    // leaves 2 on each side.
    p.translate(QRectF(rect()).center());
    p.scale(expansion_, expansion_);
    p.setPen(Qt::NoPen);
    p.setBrush(c.accentSoft);
    p.drawEllipse(QPointF(0, 0), 32 * s, 32 * s);
    QColor front = c.accent;
    front.setAlphaF(0.55f);
    p.setBrush(front);
    p.drawEllipse(QPointF(0, 0), 16 * s, 16 * s);
}

// --- SummaryTile -----------------------------------------------------------------------

SummaryTile::SummaryTile(QWidget *parent) : QWidget(parent)
{
    // The width may stretch to share a row, while the height is held to the hint.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(&Appearance::shared(), &Appearance::themeChanged, this, [this] { update(); });
}

void SummaryTile::set(const QString &value, const QString &label)
{
    if (value == value_ && label == label_)
        return;
    // True for any change in length, shorter as well as longer. A figure going from 12 to 13 keeps
    // its length, so it is repainted without a new layout.
    const bool wider = value.size() != value_.size() || label.size() != label_.size();
    value_ = value;
    label_ = label;
    // Both texts are painted; assistive technology meets the tile as one element.
    setAccessibleName(value_ + QStringLiteral(", ") + label_);
    if (wider)
        updateGeometry();
    update();
}

double SummaryTile::scale() const { return OverlayScale::of(this); }

QSize SummaryTile::sizeHint() const
{
    const double s = scale();
    const QFontMetricsF valueMetrics(AppFonts::font(AppFontFace::semiBold, 23 * s));
    const QFontMetricsF labelMetrics(AppFonts::font(AppFontFace::regular, 15 * s));
    // The 20 stands for 10 pixels on each side, not scaled, and has to match the margins in
    // paintEvent().
    const double width = std::max(valueMetrics.horizontalAdvance(value_), labelMetrics.horizontalAdvance(label_)) + 20;
    const double height = 40 * s + valueMetrics.height() + 6 * s + labelMetrics.height();
    return {int(std::ceil(width)), int(std::ceil(height))};
}

// Only the side margins are claimed as width, so a narrow row can squeeze the tile below its text;
// paintEvent() then shrinks or cuts the lines. The height is not given up.
QSize SummaryTile::minimumSizeHint() const { return {20, sizeHint().height()}; }

bool SummaryTile::event(QEvent *event)
{
    if (isScaleEvent(event))
        updateGeometry();
    return QWidget::event(event);
}

void SummaryTile::paintEvent(QPaintEvent *)
{
    const double s = scale();
    // Has to come before the painter below is opened, as a widget can have only one active at a
    // time.
    paintRaised(this, 18 * s);
    const ThemeColors c = Theme::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Heights are taken at full size, so a line that shrinks to fit stays in its place.
    const double valueHeight = QFontMetricsF(AppFonts::font(AppFontFace::semiBold, 23 * s)).height();
    const double labelHeight = QFontMetricsF(AppFonts::font(AppFontFace::regular, 15 * s)).height();
    // Stays positive even for a tile no wider than its margins.
    const double inner = std::max(1.0, width() - 20.0);
    const double top = (height() - (valueHeight + 6 * s + labelHeight)) / 2;
    p.setPen(c.ink);
    // The figure may shrink to 70 % of its size and the label below only to 80 %, as it is the
    // smaller of the two to begin with.
    drawFittedLine(p, QRectF(10, top, inner, valueHeight), value_, AppFontFace::semiBold, 23 * s, 0.7,
                   layoutDirection());
    p.setPen(c.muted);
    drawFittedLine(p, QRectF(10, top + valueHeight + 6 * s, inner, labelHeight), label_, AppFontFace::regular,
                   15 * s, 0.8, layoutDirection());
}
