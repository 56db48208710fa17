/*
 * Lays out and draws plain text in a theme colour, either as QLabel does, cut with an ellipsis, or
 * as flowing text with balanced lines. For flowing text, flowLines() is the one source of line
 * positions: heightForWidth() measures with it and paintEvent() draws from it, so the two agree.
 * Measured heights and the widest line are cached, and checkMeasures() has to run before either is
 * read. Alignment is stored in logical form and turned into a fixed side again whenever the layout
 * direction changes.
 */
#include "app/ui/themed_label.h"

#include "app/ui/app_fonts.h"
#include "app/ui/appearance.h"
#include "app/ui/theme.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPalette>
#include <QStyle>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// A no-break space counts as text, so it is not trimmed from the end of a line.
bool isSpace(QChar ch)
{
    return ch.isSpace() && ch != QChar(QChar::Nbsp);
}

// One paragraph, shaped once and broken at as many widths as asked: start and length of
// each line, trailing spaces left off. Words wider than the line break inside themselves.
class ParagraphBreaks {
public:
    ParagraphBreaks(const QString &paragraph, const QFont &font, Qt::LayoutDirection direction)
        : paragraph_(paragraph), layout_(paragraph, font)
    {
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        option.setTextDirection(direction);
        layout_.setTextOption(option);
        // The shaped text stays between the layouts at different widths.
        layout_.setCacheEnabled(true);
    }

    // Returns one entry per line as positions in the paragraph. An empty paragraph still gives one
    // empty line, so a blank line in the text keeps its height: "a\n\nb" takes three lines.
    QList<std::pair<int, int>> at(double width)
    {
        QList<std::pair<int, int>> out;
        if (paragraph_.isEmpty()) {
            out.append({0, 0});
            return out;
        }
        layout_.beginLayout();
        for (QTextLine line = layout_.createLine(); line.isValid(); line = layout_.createLine()) {
            line.setLineWidth(std::max(1.0, width));
            int length = line.textLength();
            // Only the reported length shrinks: a line holding "hello " has a text length of 6 and
            // is returned with 5. A line of nothing but spaces ends at 0.
            while (length > 0 && isSpace(paragraph_.at(line.textStart() + length - 1)))
                --length;
            out.append({line.textStart(), length});
        }
        layout_.endLayout();
        return out;
    }

private:
    // at() reads characters here by the layout's positions, so it must stay the very text the
    // layout was given.
    const QString paragraph_;
    QTextLayout layout_;
};

// The width a line of text takes as drawn alone.
double naturalLineWidth(const QString &text, const QFont &font, Qt::LayoutDirection direction)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(direction);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    double width = 0;
    if (line.isValid()) {
        // Wide enough that the line's width sets no limit; the natural width then tells what the
        // letters really take.
        line.setLineWidth(1e6);
        width = line.naturalTextWidth();
    }
    layout.endLayout();
    return width;
}

} // namespace

ThemedLabel::ThemedLabel(const QString &text, AppFontFace face, double points, ColorRole color, QWidget *parent)
    : QLabel(parent), color_(color)
{
    // Set before the text, so that markup in it is shown as typed from the start.
    setTextFormat(Qt::PlainText);
    setText(text);
    setFont(AppFonts::font(face, points));
    applyAlignment();
    applyTheme();
    connect(&Appearance::shared(), &Appearance::themeChanged, this, &ThemedLabel::applyTheme);
}

// No cache needs clearing here: the font is part of the key that checkMeasures() compares.
void ThemedLabel::setFace(AppFontFace face, double points)
{
    setFont(AppFonts::font(face, points));
}

void ThemedLabel::setColorRole(ColorRole color)
{
    if (color_ == color)
        return;
    color_ = color;
    applyTheme();
}

void ThemedLabel::applyTheme()
{
    QPalette p = palette();
    // Setting the role without a group covers all groups, so a disabled label gets the same
    // colour.
    p.setColor(QPalette::WindowText, Theme::current().*color_);
    setPalette(p);
}

void ThemedLabel::setLogicalAlignment(Qt::Alignment alignment)
{
    logical_ = alignment;
    applyAlignment();
}

