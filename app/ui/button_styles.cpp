/*
 * Gives push buttons shared measuring, hit testing and label painting, with four variants built on
 * top. Each variant describes itself in a Look, and the base turns that into size hints, an
 * outline, the drawn label and a focus ring. look() is worked out anew at each call, so a change
 * of overlay scale needs only a new layout and a repaint. Text measurements go through a cache
 * that checks its own key. When painting, the label comes after any background and the ring last,
 * under whatever opacity or transform the variant has set.
 */
#include "app/ui/button_styles.h"

#include "app/ui/app_layout.h"
#include "app/ui/appearance.h"
#include "app/ui/plain_text.h"

#include <QEasingCurve>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QGraphicsDropShadowEffect>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QVariantAnimation>
#include <cmath>

namespace {

QSize ceilSize(double w, double h) { return QSize(int(std::ceil(w)), int(std::ceil(h))); }

// Top leading to bottom trailing, so the gradient mirrors in right-to-left layouts.
QLinearGradient accentGradient(const QRectF &r, Qt::LayoutDirection direction, const ThemeColors &c)
{
    const bool rtl = direction == Qt::RightToLeft;
    QLinearGradient g(rtl ? r.topRight() : r.topLeft(), rtl ? r.bottomLeft() : r.bottomRight());
    g.setColorAt(0, c.accent);
    g.setColorAt(1, c.accent2);
    return g;
}

} // namespace

// --- StyledButton ---------------------------------------------------------------------

StyledButton::StyledButton(const QString &label, QWidget *parent) : QPushButton(parent)
{
    setLabel(label);
    setAttribute(Qt::WA_Hover);
    connect(&Appearance::shared(), &Appearance::themeChanged, this, [this] { update(); });
}

void StyledButton::setLabel(const QString &label) { setText(plainText::forButton(label)); }

QString StyledButton::label() const { return plainText::shownFromButton(text()); }

QFont StyledButton::labelFont() const
{
    const Look l = look();
    return AppFonts::font(l.face, l.fontSize);
}

// Returns the cache entry for the current label, look and font. When one of the three differs, the
// whole entry is replaced, which also empties the stored size and heights, so no setter has to
// clear anything. The reference points at the single entry: a later call with another key
// overwrites what it refers to.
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
        // A one-line label shows its line breaks as spaces; drawLabel() makes the same
        // replacement, so the measured and the drawn text agree.
        shown.replace(QLatin1Char('\n'), QLatin1Char(' '));
        m.size = QSizeF(fm.horizontalAdvance(shown), fm.height());
    } else {
        // The huge rectangle and the absence of a wrap flag mean that lines break only at the
        // label's own newlines, which gives the unwrapped size.
        m.size = fm.boundingRect(QRectF(0, 0, 1e6, 1e6), Qt::AlignCenter, shown).size();
    }
    return *m.size;
}

QSize StyledButton::sizeHint() const
{
    const Look l = look();
    const QSizeF text = labelSize();
    // The minimum width is compared with the text plus its padding, not added to it: with a
    // padding of 16 and no minimum, a text 50 wide asks for 82.
    return ceilSize(std::max(l.minimumWidth, text.width() + 2 * l.horizontalPadding),
                    std::max(l.minimumHeight, text.height()));
}

QSize StyledButton::minimumSizeHint() const
{
    const Look l = look();
    const QFontMetricsF fm(labelFont());
    if (l.singleLine) {
        // A one-line label may be elided, so only the padding and the height are required.
        const double width = 2 * l.horizontalPadding + fm.averageCharWidth() * 3;
        return ceilSize(width, std::max(l.minimumHeight, fm.height()));
    }
    // A label without a line limit wraps: its widest word must still fit.
    double widestWord = 0;
    for (const QString &word : label().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
        widestWord = std::max(widestWord, fm.horizontalAdvance(word));
    // Capped at the preferred width so the minimum never exceeds it; a subclass may override
    // sizeHint() with a narrower measure, as ClearTextButtonStyle does. With a padding of 10, a
    // minimum of 100 and a widest word of 120, the result is 140 if the hint is at least that. The
    // height is then the one the label needs when wrapped at this width.
    const double width = std::min<double>(sizeHint().width(), std::max(l.minimumWidth, widestWord + 2 * l.horizontalPadding));
    return ceilSize(width, heightForWidth(int(std::ceil(width))));
}

bool StyledButton::hasHeightForWidth() const { return !look().singleLine; }

int StyledButton::heightForWidth(int width) const
{
    const Look l = look();
    if (l.singleLine)
        return sizeHint().height();
    Measured &m = measured(l);
    // Heights are kept per width, as layouts tend to ask for the same few widths again and again.
    if (const std::optional<int> kept = m.heights.find(width))
        return *kept;
    // A width smaller than the two paddings would give a negative rectangle: 50 with a padding of
    // 32 leaves -14, which is raised to 1.
    const double inner = std::max(1.0, width - 2 * l.horizontalPadding);
    const QSizeF text = QFontMetricsF(m.font).boundingRect(QRectF(0, 0, inner, 1e6),
                                                           Qt::AlignCenter | Qt::TextWordWrap, m.label).size();
    const int height = int(std::ceil(std::max(l.minimumHeight, text.height())));
    m.heights.keep(width, height);
    return height;
}

// The outline over the full widget rectangle. hitButton() tests against it, so a change here moves
// the clickable area as well as the painting of the variants that fill it.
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
        // Elided only after the newlines are gone and against the width inside the padding, so the
        // text stays clear of the sides.
        shown = QFontMetricsF(p.font()).elidedText(shown, Qt::ElideRight, inner.width());
        p.drawText(inner, Qt::AlignCenter | Qt::TextSingleLine, shown);
    } else {
        // Uses the same alignment, wrap flag and inner width as heightForWidth(), so the lines
        // drawn are the lines that were measured.
        p.drawText(inner, Qt::AlignCenter | Qt::TextWordWrap, shown);
    }
}

