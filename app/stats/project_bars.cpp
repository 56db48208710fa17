/*
 * Paints one row per project as a single widget without child widgets. setTotals stores the totals
 * and slots and finds the divisor of the bars, and the rest is derived from these. rowRect,
 * barRect and rowAt work out positions from the stored data and the current width, so painting and
 * tooltips agree on where a row lies. A row index passed to barRect or helpText must be below the
 * number of totals, as the ones from rowAt are.
 */
#include "app/stats/project_bars.h"

#include "app/stats/stats_paint.h"
#include "app/stats/stats_texts.h"
#include "app/ui/app_fonts.h"
#include "app/ui/appearance.h"
#include "app/ui/theme.h"
#include "app/ui/theme_colors.h"
#include "core/project_slots.h"
#include "core/project_total.h"

#include <QFontMetricsF>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>
#include <cmath>

namespace {

QFont nameFont()
{
    return AppFonts::font(AppFontFace::medium, 16);
}

} // namespace

ProjectBars::ProjectBars(QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Colours and words are fetched at each paint, so a new theme or language needs no more than a
    // repaint.
    connect(&Appearance::shared(), &Appearance::themeChanged, this, [this] { update(); });
    connect(&Appearance::shared(), &Appearance::languageChanged, this, [this] { update(); });
}

void ProjectBars::setTotals(const QList<ProjectTotal> &totals, const ProjectSlots &projectSlots)
{
    // Both must match before the work is skipped: the same totals with other slots still need new
    // colours.
    if (totals == totals_ && projectSlots == slots_)
        return;
    const bool resized = totals.size() != totals_.size();
    totals_ = totals;
    slots_ = projectSlots;
    // The divisor of every bar, found once: the largest total, never below one second.
    largest_ = 1;
    for (const ProjectTotal &t : totals_)
        if (t.seconds > largest_)
            largest_ = t.seconds;
    // The size hint depends on the number of rows and not on their values, so the layout measures
    // again when that number changes.
    if (resized)
        updateGeometry();
    update();
}

QSize ProjectBars::sizeHint() const
{
    const qsizetype n = totals_.size();
    // Spacing stands between rows and not after the last: 3 rows take 3 * 30 + 2 * 12 = 114
    // pixels. Zero rows are handled apart, as the formula would give -12.
    const int height = n == 0 ? 0 : int(n * kRowHeight + (n - 1) * kRowSpacing);
    return QSize(kNameWidth + kDurationWidth + 2 * kColumnSpacing + 100, height);
}

QSize ProjectBars::minimumSizeHint() const
{
    return QSize(kNameWidth + kDurationWidth + 2 * kColumnSpacing, sizeHint().height());
}

QRectF ProjectBars::visual(const QRectF &logical) const
{
    if (layoutDirection() != Qt::RightToLeft)
        return logical;
    // In a widget 500 wide, a rectangle from 0 to 120 moves to 380 to 500.
    return QRectF(width() - logical.right(), logical.top(), logical.width(), logical.height());
}

QRectF ProjectBars::rowRect(qsizetype row) const
{
    return QRectF(0, double(row) * (kRowHeight + kRowSpacing), width(), kRowHeight);
}

QRectF ProjectBars::barRect(qsizetype row) const
{
    const ProjectTotal &t = totals_[row];
    const double names = nameWidth();
    const double area = std::max(0.0, double(width()) - names - kDurationWidth - 2 * kColumnSpacing);
    // At a width of 598 the bars have 598 - 120 - 150 - 28 = 300 pixels, so 600 seconds against a
    // largest total of 1200 give 150. A positive total gets at least 4 pixels to stay visible, and
    // zero gets none; the cut to the area below matters when less than 4 pixels are left.
    const double w = t.seconds > 0 ? std::max(4.0, t.seconds * area / largest_) : 0.0;
    const QRectF r = rowRect(row);
    return visual(
        QRectF(names + kColumnSpacing, r.top() + (kRowHeight - kBarHeight) / 2.0, std::min(w, area), kBarHeight));
}

std::optional<qsizetype> ProjectBars::rowAt(const QPoint &pos) const
{
    // Rows are 30 high and start 42 apart, so a point in the gap of 12 belongs to no row.
    for (qsizetype i = 0; i < totals_.size(); ++i)
        if (rowRect(i).contains(pos))
            return i;
    return std::nullopt;
}

QString ProjectBars::helpText(qsizetype row) const
{
    const ProjectTotal &t = totals_[row];
    return statsTexts::projectHelp(Appearance::shared().language(), t.name, t.seconds, t.sessions);
}

void ProjectBars::paintEvent(QPaintEvent *)
{
    const AppLanguage language = Appearance::shared().language();
    const ThemeColors c = Theme::current();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFont namesFont = nameFont();
    const double names = nameWidth();
    const QFont durationFont = AppFonts::font(AppFontFace::semiBold, 16);
    const QFontMetricsF nameMetrics(namesFont);
    const QFontMetricsF durationMetrics(durationFont);
    // Alignments on the screen, which the text's own direction leaves alone: the names hug
    // the leading edge, the times the trailing one.
    const Qt::Alignment leading = (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter;
    const Qt::Alignment trailing = (rtl ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignAbsolute | Qt::AlignVCenter;
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);

    for (qsizetype i = 0; i < totals_.size(); ++i) {
        const ProjectTotal &t = totals_[i];
        const QRectF row = rowRect(i);
        p.setPen(c.ink);

        const QRectF nameRect = visual(QRectF(0, row.top(), names, row.height()));
        p.setFont(namesFont);
        option.setAlignment(leading);
        // A name runs the way of its first letter, so a shortened one ends in "…" where it
        // ends on screen.
        const QString name = statsTexts::projectName(language, t.name);
        option.setTextDirection(name.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
        p.drawText(nameRect, nameMetrics.elidedText(name, Qt::ElideRight, names), option);

        const QRectF bar = barRect(i);
        if (bar.width() > 0)
            statsPaint::swatch(p, bar, Theme::series(slots_.slot(t.name)), 4);

        const QRectF durationRect = visual(QRectF(width() - kDurationWidth, row.top(), kDurationWidth, row.height()));
        p.setFont(durationFont);
        option.setAlignment(trailing);
        option.setTextDirection(layoutDirection());
        p.drawText(
            durationRect,
            durationMetrics.elidedText(appLanguage::duration(language, t.seconds), Qt::ElideRight, kDurationWidth),
            option);
    }
}

bool ProjectBars::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        // The row's rectangle goes along so that Qt hides the tooltip once the pointer leaves the
        // row.
        if (const std::optional<qsizetype> row = rowAt(help->pos()))
            QToolTip::showText(help->globalPos(), statsPaint::plainToolTip(helpText(*row)), this,
                               rowRect(*row).toAlignedRect());
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}
