/*
 * Draws a row of choices as capsules inside one widget. The bar stores no selection of its own: it
 * asks isSelected_ whenever it needs one and hands a new choice to select_. Mouse, arrow keys and
 * the accessible children all end in press(), which calls select_ and then refresh() to bring the
 * accessible name, the announcements and the size up to date. Painting, hit testing and the
 * children's geometry share segmentRect(), so they agree on where a segment stands.
 */
#include "app/ui/segmented_bar.h"

#include "app/ui/app_fonts.h"
#include "app/ui/app_strings.h"
#include "app/ui/appearance.h"
#include "app/ui/capsule.h"
#include "app/ui/choice_accessible.h"
#include "app/ui/focus_ring.h"
#include "app/ui/keyboard_focus.h"
#include "app/ui/theme.h"
#include "app/ui/theme_colors.h"

#include <QFocusEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {

constexpr double kFontSize = 15;
constexpr double kMinimumScale = 0.8;

// Stands for one segment among the bar's accessible children. The bar draws it and takes
// its clicks and keys; pressed through a screen reader it presses its segment. It keeps
// its own copies of the bar's title and selection functions, which are gone before the
// bar's children while the bar is destroyed.
class SegmentChoice : public QAbstractButton, public AccessibleChoice {
public:
    SegmentChoice(SegmentedBar *bar, int index, std::function<QString(int)> title, std::function<bool(int)> isSelected)
        : QAbstractButton(bar), title_(std::move(title)), isSelected_(std::move(isSelected)), index_(index)
    {
        setFocusPolicy(Qt::NoFocus);
        // The child lies over the part of the bar it stands for; without this it would swallow the
        // mouse events that the bar's own handlers need.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        connect(this, &QAbstractButton::clicked, bar, [bar, index] { bar->press(index); });
        AccessibleChoice::adopt(this);
    }

    QString choiceTitle() const override { return title_(index_); }
    bool isChosen() const override { return isSelected_(index_); }

protected:
    void paintEvent(QPaintEvent *) override {}

private:
    std::function<QString(int)> title_;
    std::function<bool(int)> isSelected_;
    int index_;
};

} // namespace

SegmentedBar::SegmentedBar(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover);
    connect(&Appearance::shared(), &Appearance::themeChanged, this, [this] { update(); });
    // Titles come from the current language's table on each paint.
    connect(&Appearance::shared(), &Appearance::languageChanged, this, [this] { refresh(); });
}

// The first segment that reports itself selected wins; -1 means that none does.
int SegmentedBar::selectedIndex() const
{
    for (int i = 0; i < count_; ++i)
        if (isSelected_(i))
            return i;
    return -1;
}

QRectF SegmentedBar::segmentRect(int index) const
{
    const QRectF inner = QRectF(rect()).adjusted(kInset, kInset, -kInset, -kInset);
    if (count_ <= 0 || index < 0 || index >= count_)
        return {};
    // The gaps come off before the width is shared out: three segments in 300 with gaps of 3 get
    // (300 - 6) / 3 = 98 each. A bar narrower than its gaps gives 0, not a negative width.
    const double width = std::max(0.0, (inner.width() - kGap * (count_ - 1)) / count_);
    // The first option stands at the leading edge.
    const int visual = layoutDirection() == Qt::RightToLeft ? count_ - 1 - index : index;
    return {inner.left() + visual * (width + kGap), inner.top(), width, inner.height()};
}

// Tests the capsule rather than its rectangle, so the gaps and the cut-off corners belong to no
// segment and give -1.
int SegmentedBar::segmentAt(const QPointF &pos) const
{
    for (int i = 0; i < count_; ++i)
        if (capsule(segmentRect(i)).contains(pos))
            return i;
    return -1;
}

// Adds only the children still lacking and keeps those already there. title_ and isSelected_ must
// be set before the call, because each child copies them when it is made.
void SegmentedBar::buildSegments()
{
    for (int i = int(segments_.size()); i < count_; ++i)
        segments_ << new SegmentChoice(this, i, title_, isSelected_);
    placeSegments();
}

void SegmentedBar::placeSegments()
{
    for (int i = 0; i < int(segments_.size()); ++i)
        segments_[i]->setGeometry(segmentRect(i).toAlignedRect());
}

void SegmentedBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeSegments();
}

void SegmentedBar::press(int index)
{
    if (index < 0 || index >= count_)
        return;
    // The selection has to change first: refresh() asks isSelected_ again to find out what to
    // announce.
    select_(index);
    refresh();
}

void SegmentedBar::refresh()
{
    // The accessible name carries the titles, so a screen reader hears the choices.
    QStringList titles;
    for (int i = 0; i < count_; ++i)
        titles << title_(i);
    const QString name = titles.join(AppStrings::current().listSeparator);
    if (accessibleName() != name)
        setAccessibleName(name);
    const int selected = selectedIndex();
    // Both ends of a move are notified: going from 0 to 2 tells segment 0 that it lost the choice
    // and segment 2 that it gained it. An index of -1 has no child and is skipped.
    if (selected != announced_) {
        for (int i : {announced_, selected})
            if (i >= 0 && i < int(segments_.size()))
                AccessibleChoice::notifyChosenChanged(segments_[i]);
        announced_ = selected;
    }
    updateGeometry();
    update();
}