void StyledButton::drawFocusRing(QPainter &p, const QPainterPath &path) const
{
    // keyboardFocus_ only records how the focus last arrived, so it counts only while the button
    // has the focus.
    if (!hasFocus() || !keyboardFocus_)
        return;
    QPen pen(Theme::current().accent, 2);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
}

bool StyledButton::hitButton(const QPoint &pos) const { return shape().contains(QPointF(pos)); }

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
    // The new scale reaches the size through look(), whose changed values also make measured()
    // start a fresh entry.
    if (event->type() == OverlayScale::changedEventType()) {
        updateGeometry();
        update();
    }
    return QPushButton::event(event);
}

void StyledButton::focusInEvent(QFocusEvent *event)
{
    // Focus from a click or from the program clears the flag, so no ring is drawn then.
    keyboardFocus_ = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason
                     || event->reason() == Qt::ShortcutFocusReason;
    QPushButton::focusInEvent(event);
}

// --- PrimaryPillStyle -----------------------------------------------------------------

PrimaryPillStyle::PrimaryPillStyle(const QString &label, QWidget *parent) : StyledButton(label, parent)
{
    // A long label wraps rather than being cut, so the height depends on the width.
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Created before updateShadow() runs at the end of the constructor, since that writes through
    // shadow_.
    shadow_ = new QGraphicsDropShadowEffect(this);
    setGraphicsEffect(shadow_);
    pressAnimation_ = new QVariantAnimation(this);
    pressAnimation_->setDuration(120);
    pressAnimation_->setEasingCurve(QEasingCurve::OutCubic);
    connect(pressAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        pressProgress_ = v.toDouble();
        update();
    });
    connect(this, &QAbstractButton::pressed, this, [this] { animatePress(true); });
    connect(this, &QAbstractButton::released, this, [this] { animatePress(false); });
    // The base class already repaints on a theme change, but the glow's colour is stored in the
    // effect and has to be set again.
    connect(&Appearance::shared(), &Appearance::themeChanged, this, [this] { updateShadow(); });
    updateShadow();
}

StyledButton::Look PrimaryPillStyle::look() const
{
    const double s = OverlayScale::of(this);
    return {AppFontFace::bold, 19 * s, 32 * s, 280 * s, 60 * s, 20 * s, false};
}

void PrimaryPillStyle::updateShadow()
{
    // The glow keeps its size on full-screen content; only the pill itself scales.
    QColor glow = Theme::current().accent;
    glow.setAlphaF(0.28f);
    shadow_->setColor(glow);
    shadow_->setBlurRadius(28);
    shadow_->setOffset(0, 8);
    // A disabled pill has no glow.
    shadow_->setEnabled(isEnabled());
}

void PrimaryPillStyle::animatePress(bool down)
{
    pressAnimation_->stop();
    // Starts from the present progress, so a quick tap released at 0.6 eases back from 0.6 instead
    // of jumping to fully pressed first.
    pressAnimation_->setStartValue(pressProgress_);
    pressAnimation_->setEndValue(down ? 1.0 : 0.0);
    pressAnimation_->start();
}

void PrimaryPillStyle::changeEvent(QEvent *event)
{
    // A change of parent is included because the enabled state can be inherited from the new
    // parent. Once disabled, the pill drops a press in progress, or it would stay shrunk and
    // faded.
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::ParentChange) {
        if (!isEnabled()) {
            pressAnimation_->stop();
            pressProgress_ = 0;
        }
        updateShadow();
    }
    StyledButton::changeEvent(event);
}

