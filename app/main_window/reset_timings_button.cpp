/*
 * Returns a profile's timings to their defaults on a click, working through the binding and
 * keeping no copy of the profile. refresh() brings label, tooltip and enabled state in line with
 * the bound value and the language; a click runs reset(), which writes the changed profile and
 * refreshes again. sizeHint() and paintEvent() add up the same icon side, gap and padding, so a
 * change to one has to be made in both.
 */
#include "app/main_window/reset_timings_button.h"

#include "app/ui/app_strings.h"
#include "app/ui/appearance.h"
#include "app/ui/symbols.h"
#include "app/ui/theme_colors.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {
constexpr double kIconGap = 6;
}

// iconSide() may be called in the initialiser list because the base class is already constructed.
// It asks for the symbol at the side paintEvent() draws it.
ResetTimingsButton::ResetTimingsButton(Binding<Profile> profile, QWidget *parent)
    : QuietLinkStyle(QString(), parent), profile_(std::move(profile)),
      symbolAhead_({{QString::fromLatin1(kSymbol), Symbols::deviceSide(iconSide(), devicePixelRatioF())}})
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, &ResetTimingsButton::reset);
    connect(&Appearance::shared(), &Appearance::languageChanged, this, [this] { refresh(); });
    refresh();
}

void ResetTimingsButton::setBinding(Binding<Profile> profile)
{
    profile_ = std::move(profile);
    refresh();
}

void ResetTimingsButton::refresh()
{
    const AppStrings &s = AppStrings::current();
    if (label() != s.resetTimings) {
        setLabel(s.resetTimings);
        // Another language gives a label of another width, so the layout has to ask for the size
        // again.
        updateGeometry();
    }
    if (toolTip() != s.resetTimingsHelp)
        setToolTip(s.resetTimingsHelp);
    const bool atDefaults = profile_.get().hasDefaultTimings();
    // Equal here means out of step: enabled with nothing to reset, or disabled although the
    // timings differ from the defaults.
    if (isEnabled() == atDefaults) {
        setEnabled(!atDefaults);
        update();
    }
}

void ResetTimingsButton::reset()
{
    // The value at the moment of the click, not the one this button last showed.
    Profile profile = profile_.get();
    if (profile.hasDefaultTimings())
        return;
    profile.resetTimings();
    profile_.set(profile);
    refresh();
}

double ResetTimingsButton::iconSide() const
{
    // A whole number of pixels: a font size of 14 gives 14.7, rounded to 15.
    return std::round(look().fontSize * 1.05);
}

QSize ResetTimingsButton::sizeHint() const
{
    const Look l = look();
    const QSizeF text = labelSize();
    return {int(std::ceil(text.width() + iconSide() + kIconGap + 2 * l.horizontalPadding)),
            int(std::ceil(std::max(l.minimumHeight, text.height())))};
}

void ResetTimingsButton::paintEvent(QPaintEvent *)
{
    const ThemeColors c = Theme::current();
    const Look l = look();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(drawnOpacity());
    // Half a pixel inwards, so the one-pixel outline, centred on its path, lies inside the widget.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(r, l.cornerRadius, l.cornerRadius);
    p.setBrush(isDown() ? QBrush(c.accentSoft) : QBrush(Qt::NoBrush));
    p.setPen(QPen(c.outline, 1));
    p.drawPath(path);

    // Symbol first, then the text, in reading order.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const double side = iconSide();
    const QFontMetricsF fm(labelFont());
    // The text gets what the icon, gap and padding leave. With width 200, padding 10 and side 15
    // that is 159; a text 100 wide fits, the group is 121 wide and starts at 39.5. A negative rest
    // counts as zero below.
    const double textWidth =
        std::min(fm.horizontalAdvance(label()), width() - 2 * l.horizontalPadding - side - kIconGap);
    const double total = side + kIconGap + std::max(0.0, textWidth);
    const double start = (width() - total) / 2;
    // Right to left, the icon takes the far end of the same centred group and the text its start.
    const QRectF iconRect(rtl ? start + total - side : start, (height() - side) / 2, side, side);
    const QRectF textRect(rtl ? start : start + side + kIconGap, 0, std::max(0.0, textWidth), height());
    Symbols::paint(p, iconRect, QString::fromLatin1(kSymbol), c.muted);
    p.setFont(labelFont());
    p.setPen(c.muted);
    p.drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine,
               fm.elidedText(label(), Qt::ElideRight, textRect.width()));
    drawFocusRing(p, path);
}
