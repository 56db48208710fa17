/*
 * Draws a row of checkable segments inside a capsule and keeps them in step with a language
 * binding. A press writes the segment's language to the binding, then refresh() reads the binding
 * back and marks the segment that matches, so the binding and not the button decides what is
 * selected. Each segment paints its own label and shrinks it when the row is narrow.
 */
#include "app/main_window/language_bar.h"

#include "app/ui/app_fonts.h"
#include "app/ui/appearance.h"
#include "app/ui/theme.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {

constexpr int kSegmentHeight = 40;

QPainterPath capsule(const QRectF &r)
{
    QPainterPath path;
    const double radius = r.height() / 2;
    path.addRoundedRect(r, radius, radius);
    return path;
}

} // namespace

LanguageSegment::LanguageSegment(AppLanguage language, QWidget *parent)
    : ClearTextButtonStyle(appLanguage::nativeName(language), parent), language_(language)
{
    setCheckable(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(&Appearance::shared(), &Appearance::themeChanged, this, [this] { update(); });
}

void LanguageSegment::setSelected(bool selected)
{
    if (isChecked() != selected)
        setChecked(selected);
    // Set even when the checked state already matches: a click toggles that state before this
    // runs, but leaves the font as it was.
    setFont(AppFonts::font(selected ? AppFontFace::semiBold : AppFontFace::regular, 15));
    update();
}

StyledButton::Look LanguageSegment::look() const
{
    Look l;
    l.face = isSelected() ? AppFontFace::semiBold : AppFontFace::regular;
    l.fontSize = 15;
    l.minimumHeight = kSegmentHeight;
    return l;
}

QSize LanguageSegment::sizeHint() const
{
    // Measured in semibold whether selected or not, so the hint stays the same when the selection
    // moves.
    const QFontMetricsF fm(AppFonts::font(AppFontFace::semiBold, 15));
    return {int(std::ceil(fm.horizontalAdvance(label()))) + 24, kSegmentHeight};
}

QSize LanguageSegment::minimumSizeHint() const
{
    // Short of room the name may shrink to 0.8 of its size.
    const QFontMetricsF fm(AppFonts::font(AppFontFace::semiBold, 12));
    // Size 12 is 0.8 of 15, the same lower limit that paintLabel shrinks to.
    return {int(std::ceil(fm.horizontalAdvance(label()))) + 8, kSegmentHeight};
}

QPainterPath LanguageSegment::shape() const { return capsule(QRectF(rect())); }

void LanguageSegment::paintLabel(QPainter &p)
{
    const ThemeColors c = Theme::current();
    const bool selected = isSelected();
    if (selected)
        p.fillPath(shape(), c.ink);
    QFont font = AppFonts::font(selected ? AppFontFace::semiBold : AppFontFace::regular, 15);
    // One line: shrink to as little as 0.8 of the size before the name would be cut.
    const double needed = QFontMetricsF(font).horizontalAdvance(label());
    // Leaves 4 free at each side of the name.
    const double room = width() - 8;
    // Scales by the ratio of room to need and rounds down: a pixel size of 20 with 100 needed and
    // 80 free gives 16. The lower limit wins when the ratio falls below 0.8.
    if (needed > room && needed > 0)
        font.setPixelSize(std::max(AppFonts::pixelSize(12), int(std::floor(font.pixelSize() * room / needed))));
    p.setFont(font);
    p.setPen(selected ? c.inverse : c.ink);
    const QFontMetricsF fm(font);
    // The ellipsis appears only if the name at its final size is still wider than the whole
    // segment.
    p.drawText(QRectF(rect()), Qt::AlignCenter | Qt::TextSingleLine, fm.elidedText(label(), Qt::ElideRight, width()));
}

LanguageBar::LanguageBar(Binding<AppLanguage> selection, QWidget *parent)
    : QWidget(parent), selection_(std::move(selection))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(2);
    for (AppLanguage language : appLanguage::allCases()) {
        auto *segment = new LanguageSegment(language, this);
        connect(segment, &QPushButton::clicked, this, [this, language] {
            selection_.set(language);
            // Needed also when the chosen segment is pressed: the click has just unchecked it, and
            // refresh() checks it again.
            refresh();
        });
        row->addWidget(segment, 1);
        segments_.append(segment);
    }
    connect(&Appearance::shared(), &Appearance::themeChanged, this, [this] { update(); });
    refresh();
}

void LanguageBar::refresh()
{
    const AppLanguage chosen = selection_.get();
    for (LanguageSegment *segment : segments_)
        segment->setSelected(segment->language() == chosen);
}

// Returns null when no segment was built for the language.
LanguageSegment *LanguageBar::segment(AppLanguage language) const
{
    for (LanguageSegment *s : segments_)
        if (s->language() == language)
            return s;
    return nullptr;
}

void LanguageBar::paintEvent(QPaintEvent *)
{
    const ThemeColors c = Theme::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPainterPath path = capsule(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    p.fillPath(path, c.raised);
    p.strokePath(path, QPen(c.line, 1));
}
