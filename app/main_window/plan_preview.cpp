/*
 * Previews a profile's session: a ring with the planned length and a caption, a mode switch, and a
 * description of the mode. PlanPreview reads the profile through a binding, and refresh() passes
 * the results to all three; the switch writes the mode back through the same binding. PlanRing
 * paints the ring and the readout separately, so a new text can repaint the middle alone. That
 * depends on readoutRect(), which setTexts() uses to limit the update and paintEvent() uses to
 * recognise it.
 */
#include "app/main_window/plan_preview.h"

#include "app/main_window/mode_switch.h"
#include "app/main_window/room_keeping_label.h"
#include "app/ui/app_fonts.h"
#include "app/ui/app_strings.h"
#include "app/ui/appearance.h"
#include "app/ui/segmented_bar.h"
#include "app/ui/theme.h"
#include "app/ui/theme_colors.h"
#include "app/ui/themed_label.h"
#include "core/timing_form.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

namespace {
constexpr double kLengthSize = 68;
constexpr double kCaptionSize = 15;
constexpr double kReadoutPadding = 30;
constexpr double kReadoutSpacing = 6;
} // namespace

// --- PlanRing ---------------------------------------------------------------------------

PlanRing::PlanRing(QWidget *parent) : QWidget(parent)
{
    // The stroke is centred on the 310 circle, so half of it lies outside.
    setFixedSize(sizeHint());
    connect(&Appearance::shared(), &Appearance::themeChanged, this, [this] { update(); });
}

QSize PlanRing::sizeHint() const
{
    const int side = int(std::ceil(kDiameter + kStroke));
    return {side, side};
}

QRectF PlanRing::circleRect() const
{
    const QPointF centre = QRectF(rect()).center();
    return {centre.x() - kDiameter / 2, centre.y() - kDiameter / 2, kDiameter, kDiameter};
}

void PlanRing::setTexts(const QString &length, const QString &caption)
{
    // Unchanged texts cause no repaint, so refresh() may be called freely.
    if (length == length_ && caption == caption_)
        return;
    length_ = length;
    caption_ = caption;
    // Assistive technology meets the ring as one element: the length and its caption.
    setAccessibleName(length_ + AppStrings::current().listSeparator + caption_);
    // Only the readout changes; the ring around it stays as drawn.
    update(readoutRect().toAlignedRect());
}

QRectF PlanRing::readoutRect() const
{
    // The widest box of the readout that stays inside the ring's hole.
    const QRectF circle = circleRect();
    // Radius of the hole: half the stroke lies inside the circle, and one more pixel is kept clear
    // for the smoothed edge.
    const double inner = kDiameter / 2 - kStroke / 2 - 1;
    const double halfWidth = kDiameter / 2 - kReadoutPadding;
    // By Pythagoras, the corners of the box touch the hole's radius. With a diameter of 310 and,
    // say, a stroke of 20, inner is 144 and halfWidth 125, so halfHeight is the root of 5111
    // rounded down, 71. The max guards the root against a negative value when the box is wider
    // than the hole.
    const double halfHeight = std::floor(std::sqrt(std::max(0.0, inner * inner - halfWidth * halfWidth)));
    return {circle.center().x() - halfWidth, circle.center().y() - halfHeight, 2 * halfWidth, 2 * halfHeight};
}

double PlanRing::lengthPointSize() const
{
    const double room = kDiameter - 2 * kReadoutPadding;
    const double width = QFontMetricsF(AppFonts::font(AppFontFace::regular, kLengthSize)).horizontalAdvance(length_);
    // A width of zero, as for an empty text, must not reach the division below.
    if (width <= room || width <= 0)
        return kLengthSize;
    // Shrinks in proportion but never below half size: with 250 of room, a width of 300 gives 56,
    // while 600 would give 28 and is held at 34. Text still too wide is cut with an ellipsis in
    // drawReadout().
    return std::max(kLengthSize / 2, std::floor(kLengthSize * room / width));
}

void PlanRing::paintEvent(QPaintEvent *event)
{
    const ThemeColors c = Theme::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF circle = circleRect();

    // A new length repaints only the readout: the ring's strokes are skipped.
    if (!readoutRect().contains(QRectF(event->rect())))
        drawRing(p, circle, c);
    drawReadout(p, circle, c);
}

