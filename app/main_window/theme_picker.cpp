/*
 * Shows the themes as a row of self-painted tiles and writes the clicked one through a binding.
 * The binding holds the truth: refresh() reads it and passes the chosen state and the translated
 * name to each tile, after a click, on a language change and once at construction. A tile keeps
 * its chosen state only as the button's checked flag, which decides its font, border and check
 * mark when it paints. Each preview uses its own theme's colours, while border and name use the
 * current theme's.
 */
#include "app/main_window/theme_picker.h"

#include "app/ui/app_fonts.h"
#include "app/ui/app_strings.h"
#include "app/ui/appearance.h"
#include "app/ui/theme.h"
#include "app/ui/theme_background.h"
#include "app/ui/theme_colors.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {

constexpr double kPreviewRadius = 16;
constexpr double kRingSide = 42;
constexpr double kRingWidth = 5;
constexpr double kNameGap = 8;
constexpr double kCheckGap = 5;
constexpr double kCheckSide = 11;

QString themeName(const AppStrings &s, ColorTheme theme)
{
    switch (theme) {
    case ColorTheme::dusk: return s.themeDusk;
    case ColorTheme::dawn: return s.themeDawn;
    case ColorTheme::aurora: return s.themeAurora;
    }
    // Reached only by a value outside the enumerators; it falls back to the name of dusk.
    return s.themeDusk;
}

} // namespace

