/*
 * Paints a clock face in two layers: a still dial kept as a pixmap, and the arc, hands and centre
 * dot drawn over it at each paint. Setters store a value and ask for a repaint; paintEvent() then
 * compares the current look with the one the pixmap was drawn from and calls drawDial() only when
 * they differ. Theme and language changes arrive as signals from the shared Appearance and take
 * the same path. The accessible name is rebuilt apart from painting, whenever the time, the
 * language or the label function changes.
 */
#include "app/ui/analog_clock.h"

#include "app/ui/app_fonts.h"
#include "app/ui/app_layout.h"
#include "app/ui/app_strings.h"
#include "app/ui/appearance.h"
#include "app/ui/theme.h"
#include "app/ui/theme_colors.h"
#include "core/analog_clock_math.h"
#include "core/clock_face.h"
#include "core/clock_hands.h"
#include "core/persian.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>
#include <cmath>

namespace {

QPointF pointAt(const QPointF &centre, double clockDegrees, double distance)
{
    // Clock degrees start at 12 o'clock, cosine and sine at 3 o'clock, hence the 90 taken off. As
    // y grows downwards, rising angles already turn clockwise: 0 becomes -90 and lands straight
    // above the centre, 90 becomes 0 and lands to its right.
    const double a = qDegreesToRadians(clockDegrees - 90.0);
    return {centre.x() + distance * std::cos(a), centre.y() + distance * std::sin(a)};
}

// "clock at" with the time of day, two digits each, in the language's digits.
QString defaultLabel(AppLanguage language, const QTime &time)
{
    // QTime answers -1 for the parts of an invalid time, so such a time is named 00:00.
    QString text = QString::asprintf("%02d:%02d", time.isValid() ? time.hour() : 0, time.isValid() ? time.minute() : 0);
    if (language == AppLanguage::persian)
        text = persian::digits(text);
    return AppStrings::forLanguage(language).clockAt(text);
}

} // namespace

AnalogClock::AnalogClock(const QTime &time, std::optional<double> remainingFraction, double size, QWidget *parent)
    : QWidget(parent), time_(time), remainingFraction_(remainingFraction), size_(size), label_(defaultLabel)
{
    // The face reads the same in every language.
    setLayoutDirection(Qt::LeftToRight);
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(sizeHint());
    connect(&Appearance::shared(), &Appearance::themeChanged, this, [this] { update(); });
    connect(&Appearance::shared(), &Appearance::languageChanged, this, [this] {
        refreshLabel();
        update();
    });
    refreshLabel();
}

void AnalogClock::setTime(const QTime &time)
{
    if (time_ == time)
        return;
    time_ = time;
    refreshLabel();
    update();
}

void AnalogClock::setRemainingFraction(std::optional<double> fraction)
{
    if (remainingFraction_ == fraction)
        return;
    remainingFraction_ = fraction;
    // The label is built from the language and the time alone, so a new fraction needs only a
    // repaint.
    update();
}

void AnalogClock::setFaceSize(double size)
{
    if (size_ == size)
        return;
    // Stored before sizeHint() is asked, which computes from it. The update() below matters when
    // the rounded side stays the same: going from 119.2 to 119.8 keeps 120 pixels and causes no
    // resize, yet changes the face.
    size_ = size;
    setFixedSize(sizeHint());
    update();
}

void AnalogClock::setLabelFunction(LabelFunction label)
{
    // An empty function brings the default back, so refreshLabel() can call label_ unchecked.
    label_ = label ? std::move(label) : LabelFunction(defaultLabel);
    refreshLabel();
}

void AnalogClock::refreshLabel()
{
    setAccessibleName(label_(Appearance::shared().language(), time_));
}

ClockHands AnalogClock::hands() const
{
    return time_.isValid() ? ClockHands::at(time_.hour(), time_.minute(), time_.second()) : ClockHands{};
}

QString AnalogClock::numeral(AppLanguage language, int hourPosition)
{
    // Positions 0 and 12 both read 12, and 15 reads 3.
    const int n = hourPosition % 12 == 0 ? 12 : hourPosition % 12;
    QLocale locale = AppLayout::locale(language);
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(n);
}

QSize AnalogClock::sizeHint() const
{
    const int side = int(std::ceil(size_));
    return {side, side};
}

