/*
 * Draws the small pieces of the profile editor by hand: one-colour symbols, the round remove
 * badge, the link with a symbol before its text, and the warning row. All three widgets get their
 * symbols from paintSymbol(), which tints the theme's icon or, where there is none, falls back to
 * drawGlyph(). Colours are read from Theme::current() inside the paint code and not stored, so a
 * repaint is enough to follow a theme change. The text of the warning row is left to a ThemedLabel
 * beside the painted triangle.
 */
#include "app/profiles/editor_parts.h"

#include "app/ui/appearance.h"
#include "app/ui/icon_badge.h"
#include "app/ui/themed_label.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <cmath>

namespace editorParts {

namespace {

// The stand-in drawings, in a unit square.
void drawGlyph(QPainter &p, const QRectF &r, const QString &name, const QColor &color)
{
    // The largest centred square is used, so a wide or tall rectangle doesn't stretch the drawing.
    const double s = std::min(r.width(), r.height());
    const QRectF box(r.center().x() - s / 2, r.center().y() - s / 2, s, s);
    // The stroke grows with the symbol but never drops below 1.5: a side of 16 gives about 1.78,
    // while 13 would give 1.44 and is raised to 1.5.
    QPen pen(color, std::max(1.5, s / 9), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    auto at = [&box](double x, double y) { return QPointF(box.left() + x * box.width(), box.top() + y * box.height()); };
    if (name == QLatin1String(plusSymbol)) {
        p.drawLine(at(0.5, 0.15), at(0.5, 0.85));
        p.drawLine(at(0.15, 0.5), at(0.85, 0.5));
    } else if (name == QLatin1String(crossSymbol)) {
        p.drawLine(at(0.2, 0.2), at(0.8, 0.8));
        p.drawLine(at(0.8, 0.2), at(0.2, 0.8));
    } else if (name == QLatin1String(trashSymbol)) {
        p.drawLine(at(0.15, 0.25), at(0.85, 0.25));
        p.drawLine(at(0.4, 0.12), at(0.6, 0.12));
        QPainterPath body;
        body.moveTo(at(0.25, 0.25));
        body.lineTo(at(0.3, 0.88));
        body.lineTo(at(0.7, 0.88));
        body.lineTo(at(0.75, 0.25));
        p.drawPath(body);
    } else {
        // Any name not matched above ends here, so a new symbol without its own branch is drawn as
        // the warning triangle.
        QPainterPath triangle;
        triangle.moveTo(at(0.5, 0.1));
        triangle.lineTo(at(0.95, 0.88));
        triangle.lineTo(at(0.05, 0.88));
        triangle.closeSubpath();
        p.drawPath(triangle);
        p.drawLine(at(0.5, 0.38), at(0.5, 0.6));
        p.drawPoint(at(0.5, 0.74));
    }
}

} // namespace

void paintSymbol(QPainter &p, const QRectF &rect, const char *name, const QColor &color)
{
    const QIcon icon = IconBadge::symbol(QString::fromLatin1(name));
    if (icon.isNull()) {
        // drawGlyph() changes pen and brush; the caller gets its own back.
        p.save();
        drawGlyph(p, rect, QString::fromLatin1(name), color);
        p.restore();
        return;
    }
    // The pixmap is asked for at the device's pixel ratio so that it stays sharp on a scaled
    // screen.
    const double dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    const QSize side(int(std::ceil(rect.width())), int(std::ceil(rect.height())));
    QPixmap pixmap = icon.pixmap(side, dpr);
    {
        // Symbolic icons are drawn in one colour: keep their shape, take ours.
        QPainter tint(&pixmap);
        // SourceIn keeps the alpha already in the pixmap and replaces the colour. The block ends
        // this painter before the pixmap is drawn below.
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(pixmap.rect(), color);
    }
    // Back to logical units: 32 pixels at ratio 2 are shown as 16. The icon may come smaller than
    // asked for, so the centring uses the size it really has.
    const QSizeF shown = QSizeF(pixmap.size()) / pixmap.devicePixelRatioF();
    p.drawPixmap(QRectF(rect.center().x() - shown.width() / 2, rect.center().y() - shown.height() / 2,
                        shown.width(), shown.height()),
                 pixmap, QRectF(pixmap.rect()));
}

} // namespace editorParts

// --- RemoveButton ---------------------------------------------------------------------

RemoveButton::RemoveButton(QWidget *parent) : ClearTextButtonStyle(QString(), parent)
{
    setFixedSize(36, 36);
    setCursor(Qt::PointingHandCursor);
}

// The same ellipse that paintLabel() fills; change the two together.
QPainterPath RemoveButton::shape() const
{
    QPainterPath path;
    path.addEllipse(QRectF(rect()));
    return path;
}

void RemoveButton::paintLabel(QPainter &p)
{
    const ThemeColors c = Theme::current();
    p.setPen(Qt::NoPen);
    p.setBrush(c.accentSoft);
    p.drawEllipse(QRectF(rect()));
    // The 13-unit mark is moved from its own centre to the badge's: in a 36-unit badge it runs
    // from 11.5 to 24.5 on both axes.
    const QRectF mark(QPointF(0, 0), QSizeF(13, 13));
    editorParts::paintSymbol(p, mark.translated(QRectF(rect()).center() - mark.center()), editorParts::crossSymbol,
                             c.muted);
}

// --- SymbolLinkButton -----------------------------------------------------------------

namespace {
constexpr double kSymbolSide = 16;
constexpr double kSymbolGap = 6;
} // namespace

// Only the pointer is kept, so the name must outlive the button, as the constants in editorParts
// do.
SymbolLinkButton::SymbolLinkButton(const char *symbol, const QString &label, QWidget *parent)
    : QuietLinkStyle(label, parent), symbol_(symbol)
{
}

QSize SymbolLinkButton::sizeHint() const
{
    const QSize base = QuietLinkStyle::sizeHint();
    // Adds the 22 units that symbol and gap take, the same amount paintEvent() subtracts before
    // eliding the text.
    return {base.width() + int(std::ceil(kSymbolSide + kSymbolGap)), base.height()};
}

void SymbolLinkButton::paintEvent(QPaintEvent *)
{
    const ThemeColors c = Theme::current();
    const Look l = look();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a unit inwards, so the one-unit outline lies fully inside the widget.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(r, l.cornerRadius, l.cornerRadius);
    p.setBrush(isDown() ? QBrush(c.accentSoft) : QBrush(Qt::NoBrush));
    p.setPen(QPen(c.line, 1));
    p.drawPath(path);

    const QFont font = labelFont();
    const QFontMetricsF fm(font);
    const double available = width() - 2 * l.horizontalPadding - kSymbolSide - kSymbolGap;
    // A button narrower than its padding and symbol would give a negative width; zero is the least
    // passed on.
    const QString shown = fm.elidedText(label(), Qt::ElideRight, std::max(0.0, available));
    const double textWidth = fm.horizontalAdvance(shown);
    const double contentWidth = kSymbolSide + kSymbolGap + textWidth;
    const double start = (width() - contentWidth) / 2;
    // Symbol and text are centred as one block and swap sides by direction. With width 120 and
    // text 50 the block is 72 wide and starts at 24: left to right the symbol is at 24 and the
    // text at 46; right to left the text is at 24 and the symbol at 80.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const double symbolX = rtl ? start + textWidth + kSymbolGap : start;
    const double textX = rtl ? start : start + kSymbolSide + kSymbolGap;
    editorParts::paintSymbol(p, QRectF(symbolX, (height() - kSymbolSide) / 2, kSymbolSide, kSymbolSide),
                             symbol_, c.muted);
    p.setFont(font);
    p.setPen(c.muted);
    p.drawText(QRectF(textX, 0, textWidth + 1, height()), Qt::AlignCenter | Qt::TextSingleLine, shown);
    drawFocusRing(p, path);
}

// --- WarningLine ----------------------------------------------------------------------

namespace {

// The triangle before the sentence, in the notice colour, on the sentence's first line.
class WarningSymbol : public QWidget {
public:
    explicit WarningSymbol(QWidget *parent) : QWidget(parent)
    {
        setFixedSize(18, 24);
        // The triangle is painted, not a themed label, so it has to ask for its own repaint.
        connect(&Appearance::shared(), &Appearance::themeChanged, this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // From 4 to 20 in a height of 24, so the triangle is centred vertically in its widget.
        editorParts::paintSymbol(p, QRectF(1, 4, 16, 16), editorParts::warningSymbol, Theme::current().notice);
    }
};

} // namespace

WarningLine::WarningLine(const QString &text, QWidget *parent) : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // Top alignment keeps the triangle by the first line when the sentence wraps.
    row->addWidget(new WarningSymbol(this), 0, Qt::AlignTop);
    label_ = new ThemedLabel(text, AppFontFace::regular, 15, &ThemeColors::notice, this);
    label_->setWordWrap(true);
    row->addWidget(label_, 1);
}

QString WarningLine::text() const { return label_->text(); }

void WarningLine::setText(const QString &text)
{
    if (label_->text() != text)
        label_->setText(text);
}
