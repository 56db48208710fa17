/*
 * Draws a row of equally wide period segments and lets mouse and arrow keys choose one.
 * segmentRect is the one source of positions, so a click lands on the segment that is painted
 * there. Both kinds of input end in setSelection, which stores the period, repaints and then emits
 * selectionChanged. The titles are set from outside, so a language change reaches the bar through
 * setTitles.
 */
#include "app/stats/stats_period_bar.h"

#include "app/ui/app_fonts.h"
#include "app/ui/appearance.h"
#include "app/ui/theme.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr double kInset = 4;
constexpr double kSpacing = 2;
constexpr double kSegmentHeight = 40;

QFont segmentFont() { return AppFonts::font(AppFontFace::medium, 15); }

} // namespace

StatsPeriodBar::StatsPeriodBar(QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusPolicy(Qt::StrongFocus);
    connect(&Appearance::shared(), &Appearance::themeChanged, this, [this] { update(); });
}

void StatsPeriodBar::setSelection(StatsPeriod period)
{
    if (selection_ == period)
        return;
    // Stored before the signal, so a slot that reads selection() finds the new period.
    selection_ = period;
    update();
    emit selectionChanged(period);
}

void StatsPeriodBar::setTitles(const QStringList &titles)
{
    if (titles_ == titles)
        return;
    titles_ = titles;
    updateGeometry();
    update();
}

QRectF StatsPeriodBar::segmentRect(int index) const
{
    const int n = int(statsPeriod::allCases().size());
    const double inner = std::max(0.0, double(width()) - 2 * kInset - kSpacing * (n - 1));
    // With 4 segments and a width of 414, 414 - 8 - 6 leaves 400, so each is 100 wide. Index 1
    // then starts at 4 + 102 = 106, and under a right-to-left layout index 0 takes place 3 and
    // starts at 310.
    const double w = inner / n;
    // The first period stands at the leading edge.
    const int visualIndex = layoutDirection() == Qt::RightToLeft ? n - 1 - index : index;
    return QRectF(kInset + visualIndex * (w + kSpacing), kInset, w, double(height()) - 2 * kInset);
}

QSize StatsPeriodBar::sizeHint() const
{
    const QFontMetricsF fm(segmentFont());
    double widest = 0;
    for (const QString &t : titles_)
        widest = std::max(widest, fm.horizontalAdvance(t));
    const int n = int(statsPeriod::allCases().size());
    // All segments are equally wide, so each gets room for the widest title plus 24: a widest
    // title of 60 in 4 segments asks for 4 * 84 + 6 + 8 = 350.
    return QSize(int(std::ceil(n * (widest + 24) + (n - 1) * kSpacing + 2 * kInset)), int(kSegmentHeight + 2 * kInset));
}

QSize StatsPeriodBar::minimumSizeHint() const { return QSize(120, sizeHint().height()); }

void StatsPeriodBar::paintEvent(QPaintEvent *)
{
    const ThemeColors c = Theme::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF outer = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath capsule;
    capsule.addRoundedRect(outer, outer.height() / 2, outer.height() / 2);
    p.fillPath(capsule, c.raised);
    p.strokePath(capsule, QPen(c.line, 1));

    const QFont font = segmentFont();
    const QFontMetricsF fm(font);
    p.setFont(font);
    const QList<StatsPeriod> &cases = statsPeriod::allCases();
    for (int i = 0; i < cases.size(); ++i) {
        const QRectF r = segmentRect(i);
        const bool selected = cases[i] == selection_;
        if (selected) {
            QPainterPath pill;
            pill.addRoundedRect(r, r.height() / 2, r.height() / 2);
            p.fillPath(pill, c.ink);
        }
        if (hasFocus() && selected) {
            p.setPen(QPen(c.accent, 2));
            p.drawRoundedRect(r.adjusted(-1, -1, 1, 1), r.height() / 2 + 1, r.height() / 2 + 1);
        }
        p.setPen(selected ? c.inverse : c.ink);
        // A segment without a title is still drawn and can be chosen, only blank.
        const QString title = i < titles_.size() ? titles_[i] : QString();
        p.drawText(r, Qt::AlignCenter, fm.elidedText(title, Qt::ElideRight, r.width() - 8));
    }
}

void StatsPeriodBar::mousePressEvent(QMouseEvent *event)
{
    const QList<StatsPeriod> &cases = statsPeriod::allCases();
    for (int i = 0; i < cases.size(); ++i)
        if (segmentRect(i).contains(event->position())) {
            setSelection(cases[i]);
            return;
        }
    // A press on the rim or between two segments chooses nothing and goes on to the base class.
    QWidget::mousePressEvent(event);
}

void StatsPeriodBar::keyPressEvent(QKeyEvent *event)
{
    const QList<StatsPeriod> &cases = statsPeriod::allCases();
    const int current = int(cases.indexOf(selection_));
    int step = 0;
    if (event->key() == Qt::Key_Right)
        step = 1;
    else if (event->key() == Qt::Key_Left)
        step = -1;
    if (step == 0) {
        QWidget::keyPressEvent(event);
        return;
    }
    // The arrows follow the screen: under a right-to-left layout the next period stands to the
    // left, so Left has to step forward. At either end the clamp yields the current period, and
    // setSelection then emits nothing.
    if (layoutDirection() == Qt::RightToLeft)
        step = -step;
    setSelection(cases[std::clamp(current + step, 0, int(cases.size()) - 1)]);
}
