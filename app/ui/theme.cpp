/*
 * Holds the colours of the three themes and derives from them what the program paints with. A
 * fixed table, filled on first use, answers lookups by theme; callers that give no theme get the
 * one Appearance reports. Chart colours come from two lists, chosen by whether the theme is dark.
 * The widget palette is built from one theme's colours, and the application receives it at
 * installation and again on each theme change.
 */
#include "app/ui/theme.h"

#include "app/ui/appearance.h"
#include "app/ui/theme_colors.h"

#include <QApplication>
#include <array>

namespace {

QColor rgb(int r, int g, int b)
{
    return QColor(r, g, b);
}
// Works on its own copy, so the caller's colour stays as it was; alpha runs from 0 (clear) to 1
// (opaque).
QColor withAlpha(QColor c, double alpha)
{
    c.setAlphaF(float(alpha));
    return c;
}
QColor white(double alpha)
{
    return withAlpha(QColor(255, 255, 255), alpha);
}

// Indexed by the theme's case; built once.
const std::array<ThemeColors, 3> &themes()
{
    // The lambda runs once, at the first call. Each theme sits at the index of its enum value, so
    // a further theme needs a larger array as well as its own block.
    static const std::array<ThemeColors, 3> table = [] {
        std::array<ThemeColors, 3> t;
        ThemeColors dusk;
        dusk.isDark = true;
        dusk.base = rgb(26, 13, 33);
        dusk.glowA = rgb(140, 42, 74);
        dusk.glowB = rgb(67, 25, 92);
        dusk.ink = rgb(252, 241, 230);
        dusk.inverse = rgb(34, 16, 42);
        dusk.muted = rgb(210, 190, 192);
        dusk.accent = rgb(255, 212, 154);
        dusk.accent2 = rgb(255, 146, 112);
        dusk.onAccent = rgb(42, 16, 32);
        dusk.raised = white(0.08);
        dusk.accentSoft = white(0.13);
        dusk.line = white(0.16);
        // Derived from muted, so it has to come after the line that sets muted; the same goes for
        // the two ns copies below.
        dusk.outline = withAlpha(dusk.muted, 0.82);
        dusk.notice = rgb(255, 212, 154);
        dusk.nsInk = dusk.ink;
        dusk.nsMuted = dusk.muted;
        t[std::size_t(ColorTheme::dusk)] = dusk;

        ThemeColors dawn;
        dawn.isDark = false;
        dawn.base = rgb(255, 247, 238);
        dawn.glowA = rgb(255, 217, 199);
        dawn.glowB = rgb(228, 210, 242);
        dawn.ink = rgb(43, 21, 48);
        dawn.inverse = rgb(255, 247, 238);
        dawn.muted = rgb(95, 74, 94);
        dawn.accent = rgb(142, 47, 92);
        dawn.accent2 = rgb(185, 72, 61);
        dawn.onAccent = rgb(255, 255, 255);
        dawn.raised = white(0.58);
        // Soft fills and hairlines are a thin layer of the dark ink here, since white would hardly
        // show on so pale a base.
        dawn.accentSoft = withAlpha(rgb(43, 21, 48), 0.08);
        dawn.line = withAlpha(rgb(43, 21, 48), 0.14);
        dawn.outline = withAlpha(dawn.muted, 0.76);
        dawn.notice = rgb(122, 58, 20);
        dawn.nsInk = dawn.ink;
        dawn.nsMuted = dawn.muted;
        t[std::size_t(ColorTheme::dawn)] = dawn;

        ThemeColors aurora;
        aurora.isDark = true;
        aurora.base = rgb(10, 19, 34);
        aurora.glowA = rgb(10, 85, 88);
        aurora.glowB = rgb(59, 45, 148);
        aurora.ink = rgb(238, 247, 244);
        aurora.inverse = rgb(10, 30, 40);
        aurora.muted = rgb(181, 200, 206);
        aurora.accent = rgb(164, 242, 210);
        aurora.accent2 = rgb(116, 198, 242);
        aurora.onAccent = rgb(8, 32, 42);
        aurora.raised = white(0.08);
        aurora.accentSoft = white(0.13);
        aurora.line = white(0.16);
        aurora.outline = withAlpha(aurora.muted, 0.8);
        aurora.notice = rgb(255, 226, 168);
        aurora.nsInk = aurora.ink;
        aurora.nsMuted = aurora.muted;
        t[std::size_t(ColorTheme::aurora)] = aurora;
        return t;
    }();
    return table;
}

// Each stands out at least 3:1 from its themes' cards.
constexpr std::array<unsigned, 5> kSeriesLight{0x0F8F7E, 0xA57F19, 0x2F5FB3, 0xCE5C8D, 0x5E8F1F};
constexpr std::array<unsigned, 5> kSeriesDark{0x1FA08D, 0xB38B1F, 0x5A8AE0, 0xC26A93, 0x6F9E2B};

// A translucent palette colour composed over the base, for roles that must be opaque.
QColor over(const QColor &top, const QColor &bottom)
{
    // The top colour's alpha weighs each channel and the bottom fills the rest; the bottom's own
    // alpha is ignored. White at 0.08 over the dusk base (26, 13, 33) gives about (44, 32, 51).
    const double a = top.alphaF();
    return QColor::fromRgbF(float(top.redF() * a + bottom.redF() * (1 - a)),
                            float(top.greenF() * a + bottom.greenF() * (1 - a)),
                            float(top.blueF() * a + bottom.blueF() * (1 - a)));
}

} // namespace