QSize SegmentedBar::sizeHint() const
{
    QStringList titles;
    titles.reserve(count_);
    for (int i = 0; i < count_; ++i)
        titles << title_(i);
    // The titles serve as the cache's key, so a change of language or wording measures anew while
    // repeated layout passes do not.
    if (titles == hintTitles_ && hint_.isValid())
        return hint_;
    // Measured in the heavier face that the selected title uses, so the hint does not depend on
    // which segment is chosen.
    const QFontMetricsF fm(AppFonts::font(AppFontFace::semiBold, kFontSize));
    double widest = 0;
    for (const QString &title : std::as_const(titles))
        widest = std::max(widest, fm.horizontalAdvance(title));
    const double width = count_ * (widest + 24) + kGap * std::max(0, count_ - 1) + 2 * kInset;
    hintTitles_ = titles;
    hint_ = {int(std::ceil(width)), int(kSegmentHeight + 2 * kInset)};
    return hint_;
}

QSize SegmentedBar::minimumSizeHint() const
{
    // Far narrower than the hint, since painting can shrink and then cut the titles.
    return {int(2 * kInset), int(kSegmentHeight + 2 * kInset)};
}

void SegmentedBar::paintEvent(QPaintEvent *)
{
    const ThemeColors c = Theme::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPainterPath outer = capsule(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    p.fillPath(outer, c.raised);
    p.strokePath(outer, QPen(c.outline, 1));

    for (int i = 0; i < count_; ++i) {
        const QRectF r = segmentRect(i);
        const bool selected = isSelected_(i);
        if (selected)
            p.fillPath(capsule(r), c.ink);
        else if (pressed_ == i)
            p.setOpacity(0.75);
        QFont font = AppFonts::font(selected ? AppFontFace::semiBold : AppFontFace::regular, kFontSize);
        const QString text = title_(i);
        // One line: shrink down to 80 % before cutting the title short.
        const double fits = QFontMetricsF(font).horizontalAdvance(text);
        if (fits > r.width() && fits > 0) {
            // A title 100 wide in a segment of 90 scales by 0.9, which takes 15 pixels to 13.5 and
            // then down to 13. In a segment of 50 the scale stops at 0.8, giving 12 pixels, and
            // the elision below cuts the rest.
            const double scale = std::max(kMinimumScale, r.width() / fits);
            font.setPixelSize(std::max(1, int(std::floor(font.pixelSize() * scale))));
        }
        p.setFont(font);
        p.setPen(selected ? c.inverse : c.ink);
        const QString shown = QFontMetricsF(font).elidedText(text, Qt::ElideRight, r.width());
        p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, shown);
        // Ends the dimming of a pressed segment before the next one is drawn.
        p.setOpacity(1.0);
        // A ring only when the keyboard brought the focus here or moves the choice, as with
        // the buttons; a click leaves none.
        if (hasFocus() && keyboardFocus_ && selected)
            focusRing::drawInside(p, r, r.height() / 2, c.inverse);
    }
}

void SegmentedBar::mousePressEvent(QMouseEvent *event)
{
    pressed_ = event->button() == Qt::LeftButton ? segmentAt(event->position()) : -1;
    // A bar that already has the focus gets no focusInEvent from a click, so the ring left by
    // earlier key presses is cleared here.
    keyboardFocus_ = false;
    update();
}

void SegmentedBar::focusInEvent(QFocusEvent *event)
{
    keyboardFocus_ = keyboardFocus::cameFromKeyboard(event->reason());
    QWidget::focusInEvent(event);
}

void SegmentedBar::mouseReleaseEvent(QMouseEvent *event)
{
    const int at = segmentAt(event->position());
    const int pressed = pressed_;
    pressed_ = -1;
    update();
    // Counts only when the button comes up on the segment it went down on; sliding off before
    // letting go cancels the press.
    if (event->button() == Qt::LeftButton && at >= 0 && at == pressed)
        press(at);
}

void SegmentedBar::keyPressEvent(QKeyEvent *event)
{
    // Arrow keys move the choice in the direction they point.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    int delta = 0;
    if (event->key() == Qt::Key_Left)
        delta = rtl ? 1 : -1;
    else if (event->key() == Qt::Key_Right)
        delta = rtl ? -1 : 1;
    // An empty bar must leave here too, as the clamp below would otherwise get an upper bound of
    // -1, under its lower bound.
    if (delta == 0 || count_ == 0) {
        QWidget::keyPressEvent(event);
        return;
    }
    keyboardFocus_ = true;
    update();
    const int current = selectedIndex();
    // With nothing selected, either arrow picks the first segment. At the ends the index stays
    // put: from 2 of three segments, a step of +1 clamps back to 2 and select_ is not called.
    const int next = std::clamp(current < 0 ? 0 : current + delta, 0, count_ - 1);
    if (next != current)
        press(next);
}

void SegmentedBar::changeEvent(QEvent *event)
{
    // The segments swap sides without any resize, so the children have to be moved here to stay
    // under what is painted.
    if (event->type() == QEvent::LayoutDirectionChange) {
        placeSegments();
        update();
    }
    QWidget::changeEvent(event);
}