QPixmap AnalogClock::drawDial(const DialLook &look) const
{
    const ClockFace f = face();
    // Allocated in device pixels, rounded up: a side of 121 at ratio 1.5 needs 182. With the ratio
    // set on the pixmap, the drawing below stays in widget coordinates.
    QPixmap dial(QSize(int(std::ceil(width() * look.pixelRatio)), int(std::ceil(height() * look.pixelRatio))));
    dial.setDevicePixelRatio(look.pixelRatio);
    dial.fill(Qt::transparent);
    const QPointF centre(width() / 2.0, height() / 2.0);
    QPainter p(&dial);
    p.setRenderHint(QPainter::Antialiasing);
    p.setLayoutDirection(Qt::LeftToRight);

    // Ring.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(look.ring, f.ringWidth));
    p.drawEllipse(centre, f.ringRadius, f.ringRadius);

    // Face, inside the ring with a gap: the arc drawn later on the ring never meets it.
    p.setPen(Qt::NoPen);
    p.setBrush(look.face);
    p.drawEllipse(centre, f.faceRadius, f.faceRadius);

    // Hour marks and numerals.
    p.setFont(AppFonts::font(AppFontFace::medium, f.numeralFontSize));
    for (const ClockMark &m : f.marks()) {
        const double degrees = 30.0 * m.hour;
        if (m.isNumeral) {
            const QPointF at = pointAt(centre, degrees, m.numeralDistance);
            // The box is centred on the numeral's point, so one and two digits alike sit in the
            // middle of it.
            const double box = f.numeralFontSize * 3;
            p.setPen(look.numerals);
            p.drawText(QRectF(at.x() - box / 2, at.y() - box / 2, box, box), Qt::AlignCenter,
                       numeral(look.language, m.hour));
        } else {
            p.setPen(QPen(look.marks, f.markWidth, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(pointAt(centre, degrees, m.from), pointAt(centre, degrees, m.to));
        }
    }
    return dial;
}

void AnalogClock::paintEvent(QPaintEvent *)
{
    const ThemeColors c = Theme::current();
    const ClockFace f = face();
    const QPointF centre(width() / 2.0, height() / 2.0);
    const DialLook look{size_,   size(), devicePixelRatioF(), Appearance::shared().language(), c.accentSoft, c.raised,
                        c.muted, c.ink};
    // A value that drawDial() newly depends on must join DialLook, or the old pixmap stays on show
    // after that value changes.
    if (dial_.isNull() || !(dialLook_ == look)) {
        dial_ = drawDial(look);
        dialLook_ = look;
    }
    QPainter p(this);
    p.drawPixmap(QPointF(0, 0), dial_);
    p.setRenderHint(QPainter::Antialiasing);
    p.setLayoutDirection(Qt::LeftToRight);

    // What is left of the plan, clockwise from 12 o'clock, over the ring.
    const double sweep = analogClock::arcSweepDegrees(remainingFraction_.value_or(0));
    if (sweep > 0) {
        const QRectF ring(centre.x() - f.ringRadius, centre.y() - f.ringRadius, 2 * f.ringRadius, 2 * f.ringRadius);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(c.accent, f.ringWidth, Qt::SolidLine, Qt::RoundCap));
        // A full turn is a closed ellipse. A quarter left starts at 90 * 16 = 1440, which is 12
        // o'clock, and spans -1440, the minus sign taking it clockwise to 3 o'clock.
        if (sweep >= 360.0)
            p.drawEllipse(ring);
        else
            // Qt counts arcs counter-clockwise from 3 o'clock in sixteenths of a degree.
            p.drawArc(ring, 90 * 16, -int(std::lround(sweep * 16)));
    }

    // Hands and the centre dot.
    const ClockHands h = hands();
    p.setPen(QPen(c.ink, f.hourHandWidth, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(centre, pointAt(centre, h.hourDegrees, f.hourHandLength));
    p.setPen(QPen(c.ink, f.minuteHandWidth, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(centre, pointAt(centre, h.minuteDegrees, f.minuteHandLength));
    // Drawn last, so the dot covers the point where both hands start.
    p.setPen(Qt::NoPen);
    p.setBrush(c.accent);
    p.drawEllipse(centre, f.centreDotRadius, f.centreDotRadius);
}
