/*
 * Draws one thought as a card with a toggle, a wrapped text and a delete button, and works out the
 * card's height for a given width. Height and placement share textWidth() and the padding
 * constants, so a row as high as heightFor() says has room for what place() puts in it. Presses go
 * to the static toggleDone() and remove(), which copy the list out of AppData, change the copy and
 * hand it back; the row shows a new state once setThought() is called with it.
 */
#include "app/main_window/thought_row.h"

#include "app/app_data.h"
#include "app/ui/app_strings.h"
#include "app/ui/appearance.h"
#include "app/ui/round_tick.h"
#include "app/ui/theme.h"
#include "app/ui/theme_colors.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kSidePadding = 14;
constexpr int kRowVerticalPadding = 10;
constexpr int kRowGap = 12;
// place() positions the buttons with these two sides, while the buttons fix their own size from
// the 32 and 34 passed in the header, so each pair must change together.
constexpr int kToggleSide = 32;
constexpr int kDeleteSide = 34;
constexpr double kRowRadius = 14;

// The width the text gets in a row of `width`.
int textWidth(int width)
{
    // Padding (28), buttons (32 and 34) and gaps (24) leave 482 of a row 600 wide. A row of 118 or
    // less gets 1 instead of zero or a negative width.
    return std::max(1, width - 2 * kSidePadding - kToggleSide - kDeleteSide - 2 * kRowGap);
}

} // namespace

// ---------------------------------------------------------------- buttons

ThoughtRowButton::ThoughtRowButton(int side, QWidget *parent) : ClearTextButtonStyle(QString(), parent), side_(side)
{
    setFixedSize(side_, side_);
    connect(&Appearance::shared(), &Appearance::themeChanged, this, [this] { update(); });
}

QPainterPath ThoughtRowButton::shape() const
{
    QPainterPath path;
    path.addRect(QRectF(rect()));
    return path;
}

void ThoughtDoneToggle::setDone(bool done)
{
    if (done_ == done)
        return;
    done_ = done;
    update();
}

// Reaches 3 beyond the mark's radius, so the focus ring does not touch the circle.
QPainterPath ThoughtDoneToggle::focusShape() const
{
    QPainterPath path;
    path.addEllipse(QRectF(rect()).center(), kMarkRadius + 3, kMarkRadius + 3);
    return path;
}

void ThoughtDoneToggle::paintLabel(QPainter &p)
{
    roundTick::paint(p, QRectF(rect()).center(), done_, kMarkRadius);
}

// ---------------------------------------------------------------- delete button