bool PrimaryPillStyle::event(QEvent *event)
{
    if (event->type() == OverlayScale::changedEventType())
        updateShadow();
    return StyledButton::event(event);
}

void PrimaryPillStyle::paintEvent(QPaintEvent *)
{
    const ThemeColors c = Theme::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    if (pressProgress_ > 0) {
        // Fully pressed, the pill is drawn at 0.985 of its size and 0.85 opacity: 280 wide becomes
        // about 276. Moving the origin to the centre and back makes it shrink about its middle,
        // and the label and ring follow because they use the same painter.
        const double scale = 1.0 - 0.015 * pressProgress_;
        p.setOpacity(1.0 - 0.15 * pressProgress_);
        p.translate(r.center());
        p.scale(scale, scale);
        p.translate(-r.center());
    }
    const QPainterPath path = shape();
    p.setPen(Qt::NoPen);
    if (isEnabled())
        p.setBrush(accentGradient(r, layoutDirection(), c));
    else
        p.setBrush(c.accentSoft);
    p.drawPath(path);
    drawLabel(p, r, isEnabled() ? c.onAccent : c.muted);
    drawFocusRing(p, path);
}

// --- SoftButtonStyle ------------------------------------------------------------------

SoftButtonStyle::SoftButtonStyle(const QString &label, QWidget *parent) : StyledButton(label, parent) {}

// Fixed numbers: unlike the pill and the quiet link, this variant does not follow the overlay
// scale.
StyledButton::Look SoftButtonStyle::look() const { return {AppFontFace::medium, 15, 16, 0, 42, 12, true}; }

void SoftButtonStyle::paintEvent(QPaintEvent *)
{
    const ThemeColors c = Theme::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Set before anything is drawn, so the label and the ring fade along with the background.
    if (isDown())
        p.setOpacity(0.7);
    const QPainterPath path = shape();
    p.setPen(Qt::NoPen);
    p.setBrush(c.accentSoft);
    p.drawPath(path);
    drawLabel(p, QRectF(rect()), c.ink);
    drawFocusRing(p, path);
}

// --- QuietLinkStyle -------------------------------------------------------------------

QuietLinkStyle::QuietLinkStyle(const QString &label, QWidget *parent) : StyledButton(label, parent) {}

StyledButton::Look QuietLinkStyle::look() const
{
    const double s = OverlayScale::of(this);
    return {AppFontFace::regular, 15 * s, 14 * s, 0, 36 * s, 10 * s, true};
}

void QuietLinkStyle::paintEvent(QPaintEvent *)
{
    const ThemeColors c = Theme::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The outline is stroked inside the bounds so it is never clipped.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = look().cornerRadius;
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    // At rest nothing is filled and whatever lies behind the button shows through; only a press
    // adds a tint.
    p.setBrush(isDown() ? QBrush(c.accentSoft) : QBrush(Qt::NoBrush));
    p.setPen(QPen(c.line, 1));
    p.drawPath(path);
    drawLabel(p, QRectF(rect()), c.muted);
    drawFocusRing(p, path);
}

// --- ClearTextButtonStyle -------------------------------------------------------------

ClearTextButtonStyle::ClearTextButtonStyle(const QString &label, QWidget *parent) : StyledButton(label, parent) {}

// Keeps the default Look except that the label may wrap, which also turns on height-for-width in
// the base.
StyledButton::Look ClearTextButtonStyle::look() const
{
    Look l;
    l.singleLine = false;
    return l;
}

QSize ClearTextButtonStyle::sizeHint() const
{
    // Measured with the widget's own font(), the one paintLabel() draws with, and without padding
    // or minimum sizes, so the button is just as large as its text. The two must keep using the
    // same font.
    const QFontMetricsF fm(font());
    const QSizeF s = fm.boundingRect(QRectF(0, 0, 1e6, 1e6), Qt::AlignCenter, label()).size();
    return ceilSize(s.width(), s.height());
}

void ClearTextButtonStyle::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (isDown())
        p.setOpacity(0.75);
    paintLabel(p);
    drawFocusRing(p, focusShape());
}

void ClearTextButtonStyle::paintLabel(QPainter &p)
{
    p.setFont(font());
    // Disabled looks like enabled: a screen that disables one dims it itself.
    p.setPen(palette().color(QPalette::Active, QPalette::WindowText));
    p.drawText(QRectF(rect()), Qt::AlignCenter | Qt::TextWordWrap, label());
}