// Turns leading and trailing into left or right by the label's layout direction. AlignAbsolute
// then keeps the side from being mirrored once more. The default in a right-to-left layout becomes
// right, absolute and vertically centred; an alignment that is already absolute passes through
// unchanged.
void ThemedLabel::applyAlignment()
{
    if (logical_ & Qt::AlignAbsolute) {
        setAlignment(logical_);
        return;
    }
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    Qt::Alignment a = logical_ & ~Qt::AlignHorizontal_Mask;
    const Qt::Alignment horizontal = logical_ & Qt::AlignHorizontal_Mask;
    if (horizontal == Qt::AlignLeading)
        a |= (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute;
    else if (horizontal == Qt::AlignTrailing)
        a |= (rtl ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignAbsolute;
    else
        a |= horizontal;
    setAlignment(a);
}

void ThemedLabel::setFlowing(bool flowing)
{
    if (flowing_ == flowing)
        return;
    flowing_ = flowing;
    setWordWrap(true);
    // The flowing flag is not part of the height key, so checkMeasures() would not notice the
    // switch and the old heights would be returned.
    heights_.clear();
    heightKey_ = {};
    widest_.reset();
    updateGeometry();
    update();
}

double ThemedLabel::flowLineHeight() const
{
    return AppFonts::lineHeight(font(), text());
}

QList<ThemedLabel::FlowLine> ThemedLabel::flowLines(int width) const
{
    QList<FlowLine> out;
    const QFont f = font();
    const Qt::LayoutDirection direction = layoutDirection();
    const double available = std::max(1, width);
    const double lineHeight = flowLineHeight();
    const QStringList paragraphs = text().split(QLatin1Char('\n'));
    // Held by pointer because a QTextLayout can be neither copied nor moved.
    std::vector<std::unique_ptr<ParagraphBreaks>> breaks;
    breaks.reserve(paragraphs.size());
    for (const QString &p : paragraphs)
        breaks.push_back(std::make_unique<ParagraphBreaks>(p, f, direction));

    // Balanced: the narrowest width that still needs no more lines than the full one,
    // so the lines come out even and the last one is not a lone word.
    const auto lineCount = [&](double w) {
        qsizetype n = 0;
        for (const auto &b : breaks)
            n += b->at(w).size();
        return n;
    };
    const qsizetype fullCount = lineCount(available);
    double low = available / 2, high = available;
    // Halving keeps one rule: low needs too many lines, high does not, so high is usable whenever
    // the loop stops. With 300 available and a search from 150 to 300, eight steps bring the gap
    // below 1; the limit of ten bounds the work for very wide labels.
    if (fullCount > 1 && lineCount(low) > fullCount) {
        for (int step = 0; step < 10 && high - low > 1; ++step) {
            const double middle = (low + high) / 2;
            (lineCount(middle) > fullCount ? low : high) = middle;
        }
    } else if (fullCount > 1) {
        // Half the width already does with the same number of lines, and the search goes no
        // narrower than that.
        high = low;
    }
    const double flowWidth = fullCount > 1 ? high : available;

    double y = 0;
    for (qsizetype i = 0; i < paragraphs.size(); ++i) {
        for (const auto &[start, length] : breaks[std::size_t(i)]->at(flowWidth)) {
            const QString line = paragraphs[i].mid(start, length);
            // The trimmed line is measured alone, as paintEvent() will draw it.
            out.append({line, QRectF(0, y, naturalLineWidth(line, f, direction), lineHeight)});
            y += lineHeight;
        }
    }
    // Aligned within the full width, as the label's alignment says.
    const Qt::Alignment a = QStyle::visualAlignment(direction, alignment());
    for (FlowLine &line : out) {
        if (a & Qt::AlignRight)
            line.rect.moveLeft(available - line.rect.width());
        else if (a & Qt::AlignHCenter)
            line.rect.moveLeft((available - line.rect.width()) / 2);
    }
    return out;
}

void ThemedLabel::setElided(bool elided)
{
    if (elided_ == elided)
        return;
    elided_ = elided;
    // The minimum width depends on this flag, so the parent layout has to ask again.
    updateGeometry();
    update();
}

QString ThemedLabel::shownText() const
{
    if (!elided_)
        return text();
    return QFontMetricsF(font()).elidedText(text(), Qt::ElideRight, contentsRect().width());
}

// The flowing width is that of the widest paragraph left unwrapped, rounded up so that it is not a
// fraction too narrow for its own text.
QSize ThemedLabel::sizeHint() const
{
    if (!flowing_)
        return QLabel::sizeHint();
    checkMeasures();
    if (!widest_) {
        double widest = 0;
        for (const QString &p : text().split(QLatin1Char('\n')))
            widest = std::max(widest, naturalLineWidth(p, font(), layoutDirection()));
        widest_ = widest;
    }
    const QMargins m = contentsMargins();
    const int width = int(std::ceil(*widest_)) + m.left() + m.right();
    return {width, heightForWidth(width)};
}

QSize ThemedLabel::minimumSizeHint() const
{
    if (elided_) {
        const QSize full = QLabel::minimumSizeHint();
        const QMargins m = contentsMargins();
        // An elided label may shrink to two ellipses plus margins, or to its ordinary minimum if
        // that is smaller.
        const int ellipsis = int(std::ceil(QFontMetricsF(font()).horizontalAdvance(QStringLiteral("…"))));
        return {std::min(full.width(), 2 * ellipsis + m.left() + m.right()), full.height()};
    }
    if (!flowing_)
        return QLabel::minimumSizeHint();
    // Any word can break, so a few letters' width is enough.
    const QMargins m = contentsMargins();
    // With a 16-pixel font this is at most 64 plus margins; shorter text asks for its own width.
    const int width = std::min(sizeHint().width(), 4 * font().pixelSize() + m.left() + m.right());
    return {width, heightForWidth(width)};
}

// An elided label whose text fits is drawn by the ordinary or flowing path below.
void ThemedLabel::paintEvent(QPaintEvent *event)
{
    if (elided_ && shownText() != text()) {
        // Cut where the text ends, reading in the text's own direction: a Persian name
        // keeps its beginning at the right, with "…" to its left.
        const Qt::LayoutDirection direction = text().isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
        QPainter p(this);
        p.setFont(font());
        p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
        p.setLayoutDirection(direction);
        QTextOption option(QStyle::visualAlignment(direction, Qt::AlignLeading) | Qt::AlignVCenter);
        option.setWrapMode(QTextOption::NoWrap);
        option.setTextDirection(direction);
        p.drawText(QRectF(contentsRect()), shownText(), option);
        return;
    }
    if (!flowing_) {
        QLabel::paintEvent(event);
        return;
    }
    const QRect area = contentsRect();
    const QList<FlowLine> lines = flowLines(area.width());
    // Lines are stacked from 0, so the last bottom edge is the height of the whole block.
    const double height = lines.isEmpty() ? 0 : lines.last().rect.bottom();
    double top = area.top();
    if (alignment() & Qt::AlignVCenter)
        top += (area.height() - height) / 2;
    else if (alignment() & Qt::AlignBottom)
        top += area.height() - height;
    QPainter p(this);
    p.setFont(font());
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    const QFontMetricsF m(font());
    QTextOption option(Qt::AlignLeft | Qt::AlignAbsolute);
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(layoutDirection());
    for (const FlowLine &line : lines) {
        // The letters' middle sits in the middle of the line, whatever its height.
        const QRectF r = line.rect.translated(area.left(), top);
        const double baseline = r.top() + (r.height() + m.capHeight()) / 2;
        QTextLayout layout(line.text, font());
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine l = layout.createLine();
        if (!l.isValid()) {
            layout.endLayout();
            continue;
        }
        // One unit of slack against rounding; the text is aligned left, so the slack falls on the
        // right and moves nothing.
        l.setLineWidth(r.width() + 1);
        layout.endLayout();
        // draw() takes the layout's top-left corner, so the ascent is subtracted to put the
        // baseline where it was computed.
        layout.draw(&p, QPointF(r.left(), baseline - l.ascent()));
    }
}

int ThemedLabel::heightForWidth(int width) const
{
    if (!wordWrap())
        return QLabel::heightForWidth(width);
    checkMeasures();
    if (const std::optional<int> kept = heights_.find(width))
        return *kept;
    int height = 0;
    if (flowing_) {
        const QMargins m = contentsMargins();
        // Lines are laid out inside the margins, and the vertical margins are added back to the
        // result: three lines of 20 with margins of 4 give 68.
        const QList<FlowLine> lines = flowLines(width - m.left() - m.right());
        height = int(std::ceil(lines.isEmpty() ? 0 : lines.last().rect.bottom())) + m.top() + m.bottom();
    } else {
        height = QLabel::heightForWidth(width);
    }
    heights_.keep(width, height);
    return height;
}

// Compares everything the measures rest on with the values they were taken at, so setters of text,
// font or margins need not report a change.
void ThemedLabel::checkMeasures() const
{
    HeightKey key{text(), font(), contentsMargins(), margin(), indent(), layoutDirection()};
    if (key == heightKey_)
        return;
    heightKey_ = std::move(key);
    heights_.clear();
    widest_.reset();
}

void ThemedLabel::changeEvent(QEvent *event)
{
    // The fixed side chosen earlier is wrong once the direction flips, so it is worked out again
    // from the logical alignment.
    if (event->type() == QEvent::LayoutDirectionChange)
        applyAlignment();
    QLabel::changeEvent(event);
}