void ThoughtDeleteButton::paintLabel(QPainter &p)
{
    const ThemeColors c = Theme::current();
    QPainterPath tile;
    tile.addRoundedRect(QRectF(rect()), 9, 9);
    p.fillPath(tile, c.accentSoft);

    // A bin about 14 high: lid, handle and a tapered body with two ribs.
    const QPointF o = QRectF(rect()).center() - QPointF(6, 7);
    // In a 34 wide button the centre is (17, 17), so `o` is (11, 10) and the glyph's points span x
    // 11 to 23 and y 10.5 to 24.
    QPen pen(c.muted, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    // drawPath() fills as well as strokes; without a brush the open handle and body stay outlines.
    p.setBrush(Qt::NoBrush);
    p.drawLine(o + QPointF(0, 2.5), o + QPointF(12, 2.5));
    QPainterPath handle;
    handle.moveTo(o + QPointF(4, 2.5));
    handle.lineTo(o + QPointF(4.5, 0.5));
    handle.lineTo(o + QPointF(7.5, 0.5));
    handle.lineTo(o + QPointF(8, 2.5));
    p.drawPath(handle);
    QPainterPath body;
    body.moveTo(o + QPointF(1.5, 2.5));
    body.lineTo(o + QPointF(2.5, 14));
    body.lineTo(o + QPointF(9.5, 14));
    body.lineTo(o + QPointF(10.5, 2.5));
    p.drawPath(body);
    p.drawLine(o + QPointF(4.8, 5.5), o + QPointF(5.1, 11.5));
    p.drawLine(o + QPointF(7.2, 5.5), o + QPointF(6.9, 11.5));
}

// ---------------------------------------------------------------- row

ThoughtRow::ThoughtRow(AppData &data, const Thought &thought, QWidget *parent)
    : QWidget(parent), data_(data), thought_(thought)
{
    toggle_ = new ThoughtDoneToggle(this);
    text_ = new ThoughtText(this);
    delete_ = new ThoughtDeleteButton(this);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    // The actions use only the id: they work on the list as it is at the press.
    connect(toggle_, &QPushButton::clicked, this, [this] { toggleDone(data_, thought_.id); });
    connect(delete_, &QPushButton::clicked, this, [this] { remove(data_, thought_.id); });
    connect(&Appearance::shared(), &Appearance::themeChanged, this, [this] { update(); });
    connect(&Appearance::shared(), &Appearance::languageChanged, this, &ThoughtRow::refreshTexts);

    // The children are filled directly because setThought() would return at once: thought_ already
    // equals the thought passed in.
    toggle_->setDone(thought_.done);
    toggle_->setAccessibleName(thought_.text);
    text_->setText(thought_.text);
    text_->setDone(thought_.done);
    refreshTexts();
}

void ThoughtRow::refreshTexts()
{
    const QString title = AppStrings::current().delete_;
    if (delete_->toolTip() != title) {
        delete_->setToolTip(title);
        delete_->setAccessibleName(title);
    }
}

void ThoughtRow::setThought(const Thought &thought)
{
    if (thought == thought_)
        return;
    // Compared before thought_ is overwritten, since afterwards the old text is gone.
    const bool textChanged = thought.text != thought_.text;
    thought_ = thought;
    toggle_->setDone(thought_.done);
    text_->setDone(thought_.done);
    if (textChanged) {
        toggle_->setAccessibleName(thought_.text);
        text_->setText(thought_.text);
        // A new text can need another height. The parent is told through updateGeometry(), and
        // place() runs here as well because no resize event comes when the row's size stays the
        // same.
        updateGeometry();
        place();
    }
}

// The text and the buttons stand side by side, so the tallest decides; the toggle is lower than
// the delete button and needs no check. A text 24 high gives 34 + 20 = 54, one 72 high gives 92.
int ThoughtRow::heightFor(const QString &text, int width, double naturalWidth)
{
    return std::max(kDeleteSide, ThoughtText::measure(text, textWidth(width), naturalWidth)) + 2 * kRowVerticalPadding;
}

ThoughtRow::HeightGuess ThoughtRow::guessHeightFor(const ThoughtText::Outline &outline, int width, double naturalWidth)
{
    const int tw = textWidth(width);
    const int text = ThoughtText::estimate(outline, tw, naturalWidth);
    // `exact` uses the same test by which ThoughtText::estimate() returns the plain one-line
    // height. An unknown width (-1) or the infinite one of a text with line breaks leaves it
    // false.
    return {std::max(kDeleteSide, text) + 2 * kRowVerticalPadding, naturalWidth >= 0 && naturalWidth <= tw};
}

QSize ThoughtRow::sizeHint() const
{
    const int width = 600;
    return {width, heightForWidth(width)};
}

// `id` may refer into a row's own thought_, which can be replaced when the list changes, so it is
// not read again after setThoughts().
void ThoughtRow::toggleDone(AppData &data, const QUuid &id)
{
    QList<Thought> list = data.thoughts();
    for (Thought &t : list)
        if (t.id == id) {
            t.done = !t.done;
            data.setThoughts(list);
            return;
        }
}

void ThoughtRow::remove(AppData &data, const QUuid &id)
{
    QList<Thought> list = data.thoughts();
    list.removeIf([&id](const Thought &t) { return t.id == id; });
    // Runs even when no thought had the id; the list is then handed back unchanged.
    data.setThoughts(list);
}

void ThoughtRow::paintEvent(QPaintEvent *)
{
    const ThemeColors c = Theme::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // Half a pixel inwards puts the 1 wide outline on pixel centres and keeps it inside the widget
    // instead of cutting it at the edge.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRowRadius, kRowRadius);
    p.fillPath(path, c.raised);
    p.strokePath(path, QPen(c.line, 1));
}

void ThoughtRow::resizeEvent(QResizeEvent *)
{
    place();
}

void ThoughtRow::changeEvent(QEvent *event)
{
    // A change of direction does not resize the row, so the mirrored positions have to be set
    // here.
    if (event->type() == QEvent::LayoutDirectionChange)
        place();
    QWidget::changeEvent(event);
}

// Gives the children their places for the current size, each centred in the height between the
// paddings. At 600 wide the toggle starts at 14, the text runs from 58 to 540 and the delete
// button starts at 552. For right-to-left, QRect::right() is the last pixel inside, hence the
// extra 1: the toggle's right of 45 becomes a left of 600 - 45 - 1 = 554, again 14 from the edge.
void ThoughtRow::place()
{
    const int w = width();
    const int inner = height() - 2 * kRowVerticalPadding;
    const int tw = textWidth(w);
    const int th = text_->heightForWidth(tw);
    // Laid out left to right, then mirrored for right-to-left.
    QRect toggle(kSidePadding, kRowVerticalPadding + (inner - kToggleSide) / 2, kToggleSide, kToggleSide);
    QRect text(toggle.right() + 1 + kRowGap, kRowVerticalPadding + (inner - th) / 2, tw, th);
    QRect remove(w - kSidePadding - kDeleteSide, kRowVerticalPadding + (inner - kDeleteSide) / 2, kDeleteSide,
                 kDeleteSide);
    if (layoutDirection() == Qt::RightToLeft)
        for (QRect *r : {&toggle, &text, &remove})
            r->moveLeft(w - r->right() - 1);
    toggle_->setGeometry(toggle);
    text_->setGeometry(text);
    delete_->setGeometry(remove);
}
