#include "app/ui/rotating_quote.h"

#include "app/ui/app_fonts.h"
#include "app/ui/appearance.h"
#include "app/ui/overlay_scale.h"
#include "core/bidi_text.h"
#include "platform/motion_setting.h"

#include <QEvent>
#include <QHash>
#include <QPainter>
#include <QTextLayout>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>

namespace {

constexpr int kCrossFadeMs = 1400;

// How many lines the text takes at a width.
int countLines(QTextLayout &layout, double width)
{
    int count = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        ++count;
    }
    layout.endLayout();
    return count;
}

// The height of the face's letters in a script: from the top of its tallest letters to the
// foot of its lowest, which is what a line of it needs; the face's own line height leaves
// room for marks that quotes do not carry.
double lettersHeight(const QFont &font, bool rightToLeft)
{
    static const QString persian = QStringLiteral("\u06AF\u0644\u06CC\u062C");
    static const QString latin = QStringLiteral("Hgjy");
    return QFontMetricsF(font).tightBoundingRect(rightToLeft ? persian : latin).height();
}

// Lays the text out in centred lines within `width`, `spacing` between them; returns the
// height used. Each line is as tall as the letters of its script, its letters in the middle
// of it, so the step from line to line is the letters' height and the spacing. Balanced, the
// lines take the narrowest width that needs no more of them, so the last is not left with
// one short word; they stay centred in the whole width.
double layOut(QTextLayout &layout, double width, double spacing, bool balanced)
{
    const int lines = countLines(layout, width);
    double lineWidth = width;
    if (balanced && lines > 1) {
        double low = width / 2, high = width;
        if (countLines(layout, low) > lines) {
            for (int step = 0; step < 10 && high - low > 1; ++step) {
                const double middle = (low + high) / 2;
                (countLines(layout, middle) > lines ? low : high) = middle;
            }
        } else {
            high = low;
        }
        lineWidth = high;
    }
    const double letters = std::ceil(lettersHeight(layout.font(), bidi::hasRightToLeftScript(layout.text())));
    double y = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(lineWidth);
        const double natural = line.height();
        const double height = std::min(natural, letters);
        if (y > 0)
            y += spacing;
        // A tighter line keeps its letters in the middle of its height.
        line.setPosition(QPointF((width - lineWidth) / 2, y - (natural - height) / 2));
        y += height;
    }
    layout.endLayout();
    return y;
}

QTextOption centred(Qt::LayoutDirection direction)
{
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(direction);
    return option;
}

double textHeight(const QString &text, const QFont &font, Qt::LayoutDirection direction, int width, double spacing)
{
    QTextLayout layout(text, font);
    layout.setTextOption(centred(direction));
    // Balancing keeps the number of lines, so the height needs none.
    return layOut(layout, std::max(1, width), spacing, false);
}

} // namespace

RotatingQuote::RotatingQuote(QuoteSource source, const platform::MotionSetting &motion, QuoteCategory category,
                             std::optional<QuoteCategory> alternate, std::optional<double> rotateEvery, double size,
                             QWidget *parent)
    : QWidget(parent), source_(std::move(source)), motion_(motion), category_(category), alternate_(alternate),
      size_(size), nextSet_(category), rotation_(new QTimer(this)), crossFade_(new QVariantAnimation(this))
{
    if (rotateEvery && std::isfinite(*rotateEvery) && *rotateEvery > 0)
        rotateEveryMs_ = int(std::min(*rotateEvery * 1000.0, 24.0 * 3600 * 1000));
    rotation_->setInterval(rotateEveryMs_);
    connect(rotation_, &QTimer::timeout, this, &RotatingQuote::rotate);
    crossFade_->setDuration(kCrossFadeMs);
    crossFade_->setEasingCurve(QEasingCurve::InOutQuad);
    crossFade_->setStartValue(0.0);
    crossFade_->setEndValue(1.0);
    connect(crossFade_, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        fade_ = v.toDouble();
        update();
    });
    connect(crossFade_, &QVariantAnimation::finished, this, [this] {
        outgoing_.clear();
        fade_ = 1.0;
    });
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(&Appearance::shared(), &Appearance::languageChanged, this, [this] {
        if (isVisible() && !firstDrawPending_)
            restart();
    });
    connect(&Appearance::shared(), &Appearance::themeChanged, this, [this] { update(); });
}

void RotatingQuote::setCategory(QuoteCategory category)
{
    if (category == category_)
        return;
    category_ = category;
    if (isVisible() && !firstDrawPending_)
        restart();
}

void RotatingQuote::setSets(QuoteCategory category, std::optional<QuoteCategory> alternate)
{
    alternate_ = alternate;
    setCategory(category);
}

bool RotatingQuote::isFading() const
{
    return crossFade_->state() == QAbstractAnimation::Running;
}

double RotatingQuote::fontSize() const
{
    return size_ * OverlayScale::of(this) * fit_;
}

void RotatingQuote::setFit(double fit)
{
    fit = std::clamp(fit, kLeastFit, 1.0);
    if (fit == fit_)
        return;
    fit_ = fit;
    updateGeometry();
    update();
}

void RotatingQuote::restart()
{
    rotation_->stop();
    setShownText(source_(category_), false);
    nextSet_ = alternate_.value_or(category_);
    if (rotateEveryMs_ > 0)
        rotation_->start();
}

void RotatingQuote::rotate()
{
    const QuoteCategory drawn = nextSet_;
    // With less motion asked for, the new text simply replaces the old one.
    setShownText(source_(drawn), !motion_.reduceMotion());
    nextSet_ = (drawn == category_) ? alternate_.value_or(category_) : category_;
}

