/*
 * Shared drawing and text helpers for panels. The background has two ways of being painted: a
 * smooth rounded shape when there is no window mask, or a hard-edged fill that follows the mask's
 * pixels. panelCut() makes such a mask, windowCut() reads it back in a child widget's coordinates,
 * and paintPanelBackground() takes the result. The other helpers fit a prompt and its hint into
 * one line, draw a writing mark, and convert times and label texts.
 */
#include "app/panels/panel_parts.h"

#include "app/ui/appearance.h"
#include "app/ui/fitted_line_font.h"
#include "app/ui/theme.h"
#include "app/ui/theme_background.h"
#include "core/instant.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTimeZone>
#include <QWidget>
#include <QtMath>

namespace panelParts {

// The hint gets only the room the whole prompt leaves, so a visible hint never costs the prompt a
// letter. With room 300, prompt 180 and gap 10 the hint may take 110; if it needs 90, the prompt
// keeps 200. When no hint is shown, the prompt gets the full room and is cut if it is still too
// wide.
PromptAndHint promptAndHint(const QString &prompt, const QFont &promptFont, const QString &hint, const QFont &hintFont,
                            double room, double gap)
{
    // Less than a few letters of a hint says nothing.
    constexpr int kLeastHintLetters = 4;
    constexpr double kLeastHintSize = 0.8;
    PromptAndHint out;
    const QFontMetricsF pm(promptFont);
    const double whole = pm.horizontalAdvance(prompt);
    out.hintFont = hintFont;
    double hintRoom = room - whole - gap;
    if (!hint.isEmpty() && hintRoom > 0) {
        const QFont fitted = fittedLineFont(hint, hintRoom, AppFontFace::regular, hintFont.pixelSize(), kLeastHintSize);
        const QFontMetricsF hm(fitted);
        const QString shown = hm.elidedText(hint, Qt::ElideRight, hintRoom);
        const double least = hm.horizontalAdvance(hint.left(kLeastHintLetters) + QChar(0x2026));
        // A hint that fits whole is kept however short it is. A cut one must be at least as wide
        // as its first four letters plus the ellipsis, or it is dropped.
        if (!shown.isEmpty() && (shown == hint || hm.horizontalAdvance(shown) >= least)) {
            out.hint = shown;
            out.hintFont = fitted;
            out.hintWidth = std::min(hintRoom, hm.horizontalAdvance(shown));
        }
    }
    const double promptRoom = out.hint.isEmpty() ? room : room - gap - out.hintWidth;
    out.prompt = whole <= promptRoom ? prompt : pm.elidedText(prompt, Qt::ElideRight, std::max(0.0, promptRoom));
    out.promptWidth = std::min(std::max(0.0, promptRoom), pm.horizontalAdvance(out.prompt));
    return out;
}

// A null label is ignored, and an unchanged text is not set again, which spares the label an
// update.
void setText(QLabel *label, const QString &text)
{
    if (label && label->text() != text)
        label->setText(text);
}

void paintWriteMark(QPainter &p, const QRectF &box, const QColor &color)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const double w = box.width();
    // The line grows with the box but never gets thinner than 1.2: a box 20 wide gives 1.8, one 10
    // wide would give 0.9 and gets 1.2.
    QPen pen(color, std::max(1.2, w * 0.09), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // The square, open at its top-right corner where the pencil lies.
    QPainterPath square;
    // The square sits in the box's lower left. In a box 20 wide its side is 16.4, leaving 3.6 free
    // above and to the right for the pencil's end.
    const QRectF s(box.left(), box.top() + w * 0.18, w * 0.82, w * 0.82);
    square.moveTo(s.left() + s.width() * 0.55, s.top());
    square.lineTo(s.left() + s.width() * 0.18, s.top());
    square.quadTo(s.topLeft(), QPointF(s.left(), s.top() + s.height() * 0.18));
    square.lineTo(s.left(), s.bottom() - s.height() * 0.18);
    square.quadTo(s.bottomLeft(), QPointF(s.left() + s.width() * 0.18, s.bottom()));
    square.lineTo(s.right() - s.width() * 0.18, s.bottom());
    square.quadTo(s.bottomRight(), QPointF(s.right(), s.bottom() - s.height() * 0.18));
    square.lineTo(s.right(), s.top() + s.height() * 0.45);
    p.drawPath(square);
    // The pencil, from the centre to the top-right corner.
    p.drawLine(QPointF(box.left() + w * 0.42, box.top() + w * 0.58), QPointF(box.right(), box.top()));
    p.restore();
}

namespace {

constexpr double kPanelRadius = 20;

} // namespace

void paintPanelBackground(QPainter &p, const QRectF &rect, const QRegion &cut)
{
    if (!cut.isEmpty()) {
        // Each shifted copy keeps a pixel only if its neighbour on one side is in the region; the
        // shift by (1, 0), for instance, tests the left one. Taking the pixels that pass all four
        // tests away from the region leaves a rim one pixel wide.
        const QRegion inside = cut.intersected(rect.toAlignedRect());
        // The pixels the cut keeps whose four neighbours it keeps too; the rest is its edge.
        const QRegion inner = inside.intersected(inside.translated(1, 0))
                                  .intersected(inside.translated(-1, 0))
                                  .intersected(inside.translated(0, 1))
                                  .intersected(inside.translated(0, -1));
        p.save();
        // The mask either keeps a pixel or drops it, so smoothed edges would not agree with it.
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setClipRegion(inside);
        ThemeBackground::paint(p, rect, Appearance::shared().theme());
        p.setClipRegion(inside.subtracted(inner));
        p.fillRect(rect, Theme::current().line);
        p.restore();
        return;
    }
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), kPanelRadius, kPanelRadius);
    p.save();
    p.setClipPath(shape);
    ThemeBackground::paint(p, rect, Appearance::shared().theme());
    // The clip has to go before the border is drawn, or the outer half of the line would be cut
    // away.
    p.restore();
    p.setPen(QPen(Theme::current().line, 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);
}

// A mask is in window coordinates. For a widget at (10, 5) in its window it is shifted by (-10,
// -5). An empty region means the window has no mask and is returned as it is.
QRegion windowCut(const QWidget *widget)
{
    const QWidget *window = widget->window();
    const QRegion cut = window->mask();
    return cut.isEmpty() || window == widget ? cut : cut.translated(-widget->mapTo(window, QPoint(0, 0)));
}

// The outline is rounded to whole pixels, as a region has no partial ones. It uses the same radius
// as the smooth background, so both forms have the same corners.
QRegion panelCut(const QSize &size)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), kPanelRadius, kPanelRadius);
    return QRegion(path.toFillPolygon().toPolygon());
}

QTime wallTime(double instant)
{
    return instant::toDateTime(instant).toTimeZone(QTimeZone::systemTimeZone()).time();
}

// Qt's labels and buttons can take a single ampersand as a shortcut mark, so it is doubled to be
// shown: "R&D" becomes "R&&D".
QString literal(const QString &text)
{
    QString out = text;
    out.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return out;
}

} // namespace panelParts