ThemeTile::ThemeTile(ColorTheme theme, QWidget *parent) : ClearTextButtonStyle(QString(), parent), theme_(theme)
{
    // Checked carries the chosen state to assistive technology; the picker sets it.
    setCheckable(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(&Appearance::shared(), &Appearance::themeChanged, this, [this] { update(); });
}

void ThemeTile::setSelected(bool selected)
{
    if (isChecked() != selected)
        setChecked(selected);
    update();
}

void ThemeTile::setName(const QString &name)
{
    // refresh() passes the name on every click as well, so an unchanged one stops here without a
    // new layout pass.
    if (name_ == name)
        return;
    name_ = name;
    setAccessibleName(name);
    updateGeometry();
    update();
}

QFont ThemeTile::nameFont() const
{
    return AppFonts::font(isSelected() ? AppFontFace::semiBold : AppFontFace::regular, 15);
}

QSize ThemeTile::sizeHint() const
{
    // Measured in semibold whether chosen or not, so choosing a tile never changes its height.
    // With a font height of 18.4 the sum 84 + 8 + 18.4 is rounded up to 111.
    const QFontMetricsF fm(AppFonts::font(AppFontFace::semiBold, 15));
    return {160, int(std::ceil(kPreviewHeight + kNameGap + fm.height()))};
}

QSize ThemeTile::minimumSizeHint() const
{
    return {60, sizeHint().height()};
}

QPainterPath ThemeTile::shape() const
{
    // The whole tile takes clicks, the gap and the space beside the name included.
    QPainterPath path;
    path.addRect(QRectF(rect()));
    return path;
}

void ThemeTile::paintLabel(QPainter &p)
{
    const ThemeColors current = Theme::current();
    const ThemeColors own = Theme::colors(theme_);
    const bool selected = isSelected();
    // Half of this width is taken off each side below: at 2.5 the outline lies 1.25 inside, and
    // the stroke's outer edge falls exactly on the widget's edge.
    const double border = selected ? 2.5 : 1;

    // The border is centred on the preview's outline and must not be cut by the widget.
    const QRectF preview =
        QRectF(0, 0, width(), kPreviewHeight).adjusted(border / 2, border / 2, -border / 2, -border / 2);
    QPainterPath outline;
    outline.addRoundedRect(preview, kPreviewRadius, kPreviewRadius);
    // The clip rounds the background's corners and must end before the border and the name are
    // drawn, or it would cut the border's outer half and hide the name below the preview.
    p.save();
    p.setClipPath(outline);
    ThemeBackground::paint(p, preview, theme_);
    p.restore();

    // Three quarters of a circle from the top, clockwise, the quarter before the top open.
    const QRectF ringBox(preview.center().x() - kRingSide / 2, preview.center().y() - kRingSide / 2, kRingSide,
                         kRingSide);
    // The pen is centred on the arc, so the box of 42 shrinks by 2.5 on each side to 37 and the
    // stroke's outer edge stays within the 42.
    const QRectF ring = ringBox.adjusted(kRingWidth / 2, kRingWidth / 2, -kRingWidth / 2, -kRingWidth / 2);
    QLinearGradient gradient(ringBox.bottomLeft(), ringBox.topRight());
    gradient.setColorAt(0, own.accent);
    gradient.setColorAt(1, own.accent2);
    p.setPen(QPen(QBrush(gradient), kRingWidth, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin));
    // This also serves the outline and the check mark further down: drawPath would fill them with
    // any brush left set.
    p.setBrush(Qt::NoBrush);
    // Qt counts angles in sixteenths of a degree, from three o'clock and counterclockwise, so this
    // starts at twelve and the negative span runs clockwise to nine.
    p.drawArc(ring, 90 * 16, -270 * 16);

    p.setPen(QPen(selected ? current.ink : current.outline, border));
    p.drawPath(outline);

    // The name line, centred: the check mark before the name on the chosen tile.
    const QFont font = nameFont();
    const QFontMetricsF fm(font);
    const double nameWidth = std::min(fm.horizontalAdvance(name_), double(width()));
    const double lineWidth = nameWidth + (selected ? kCheckSide + kCheckGap : 0);
    const double top = kPreviewHeight + kNameGap;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // On a chosen tile 160 wide with a name of 60, the line is 76 wide and starts at 42. Left to
    // right the check mark stands at 42 and the name at 58; right to left the name stands at 42
    // and the mark at 107.
    double x = (width() - lineWidth) / 2;
    if (selected) {
        const double checkX = rtl ? x + lineWidth - kCheckSide : x;
        const QRectF check(checkX, top + (fm.height() - kCheckSide) / 2, kCheckSide, kCheckSide);
        QPainterPath mark;
        // The points are fractions of the mark's square: a short stroke down, then a long one up
        // to the right, in both reading directions.
        mark.moveTo(check.left() + 0.08 * kCheckSide, check.top() + 0.55 * kCheckSide);
        mark.lineTo(check.left() + 0.38 * kCheckSide, check.top() + 0.85 * kCheckSide);
        mark.lineTo(check.left() + 0.95 * kCheckSide, check.top() + 0.18 * kCheckSide);
        p.setPen(QPen(current.ink, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(mark);
        if (!rtl)
            x += kCheckSide + kCheckGap;
    }
    p.setFont(font);
    p.setPen(current.ink);
    p.drawText(QRectF(x, top, nameWidth, fm.height()), Qt::AlignCenter | Qt::TextSingleLine,
               fm.elidedText(name_, Qt::ElideRight, nameWidth));
}

ThemePicker::ThemePicker(Binding<ColorTheme> selection, QWidget *parent)
    : QWidget(parent), selection_(std::move(selection))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    for (ColorTheme theme : colorTheme::allCases()) {
        auto *tile = new ThemeTile(theme, this);
        // Every click is one write, also of the theme already chosen; the marks follow
        // the binding, not the button's own checked state.
        connect(tile, &QPushButton::clicked, this, [this, theme] {
            // The write comes first because refresh() reads the binding back. Qt has already
            // toggled the clicked tile by now, so a click on the chosen one has unchecked it, and
            // refresh() checks it again.
            selection_.set(theme);
            refresh();
        });
        // Equal stretch factors share the row's width evenly among the tiles.
        row->addWidget(tile, 1);
        tiles_.append(tile);
    }
    // Only the language is watched here; after the binding's value changes by another route, the
    // marks move at the next refresh().
    connect(&Appearance::shared(), &Appearance::languageChanged, this, &ThemePicker::refresh);
    refresh();
}

void ThemePicker::refresh()
{
    const ColorTheme chosen = selection_.get();
    const AppStrings &s = AppStrings::current();
    for (ThemeTile *tile : tiles_) {
        tile->setSelected(tile->theme() == chosen);
        tile->setName(themeName(s, tile->theme()));
    }
}

ThemeTile *ThemePicker::tile(ColorTheme theme) const
{
    for (ThemeTile *t : tiles_)
        if (t->theme() == theme)
            return t;
    // Callers get null for a theme that has no tile.
    return nullptr;
}
