/*
 * Measures, guesses and paints wrapped plain text. measure() and paintEvent() both split with
 * paragraphs() and wrap with layOut() at the same minimum width of 1, so the height reported is
 * the height drawn; a change to wrapping or font must reach both. estimate() skips layout and
 * works from the counts outline() takes in one pass. The static functions use textFont(), which
 * the constructor also sets on the widget.
 */
#include "app/main_window/thought_text.h"

#include "app/ui/app_fonts.h"
#include "app/ui/appearance.h"
#include "app/ui/theme.h"
#include "app/ui/theme_colors.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <cmath>
#include <limits>

namespace {

// Paragraphs as typed; a CR LF or a lone CR line end counts as one break.
QStringList paragraphs(const QString &text)
{
    // CR LF has to go first: replacing lone CRs before it would turn one break into two. The split
    // keeps empty parts, so blank lines keep their height and an empty text still gives one
    // paragraph.
    QString normal = text;
    normal.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normal.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    normal.replace(QChar::LineSeparator, QLatin1Char('\n'));
    normal.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return normal.split(QLatin1Char('\n'));
}

// Lays a paragraph out at a width; the lines are placed one under the other from `top`.
double layOut(QTextLayout &layout, double width, double top,
              Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignAbsolute)
{
    // AlignAbsolute stops Qt from swapping left and right in a right-to-left paragraph.
    QTextOption option(alignment);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(Qt::LayoutDirectionAuto);
    layout.setTextOption(option);
    // Keeps the layout data after endLayout() for the draw call in paintEvent().
    layout.setCacheEnabled(true);
    double y = top;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width decides where this line ends, so it must be set before its height is read and
        // before the next line is created. An empty paragraph still yields one line.
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    return y - top;
}

} // namespace

ThoughtText::ThoughtText(QWidget *parent) : QWidget(parent)
{
    setFont(textFont());
    connect(&Appearance::shared(), &Appearance::themeChanged, this, [this] { update(); });
}

QFont ThoughtText::textFont()
{
    return AppFonts::font(AppFontFace::regular, 16);
}

void ThoughtText::setText(const QString &text)
{
    if (text_ == text)
        return;
    text_ = text;
    // The cached width belongs to the old text; heightForWidth() measures again when next asked.
    naturalWidth_ = -1;
    setAccessibleName(text);
    updateGeometry();
    update();
}

void ThoughtText::setDone(bool done)
{
    if (done_ == done)
        return;
    done_ = done;
    // Colour and strike-out leave the height alone, so a repaint is enough.
    update();
}

double ThoughtText::naturalWidth(const QString &text)
{
    static const QFontMetricsF fm(textFont());
    // The same break characters as in paragraphs(). Infinity fails every "fits the width" test,
    // which sends such a text to the full layout.
    const bool breaks = text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'))
                        || text.contains(QChar::LineSeparator) || text.contains(QChar::ParagraphSeparator);
    return breaks ? std::numeric_limits<double>::infinity() : fm.horizontalAdvance(text);
}

int ThoughtText::heightForWidth(int width) const
{
    if (naturalWidth_ < 0)
        naturalWidth_ = naturalWidth(text_);
    return measure(text_, width, naturalWidth_);
}

ThoughtText::Outline ThoughtText::outline(const QString &text)
{
    Outline o;
    const char16_t *c = reinterpret_cast<const char16_t *>(text.constData());
    const char16_t *end = c + text.size();
    for (; c != end; ++c) {
        // Most characters lie between the line ends; one test keeps the loop short.
        if (*c > u'\r' && *c < QChar::LineSeparator) {
            ++o.characters;
            continue;
        }
        if (*c == u'\r') {
            // Steps onto the LF so the pair counts once: "ab\r\ncd" gives 4 characters and 2
            // paragraphs.
            if (c + 1 != end && c[1] == u'\n')
                ++c;
            ++o.paragraphs;
        } else if (*c == u'\n' || *c == QChar::LineSeparator || *c == QChar::ParagraphSeparator) {
            ++o.paragraphs;
        } else {
            // A surrogate pair is one character, counted at its high half.
            o.characters += !QChar::isLowSurrogate(*c);
        }
    }
    return o;
}

int ThoughtText::estimate(const Outline &outline, int width, double naturalWidth)
{
    static const QFontMetricsF fm(textFont());
    static const double lineHeight = fm.height();
    static const double characterWidth = fm.averageCharWidth();
    if (naturalWidth >= 0 && naturalWidth <= width)
        return int(std::ceil(lineHeight));
    // With characters 8 wide, 100 of them at width 300 fill 800 / 300, rounded up to 3 lines; a
    // second paragraph adds one, making 4. The minimum of one line covers an empty text.
    const double wrapped = std::ceil(outline.characters * characterWidth / std::max(1, width));
    return int(std::ceil((outline.paragraphs - 1 + std::max(1.0, wrapped)) * lineHeight));
}

int ThoughtText::measure(const QString &text, int width, double naturalWidth)
{
    static const QFont font = textFont();
    static const int oneLine = int(std::ceil(QFontMetricsF(font).height()));
    // Most thoughts are one short line: that needs no layout.
    if (naturalWidth < 0)
        naturalWidth = ThoughtText::naturalWidth(text);
    if (naturalWidth <= width)
        return oneLine;
    double height = 0;
    for (const QString &paragraph : paragraphs(text)) {
        QTextLayout layout(paragraph, font);
        height += layOut(layout, std::max(1, width), 0);
    }
    // Rounded up once at the end, so fractions of a pixel do not add up over the paragraphs.
    return int(std::ceil(height));
}

void ThoughtText::paintEvent(QPaintEvent *)
{
    const ThemeColors c = Theme::current();
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont f = font();
    f.setStrikeOut(done_);
    p.setPen(done_ ? c.muted : c.ink);
    // The leading edge of the layout, whatever each paragraph's own direction.
    const Qt::Alignment alignment =
        (layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute;
    double y = 0;
    for (const QString &paragraph : paragraphs(text_)) {
        QTextLayout layout(paragraph, f);
        // layOut() returns only this paragraph's height, and the lines already carry their y, so
        // drawing starts at the origin.
        y += layOut(layout, std::max(1, width()), y, alignment);
        layout.draw(&p, QPointF(0, 0));
    }
}