void PlanRing::drawRing(QPainter &p, const QRectF &circle, const ThemeColors &c) const
{
    // The full circle goes first, as the track that the coloured arc then covers in part.
    p.setPen(QPen(c.line, kStroke, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(circle);

    // From the top, clockwise over four fifths. The gradient turns with the arc, so on
    // screen it runs from the lower left to the upper right.
    QLinearGradient gradient(circle.bottomLeft(), circle.topRight());
    gradient.setColorAt(0, c.accent);
    gradient.setColorAt(1, c.accent2);
    p.setPen(QPen(QBrush(gradient), kStroke, Qt::SolidLine, Qt::RoundCap));
    // Angles are in sixteenths of a degree, with zero at three o'clock and positive values
    // counter-clockwise. So 90 * 16 is the top and a negative span runs clockwise; four fifths of
    // the circle is -4608, or 288 degrees.
    p.drawArc(circle, 90 * 16, int(std::lround(-kArcFraction * 360 * 16)));
}

void PlanRing::drawReadout(QPainter &p, const QRectF &circle, const ThemeColors &c) const
{
    // The readout: length over caption, centred as one block.
    const QRectF inner = circle.adjusted(kReadoutPadding, kReadoutPadding, -kReadoutPadding, -kReadoutPadding);
    const QFont lengthFont = AppFonts::font(AppFontFace::regular, lengthPointSize());
    const QFont captionFont = AppFonts::font(AppFontFace::regular, kCaptionSize);
    const QFontMetricsF lfm(lengthFont);
    const QFontMetricsF cfm(captionFont);
    // The huge height leaves the caption free to wrap at the inner width, so the box returned has
    // the height it really needs.
    const QRectF captionBox =
        cfm.boundingRect(QRectF(0, 0, inner.width(), 1e6), Qt::AlignHCenter | Qt::TextWordWrap, caption_);
    const double total = lfm.height() + kReadoutSpacing + captionBox.height();
    // Half the block goes above the centre: a length line of 80, the gap of 6 and a caption of 18
    // make 104, so drawing starts 52 higher.
    double y = inner.center().y() - total / 2;
    p.setFont(lengthFont);
    p.setPen(c.ink);
    p.drawText(QRectF(inner.left(), y, inner.width(), lfm.height()), Qt::AlignCenter | Qt::TextSingleLine,
               lfm.elidedText(length_, Qt::ElideRight, inner.width()));
    y += lfm.height() + kReadoutSpacing;
    p.setFont(captionFont);
    p.setPen(c.muted);
    p.drawText(QRectF(inner.left(), y, inner.width(), captionBox.height()), Qt::AlignHCenter | Qt::TextWordWrap,
               caption_);
}

// --- PlanPreview ------------------------------------------------------------------------

PlanPreview::PlanPreview(Binding<Profile> profile, QWidget *parent) : QWidget(parent), profile_(std::move(profile))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(22);
    ring_ = new PlanRing(this);
    // Both lambdas go through profile_ at the time of the call, so the switch follows a binding
    // replaced by setBinding() without being rebuilt.
    switch_ = modeSwitch::make(Binding<SessionMode>{[this] { return profile_.get().mode; },
                                                    [this](const SessionMode &mode) {
                                                        // Reads the whole profile afresh and changes only
                                                        // the mode, so other edits made since the last
                                                        // refresh are kept.
                                                        Profile p = profile_.get();
                                                        p.mode = mode;
                                                        profile_.set(p);
                                                    }},
                               this);
    auto *detail = new RoomKeepingLabel(QString(), AppFontFace::regular, 14, &ThemeColors::muted, this);
    detail->setWordWrap(true);
    // Another mode or language moves nothing in the column, nor the column beside it.
    QStringList details;
    // Collects both descriptions in each language, so the label can reserve room for the longest
    // one and not just the one on show.
    for (const AppLanguage language : appLanguage::allCases())
        details << AppStrings::forLanguage(language).modePomodoroDetail
                << AppStrings::forLanguage(language).modeDeepDetail;
    detail->setRoomFor(details);
    detail_ = detail;
    detail_->setLogicalAlignment(Qt::AlignHCenter | Qt::AlignTop);
    column->addWidget(ring_, 0, Qt::AlignHCenter);
    column->addWidget(switch_, 0, Qt::AlignHCenter);
    // The full column width, so a long description wraps instead of being cut.
    column->addWidget(detail_);
    // Only the language is watched here. After the profile changes, also through the switch,
    // refresh() must be called for the ring and the description to follow.
    connect(&Appearance::shared(), &Appearance::languageChanged, this, [this] { refresh(); });
    refresh();
}

void PlanPreview::setBinding(Binding<Profile> profile)
{
    profile_ = std::move(profile);
    // The new binding may hold another profile, so everything on show is read again at once.
    refresh();
}

void PlanPreview::refresh()
{
    // One copy serves the whole refresh, so the length and the description belong to the same
    // state of the profile.
    const Profile profile = profile_.get();
    const AppLanguage language = Appearance::shared().language();
    const AppStrings &s = AppStrings::current();
    ring_->setTexts(TimingForm::planLengthText(language, profile), s.sessionTotal);
    switch_->refresh();
    detail_->setText(profile.mode == SessionMode::deep ? s.modeDeepDetail : s.modePomodoroDetail);
}
