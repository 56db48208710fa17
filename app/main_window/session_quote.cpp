/*
 * Shows a quote and decides when to replace it. show() can be called as often as wanted: it passes
 * on to draw() only when the category, the language or the elapsed time calls for it, and a
 * language change draws by itself once a category is set. lines() breaks the text for both
 * heightForWidth() and paintEvent(), so the measured height and the painted lines agree.
 */
#include "app/main_window/session_quote.h"

#include "app/app_data.h"
#include "app/ui/app_fonts.h"
#include "app/ui/appearance.h"
#include "app/ui/theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <cmath>

SessionQuote::SessionQuote(AppData &data, double size, double rotateEvery, QWidget *parent)
    : QWidget(parent), data_(data), size_(size), rotateEvery_(rotateEvery)
{
    setFont(AppFonts::font(AppFontFace::medium, size_));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    connect(&Appearance::shared(), &Appearance::themeChanged, this, [this] { update(); });
    connect(&Appearance::shared(), &Appearance::languageChanged, this, [this] {
        if (category_)
            draw(data_.clock().now());
    });
}

void SessionQuote::show(QuoteCategory category, Instant now)
{
    // With rotateEvery_ at 60 and a quote drawn at 1000, a call at 1059 keeps it and one at 1060
    // replaces it. A clock set back to before 1000 also counts as due, or the quote would stand
    // until the clock caught up.
    const bool due = now - drawnAt_ >= rotateEvery_ || now < drawnAt_;
    if (category_ == category && language_ == Appearance::shared().language() && !due)
        return;
    category_ = category;
    draw(now);
}

// category_ must be set before this runs, since it is dereferenced. The time and the count move on
// even when the deck returns the text already shown, so the waiting period starts anew.
void SessionQuote::draw(Instant now)
{
    language_ = Appearance::shared().language();
    drawnAt_ = now;
    ++draws_;
    const QString next = data_.nextQuote(*category_);
    setAccessibleName(next);
    if (next == text_)
        return;
    text_ = next;
    updateGeometry();
    update();
}

QList<SessionQuote::Line> SessionQuote::lines(int width) const
{
    QList<Line> out;
    if (text_.isEmpty())
        return out;
    QTextLayout layout(text_, font());
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(layoutDirection());
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // At least 1, so a width of zero or less still gives lines. A word too long for the line
        // is broken inside.
        line.setLineWidth(std::max(1, width));
        out.append({line.textStart(), line.textLength()});
    }
    layout.endLayout();
    return out;
}

int SessionQuote::heightForWidth(int width) const
{
    const qsizetype n = lines(width).size();
    if (n == 0)
        return 0;
    const QFontMetricsF fm(font());
    // One gap fewer than lines: at size_ 20 the gap is 5.6, so three lines of height 24 take 72 +
    // 11.2 = 83.2, rounded up to 84.
    return int(std::ceil(n * fm.height() + (n - 1) * lineGap()));
}

QSize SessionQuote::sizeHint() const
{
    const int width = 600;
    return {width, heightForWidth(width)};
}

QSize SessionQuote::minimumSizeHint() const { return {0, 0}; }

void SessionQuote::paintEvent(QPaintEvent *)
{
    if (text_.isEmpty())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(Theme::current().ink);
    p.setFont(font());
    const QFontMetricsF fm(font());
    double y = 0;
    for (const Line &line : lines(width())) {
        // The range of a wrapped line can end in the space it broke at; trimming keeps that space
        // from shifting the centred text.
        const QString part = text_.mid(line.start, line.length).trimmed();
        p.drawText(QRectF(0, y, width(), fm.height()), Qt::AlignCenter | Qt::TextSingleLine, part);
        y += fm.height() + lineGap();
    }
}
