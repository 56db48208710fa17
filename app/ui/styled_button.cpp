/*
 * Turns the metrics that a subclass returns from look() into size hints, an outline, a wrapped or
 * elided label and a focus ring. Measured sizes are kept in a one-entry cache that measured()
 * replaces as soon as label, look or font differ, so no setter has to clear it. Measuring and
 * drawing treat line breaks and padding alike; a change to one must be made in the other, or
 * labels stop fitting the size reported for them.
 */
#include "app/ui/styled_button.h"

#include "app/ui/appearance.h"
#include "app/ui/keyboard_focus.h"
#include "app/ui/overlay_scale.h"
#include "app/ui/plain_text.h"

#include <QFocusEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <cmath>

QSize StyledButton::ceiled(double width, double height)
{
    return QSize(int(std::ceil(width)), int(std::ceil(height)));
}

StyledButton::StyledButton(const QString &label, QWidget *parent) : QPushButton(parent)
{
    setLabel(label);
    setAttribute(Qt::WA_Hover);
    // Passing this as the context makes Qt drop the connection when the button is destroyed, so
    // the shared Appearance can't reach a dead widget.
    connect(&Appearance::shared(), &Appearance::themeChanged, this, [this] { update(); });
}

void StyledButton::setLabel(const QString &label)
{
    setText(plainText::forButton(label));
}

QString StyledButton::label() const
{
    return plainText::shownFromButton(text());
}

QFont StyledButton::labelFont() const
{
    const Look l = look();
    return AppFonts::font(l.face, l.fontSize);
}

// The whole entry is replaced at once, so a size or height can't outlive the text it was measured
// for. The font is compared as well as the look, in case the same face and size yield another font
// later. The reference points into measured_, so a call with another look overwrites what it
// shows.
StyledButton::Measured &StyledButton::measured(const Look &look) const
{
    QString text = label();
    QFont font = AppFonts::font(look.face, look.fontSize);
    if (text != measured_.label || !(look == measured_.look) || font != measured_.font)
        measured_ = Measured{std::move(text), look, std::move(font), std::nullopt, {}};
    return measured_;
}

QSizeF StyledButton::labelSize() const
{
    const Look l = look();
    Measured &m = measured(l);
    if (m.size)
        return *m.size;
    const QFontMetricsF fm(m.font);
    QString shown = m.label;
    if (l.singleLine) {
        shown.replace(QLatin1Char('\n'), QLatin1Char(' '));
        m.size = QSizeF(fm.horizontalAdvance(shown), fm.height());
    } else {
        // The huge rectangle leaves explicit newlines as the only line breaks; just the size of
        // the result is used, not its position.
        m.size = fm.boundingRect(QRectF(0, 0, 1e6, 1e6), Qt::AlignCenter, shown).size();
    }
    return *m.size;
}

// Padding counts on both sides: text 80.3 wide with padding 16 gives 112.3, rounded up to 113. The
// height has no padding of its own and relies on minimumHeight.
QSize StyledButton::sizeHint() const
{
    const Look l = look();
    const QSizeF text = labelSize();
    return ceiled(std::max(l.minimumWidth, text.width() + 2 * l.horizontalPadding),
                  std::max(l.minimumHeight, text.height()));
}

QSize StyledButton::minimumSizeHint() const
{
    const Look l = look();
    const QFontMetricsF fm(labelFont());
    if (l.singleLine) {
        // A one-line label may be elided, so only the padding and the height are required.
        const double width = 2 * l.horizontalPadding + fm.averageCharWidth() * 3;
        return ceiled(width, std::max(l.minimumHeight, fm.height()));
    }
    // A label without a line limit wraps: its widest word must still fit.
    double widestWord = 0;
    for (const QString &word : label().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
        widestWord = std::max(widestWord, fm.horizontalAdvance(word));
    // Capped at the preferred width so that the minimum can't exceed it. The height is then taken
    // at this narrowest width, where wrapping needs the most lines.
    const double width =
        std::min<double>(sizeHint().width(), std::max(l.minimumWidth, widestWord + 2 * l.horizontalPadding));
    return ceiled(width, heightForWidth(int(std::ceil(width))));
}

bool StyledButton::hasHeightForWidth() const
{
    return !look().singleLine;
}

int StyledButton::heightForWidth(int width) const
{
    const Look l = look();
    if (l.singleLine)
        return sizeHint().height();
    Measured &m = measured(l);
    if (const std::optional<int> kept = m.heights.find(width))
        return *kept;
    // Keeps the wrapping width positive: a width of 20 with padding 16 would leave -12, and 1 is
    // used instead.
    const double inner = std::max(1.0, width - 2 * l.horizontalPadding);
    const QSizeF text = QFontMetricsF(m.font)
                            .boundingRect(QRectF(0, 0, inner, 1e6), Qt::AlignCenter | Qt::TextWordWrap, m.label)
                            .size();
    const int height = int(std::ceil(std::max(l.minimumHeight, text.height())));
    m.heights.keep(width, height);
    return height;
}

QPainterPath StyledButton::shape() const
{
    QPainterPath path;
    const double r = look().cornerRadius;
    if (r > 0)
        path.addRoundedRect(QRectF(rect()), r, r);
    else
        path.addRect(QRectF(rect()));
    return path;
}

void StyledButton::drawLabel(QPainter &p, const QRectF &rect, const QColor &color) const
{
    const Look l = look();
    p.setFont(labelFont());
    p.setPen(color);
    const QRectF inner = rect.adjusted(l.horizontalPadding, 0, -l.horizontalPadding, 0);
    QString shown = label();
    if (l.singleLine) {
        shown.replace(QLatin1Char('\n'), QLatin1Char(' '));
        shown = QFontMetricsF(p.font()).elidedText(shown, Qt::ElideRight, inner.width());
        p.drawText(inner, Qt::AlignCenter | Qt::TextSingleLine, shown);
    } else {
        p.drawText(inner, Qt::AlignCenter | Qt::TextWordWrap, shown);
    }
}

void StyledButton::drawFocusRing(QPainter &p, const QPainterPath &path) const
{
    if (!showsFocusRing())
        return;
    QPen pen(Theme::current().accent, 2);
    p.setPen(pen);
    // The caller's fill brush may still be set; without clearing it, the ring would paint the fill
    // over the label.
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
}

// Clicks follow the painted outline, so the corners cut off by the rounding don't press the
// button.
bool StyledButton::hitButton(const QPoint &pos) const
{
    return shape().contains(QPointF(pos));
}

void StyledButton::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LayoutDirectionChange || event->type() == QEvent::ParentChange) {
        // The overlay factor comes from the ancestors and the gradient follows the direction.
        updateGeometry();
        update();
    }
    QPushButton::changeEvent(event);
}

bool StyledButton::event(QEvent *event)
{
    // The cached measures need no clearing here, because measured() compares the look on its next
    // call.
    if (event->type() == OverlayScale::changedEventType()) {
        updateGeometry();
        update();
    }
    return QPushButton::event(event);
}

void StyledButton::focusInEvent(QFocusEvent *event)
{
    // Losing the focus needn't reset this flag, as showsFocusRing() also asks hasFocus().
    keyboardFocus_ = keyboardFocus::cameFromKeyboard(event->reason());
    QPushButton::focusInEvent(event);
}