void RotatingQuote::setShownText(const QString &text, bool fade)
{
    crossFade_->stop();
    if (text == text_) {
        // The same text is the same view: nothing to fade.
        outgoing_.clear();
        fade_ = 1.0;
        update();
        return;
    }
    outgoing_ = fade ? text_ : QString();
    text_ = text;
    if (fade && !outgoing_.isEmpty()) {
        fade_ = 0.0;
        crossFade_->start();
    } else {
        fade_ = 1.0;
    }
    updateGeometry();
    update();
}

int RotatingQuote::shownHeightForWidth(int width) const
{
    return shownHeightAt(width, fontSize());
}

int RotatingQuote::shownHeightAt(int width, double points) const
{
    const QFont font = AppFonts::font(AppFontFace::medium, points);
    double height = 0;
    for (const QString &t : {text_, outgoing_})
        if (!t.isEmpty())
            height = std::max(height, textHeight(t, font, layoutDirection(), width, points * 0.28));
    if (height == 0)
        height = QFontMetricsF(font).height();
    return int(std::ceil(height));
}

int RotatingQuote::tallestHeightForWidth(int width, double points) const
{
    // Every quote view of a kind asks the same question at the same few widths: one answer
    // serves them all for as long as the program runs.
    static QHash<QString, int> known;
    const AppLanguage language = Appearance::shared().language();
    const QString key =
        QStringLiteral("%1/%2/%3/%4/%5/%6")
            .arg(quoteCategory::rawValue(category_), alternate_ ? quoteCategory::rawValue(*alternate_) : QString(),
                 appLanguage::rawValue(language))
            .arg(width)
            .arg(points)
            .arg(int(layoutDirection()));
    if (const auto it = known.constFind(key); it != known.cend())
        return *it;
    const QFont font = AppFonts::font(AppFontFace::medium, points);
    double height = 0;
    QList<QuoteCategory> sets{category_};
    if (alternate_ && *alternate_ != category_)
        sets.append(*alternate_);
    for (QuoteCategory set : sets)
        for (QStringView t : quoteCategory::sentences(set, language))
            height = std::max(height, textHeight(t.toString(), font, layoutDirection(), width, points * 0.28));
    const int tallest = int(std::ceil(height));
    known.insert(key, tallest);
    return tallest;
}

int RotatingQuote::fullHeightAt(int width, double fit) const
{
    const double points = size_ * OverlayScale::of(this) * std::clamp(fit, kLeastFit, 1.0);
    const int shown = shownHeightAt(width, points);
    return rotates() ? std::max(shown, tallestHeightForWidth(width, points)) : shown;
}

int RotatingQuote::fullHeightForWidth(int width) const
{
    return fullHeightAt(width, fit_);
}

int RotatingQuote::heightForWidth(int width) const
{
    return compact_ ? shownHeightForWidth(width) : fullHeightForWidth(width);
}

void RotatingQuote::setCompact(bool compact)
{
    if (compact == compact_)
        return;
    compact_ = compact;
    updateGeometry();
}

double RotatingQuote::outgoingOpacity() const
{
    return outgoing_.isEmpty() ? 0.0 : std::max(0.0, 1.0 - 2 * fade_);
}

double RotatingQuote::incomingOpacity() const
{
    return outgoing_.isEmpty() ? fade_ : std::max(0.0, 2 * fade_ - 1.0);
}

QList<QRectF> RotatingQuote::lineRects(const QString &text, int width) const
{
    QTextLayout layout(text, AppFonts::font(AppFontFace::medium, fontSize()));
    layout.setTextOption(centred(layoutDirection()));
    layOut(layout, width, lineSpacing(), true);
    QList<QRectF> rects;
    for (int i = 0; i < layout.lineCount(); ++i)
        rects.append(layout.lineAt(i).naturalTextRect());
    return rects;
}

QSize RotatingQuote::sizeHint() const
{
    const int width = int(std::ceil(20 * fontSize()));
    return {width, heightForWidth(width)};
}

QSize RotatingQuote::minimumSizeHint() const
{
    return {int(std::ceil(4 * fontSize())), 0};
}

void RotatingQuote::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QFont font = AppFonts::font(AppFontFace::medium, fontSize());
    const QColor ink = palette().color(QPalette::WindowText);
    const auto draw = [&](const QString &t, double opacity) {
        if (t.isEmpty() || opacity <= 0)
            return;
        QTextLayout layout(t, font);
        layout.setTextOption(centred(layoutDirection()));
        const double h = layOut(layout, width(), lineSpacing(), true);
        p.setOpacity(opacity);
        p.setPen(ink);
        layout.draw(&p, QPointF(0, (height() - h) / 2));
    };
    // One text at a time: two texts of different lengths drawn over each other read as
    // neither.
    draw(outgoing_, outgoingOpacity());
    draw(text_, incomingOpacity());
}

void RotatingQuote::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The first text comes just after the window is on screen: drawing saves the deck,
    // and the shield must cover the screen first. A view that is gone again by then
    // still makes its draw.
    if (firstDrawPending_)
        return;
    firstDrawPending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            firstDrawPending_ = false;
            restart();
            if (!isVisible())
                rotation_->stop();
        },
        Qt::QueuedConnection);
}

void RotatingQuote::hideEvent(QHideEvent *event)
{
    rotation_->stop();
    crossFade_->stop();
    outgoing_.clear();
    fade_ = 1.0;
    QWidget::hideEvent(event);
}

bool RotatingQuote::event(QEvent *event)
{
    if (event->type() == OverlayScale::changedEventType() || event->type() == QEvent::LayoutDirectionChange)
        updateGeometry();
    return QWidget::event(event);
}