ThemeColors Theme::colors(ColorTheme theme)
{
    const auto index = std::size_t(theme);
    // A value outside the table falls back to dusk; a negative one turns into a huge index in the
    // cast and ends there too.
    return index < themes().size() ? themes()[index] : themes()[std::size_t(ColorTheme::dusk)];
}

ThemeColors Theme::current()
{
    return colors(Appearance::shared().theme());
}

QColor Theme::series(std::optional<int> slot)
{
    return series(slot, Appearance::shared().theme());
}

QColor Theme::series(std::optional<int> slot, ColorTheme theme)
{
    const ThemeColors c = colors(theme);
    // The bound is the length of both colour lists, so it has to change together with them.
    if (!slot || *slot < 0 || *slot >= 5)
        return c.muted;
    const unsigned v = (c.isDark ? kSeriesDark : kSeriesLight)[std::size_t(*slot)];
    // Slot 0 of a dark theme is 0x1FA08D, which splits into 31, 160 and 141.
    return QColor(int((v >> 16) & 0xFF), int((v >> 8) & 0xFF), int(v & 0xFF));
}

QPalette Theme::palette(const ThemeColors &c)
{
    const QColor raisedOpaque = over(c.raised, c.base);
    const QColor softOpaque = over(c.accentSoft, c.base);
    QPalette p;
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        // Disabled text drops to the muted colour, while tool tip text keeps the ink in all three
        // groups.
        const bool disabled = group == QPalette::Disabled;
        const QColor text = disabled ? c.muted : c.ink;
        p.setColor(group, QPalette::Window, c.base);
        p.setColor(group, QPalette::WindowText, text);
        p.setColor(group, QPalette::Base, raisedOpaque);
        p.setColor(group, QPalette::AlternateBase, softOpaque);
        p.setColor(group, QPalette::Text, text);
        p.setColor(group, QPalette::PlaceholderText, c.muted);
        p.setColor(group, QPalette::Button, softOpaque);
        p.setColor(group, QPalette::ButtonText, text);
        p.setColor(group, QPalette::BrightText, c.notice);
        p.setColor(group, QPalette::Highlight, c.accent);
        p.setColor(group, QPalette::HighlightedText, c.onAccent);
        p.setColor(group, QPalette::Link, c.accent);
        p.setColor(group, QPalette::LinkVisited, c.accent2);
        p.setColor(group, QPalette::ToolTipBase, raisedOpaque);
        p.setColor(group, QPalette::ToolTipText, c.ink);
        p.setColor(group, QPalette::Light, over(c.line, raisedOpaque));
        p.setColor(group, QPalette::Midlight, softOpaque);
        p.setColor(group, QPalette::Mid, over(c.line, c.base));
        // darker(150) divides the brightness by 1.5; a light theme uses its muted colour for this
        // edge instead.
        p.setColor(group, QPalette::Dark, c.isDark ? c.base.darker(150) : c.muted);
        p.setColor(group, QPalette::Shadow, QColor(0, 0, 0));
    }
    return p;
}

// Needs the QApplication to exist, since it is the connection's context. Further calls set the
// palette again but do not connect a second time.
void Theme::installApplicationPalette()
{
    static bool installed = false;
    QApplication::setPalette(palette(current()));
    if (installed)
        return;
    installed = true;
    QObject::connect(&Appearance::shared(), &Appearance::themeChanged, qApp,
                     [](ColorTheme theme) { QApplication::setPalette(palette(colors(theme))); });
}
