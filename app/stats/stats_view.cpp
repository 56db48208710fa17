/*
 * Builds the statistics page and keeps its figures in step with the history, the period, the zone,
 * the language and the day. Changes to these lead to refresh, which sums the history directly or
 * on a pool thread and hands the result to showLook, the place where tiles, charts and session
 * cards are filled. Fixed words are set apart in refreshTexts, and refreshFlags decides on the
 * clear button and the two notice cards. A timer calls checkDay, so the page moves on to a new day
 * without any input.
 */
#include "app/stats/stats_view.h"

#include "app/app_data.h"
#include "app/stats/chart_card.h"
#include "app/stats/daily_chart.h"
#include "app/stats/project_bars.h"
#include "app/stats/recent_sessions.h"
#include "app/stats/stat_tile.h"
#include "app/stats/stats_paint.h"
#include "app/ui/app_layout.h"
#include "app/ui/app_strings.h"
#include "app/ui/appearance.h"
#include "app/ui/card_surface.h"
#include "app/ui/empty_state.h"
#include "app/ui/page.h"
#include "app/ui/quiet_link_style.h"
#include "app/ui/segmented_bar.h"
#include "app/ui/soft_button_style.h"
#include "app/ui/styled_button.h"
#include "app/ui/theme_colors.h"
#include "app/ui/themed_label.h"
#include "core/project_slots.h"

#include <QApplication>
#include <QFutureWatcher>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPromise>
#include <QSet>
#include <QThreadPool>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

QString periodTitle(StatsPeriod period)
{
    const AppStrings &s = AppStrings::current();
    switch (period) {
    case StatsPeriod::today: return s.periodToday;
    case StatsPeriod::week: return s.periodWeek;
    case StatsPeriod::month: return s.periodMonth;
    // Leaves the switch for the return below, so the function returns a title on every path.
    case StatsPeriod::all: break;
    }
    return s.periodAll;
}

} // namespace

StatsView::StatsView(AppData &data, QWidget *parent) : QWidget(parent), data_(data)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(18);

    // These three append to the layout of content, so the column must exist by now, and the order
    // of the calls is the order on the page.
    buildHeader(content);
    buildConfirmation(content);
    buildRestoreNotice(content);

    auto *tileRow = new QHBoxLayout;
    tileRow->setSpacing(12);
    // The position of a tile is its meaning: refreshTexts and showLook address them as 0 to 3, so
    // both must change along with this order.
    for (int i = 0; i < 4; ++i) {
        auto *tile = new StatTile(QString(), QString(), content);
        tiles_.append(tile);
        tileRow->addWidget(tile, 1);
    }
    // A second loop, because each tile stores the list as it is when passed and needs all four in
    // it.
    for (StatTile *tile : std::as_const(tiles_))
        tile->shareSizesWith(tiles_);
    column->addLayout(tileRow);

    // No session in the period: a picture, what is missing and what to do about it, as the
    // thoughts page shows its emptiness.
    auto *empty = new EmptyState(QStringLiteral("chart.bar.fill"), 40, 17, content);
    empty_ = empty;
    emptyLabel_ = empty->label();
    emptyNextStep_ = empty->addLine(15);
    column->addWidget(empty_);

    projectBars_ = new ProjectBars;
    projectCard_ = new ChartCard(QString(), projectBars_, content);
    column->addWidget(projectCard_);
    dailyChart_ = new DailyChart;
    dailyCard_ = new ChartCard(QString(), dailyChart_, content);
    column->addWidget(dailyCard_);
    recentSessions_ = new RecentSessionsList(content);
    column->addWidget(recentSessions_);

    page_ = new Page(QString(), QString(), content, nullptr, this);
    layout->addWidget(page_);

    dayCheck_.setSingleShot(true);
    connect(&dayCheck_, &QTimer::timeout, this, &StatsView::checkDay);
    connect(&data_, &AppData::historyChanged, this, &StatsView::refresh);
    // The figures do not depend on the cleared history, so this signal updates the flags without
    // summing again.
    connect(&data_, &AppData::clearedHistoryChanged, this, &StatsView::refreshFlags);
    connect(&Appearance::shared(), &Appearance::languageChanged, this, [this] {
        refreshTexts();
        // Durations and numbers are formatted in showLook, so new words alone would leave the
        // tiles in the old language.
        refresh();
    });
    AppLayout::apply(this);
    refreshTexts();
    refresh();
}

void StatsView::buildHeader(QWidget *content)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    // The bar reads and writes period_ through this binding, so the chosen period is stored in one
    // place.
    periodBar_ = SegmentedBar::make<StatsPeriod>(
        statsPeriod::allCases(),
        Binding<StatsPeriod>{[this] { return period_; }, [this](const StatsPeriod &p) { setPeriod(p); }},
        [](const StatsPeriod &period) { return periodTitle(period); }, content);
    clearButton_ = new SoftButtonStyle(QString(), content);
    // Half-faded while there is nothing to clear.
    auto *fade = new QGraphicsOpacityEffect(clearButton_);
    // refreshFlags casts the button's effect back to this type without a check, so it must not be
    // replaced by another kind.
    clearButton_->setGraphicsEffect(fade);
    row->addWidget(periodBar_, 1);
    row->addWidget(clearButton_, 0, Qt::AlignVCenter);
    static_cast<QVBoxLayout *>(content->layout())->addLayout(row);

    // The click opens the question; the history is cleared by the confirm button.
    connect(clearButton_, &QPushButton::clicked, this, [this] { setConfirmingReset(true); });
}

// Builds the card that asks before clearing. It starts hidden, and from then on refreshFlags shows
// it while isConfirmingReset_ is set. Its confirm handler names restoreButton_, which is created
// later in buildRestoreNotice; that works because the member is read at the click and not here.
void StatsView::buildConfirmation(QWidget *content)
{
    auto *card = new CardSurface(22, content);
    auto *stack = new QVBoxLayout(card);
    stack->setContentsMargins(20, 20, 20, 20);
    stack->setSpacing(12);
    question_ = new ThemedLabel(QString(), AppFontFace::semiBold, 18, &ThemeColors::ink, card);
    question_->setWordWrap(true);
    detail_ = new ThemedLabel(QString(), AppFontFace::regular, 16, &ThemeColors::muted, card);
    detail_->setWordWrap(true);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    confirmButton_ = new SoftButtonStyle(QString(), card);
    cancelButton_ = new QuietLinkStyle(QString(), card);
    buttons->addWidget(confirmButton_, 0, Qt::AlignVCenter);
    buttons->addWidget(cancelButton_, 0, Qt::AlignVCenter);
    buttons->addStretch(1);
    clearFailure_ = new ThemedLabel(QString(), AppFontFace::medium, 15, &ThemeColors::notice, card);
    clearFailure_->setWordWrap(true);
    clearFailure_->hide();
    stack->addWidget(question_);
    stack->addWidget(detail_);
    stack->addWidget(clearFailure_);
    stack->addLayout(buttons);
    card->hide();
    confirmation_ = card;
    static_cast<QVBoxLayout *>(content->layout())->addWidget(card);

    connect(confirmButton_, &QPushButton::clicked, this, [this] {
        // A failed clear keeps the card open and says so; the statistics stay as they were.
        const bool cleared = data_.clearHistory();
        clearFailure_->setVisible(!cleared);
        if (cleared)
            closeConfirmation(restoreButton_);
    });
    connect(cancelButton_, &QPushButton::clicked, this, [this] {
        // Hidden on cancelling, so the next question does not open with the message of an earlier
        // failure.
        clearFailure_->hide();
        closeConfirmation(clearButton_);
    });
}

void StatsView::buildRestoreNotice(QWidget *content)
{
    auto *card = new CardSurface(22, content);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(20, 10, 20, 10);
    column->setSpacing(6);
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    restoreText_ = new ThemedLabel(QString(), AppFontFace::regular, 16, &ThemeColors::muted, card);
    restoreText_->setWordWrap(true);
    restoreButton_ = new SoftButtonStyle(QString(), card);
    row->addWidget(restoreText_, 1);
    row->addWidget(restoreButton_, 0, Qt::AlignVCenter);
    column->addLayout(row);
    restoreFailure_ = new ThemedLabel(QString(), AppFontFace::medium, 15, &ThemeColors::notice, card);
    restoreFailure_->setWordWrap(true);
    restoreFailure_->hide();
    column->addWidget(restoreFailure_);
    card->hide();
    restoreNotice_ = card;
    static_cast<QVBoxLayout *>(content->layout())->addWidget(card);

    connect(restoreButton_, &QPushButton::clicked, this, [this] {
        // The failure line sits inside the notice card, so it can be seen only while refreshFlags
        // keeps that card shown.
        restoreFailure_->setVisible(!data_.restoreClearedHistory());
        refreshFlags();
    });
}

void StatsView::setPeriod(StatsPeriod period)
{
    if (period_ == period)
        return;
    // The period is stored before the bar refreshes, since the bar reads it back through its
    // binding.
    period_ = period;
    periodBar_->refresh();
    refresh();
}

void StatsView::setPreviewHoverDay(std::optional<Instant> day)
{
    previewHoverDay_ = day;
    dailyChart_->setPreviewHoverDay(day);
}

// An empty zone returns the page to the system's one. Day borders depend on the zone, so the
// summary is made anew.
void StatsView::setTimeZone(const std::optional<QTimeZone> &zone)
{
    pinnedZone_ = zone;
    refresh();
}

void StatsView::setConfirmingReset(bool confirming)
{
    if (isConfirmingReset_ == confirming)
        return;
    isConfirmingReset_ = confirming;
    refreshFlags();
}

void StatsView::closeConfirmation(QWidget *next)
{
    // The focus stays on the page: it goes where the user goes on from, before the card it
    // was on hides and would hand it to the first control of the window.
    QWidget *focus = QApplication::focusWidget();
    // Read before the card closes, because hiding a widget that holds the focus moves the focus
    // elsewhere.
    const bool focusInCard = focus && confirmation_->isAncestorOf(focus);
    setConfirmingReset(false);
    // Checked after the card has closed: the restore notice becomes visible only once the
    // confirmation is gone. A focus outside the card is left where it is.
    if (!focusInCard || !next->isVisible() || !next->isEnabled())
        return;
    // A ring the keyboard showed stays shown on the next button; a click shows none.
    const auto *button = qobject_cast<StyledButton *>(focus);
    next->setFocus(button && button->showsFocusRing() ? Qt::TabFocusReason : Qt::OtherFocusReason);
}

void StatsView::refreshFlags()
{
    const bool empty = data_.history().isEmpty();
    clearButton_->setEnabled(!empty);
    static_cast<QGraphicsOpacityEffect *>(clearButton_->graphicsEffect())->setOpacity(empty ? 0.5 : 1.0);
    confirmation_->setVisible(isConfirmingReset_);
    // The notice speaks of cleared statistics only while the backup holds records the
    // history lacks: after a failed clear or a half-finished restore it repeats the history.
    bool cleared = false;
    // Records are matched by id. With A and B in the history, a backup of A, B and C brings the
    // notice up for C, while a backup of A and B does not.
    if (!data_.clearedHistory().isEmpty()) {
        QSet<QUuid> shown;
        for (const SessionRecord &r : data_.history())
            shown.insert(r.id);
        for (const SessionRecord &r : data_.clearedHistory())
            cleared = cleared || !shown.contains(r.id);
    }
    // The two cards exclude each other: while the question is open, the restore notice waits.
    restoreNotice_->setVisible(cleared && !isConfirmingReset_);
}

void StatsView::refreshTexts()
{
    const AppStrings &s = AppStrings::current();
    page_->setTitle(s.tabStats);
    page_->setSubtitle(s.statsSubtitle);
    periodBar_->update();
    clearButton_->setLabel(s.clearStats);
    statsPaint::setText(question_, s.clearStatsQuestion);
    statsPaint::setText(detail_, s.clearStatsDetail);
    confirmButton_->setLabel(s.clearStatsConfirm);
    cancelButton_->setLabel(s.cancel);
    statsPaint::setText(restoreText_, s.statsWereCleared);
    statsPaint::setText(clearFailure_, s.statsClearFailed);
    statsPaint::setText(restoreFailure_, s.statsRestoreFailed);
    restoreButton_->setLabel(s.restoreStats);
    tiles_[0]->setLabel(s.focusTime);
    tiles_[1]->setLabel(s.sessionsWord);
    tiles_[2]->setLabel(s.completedRoundsLabel);
    tiles_[3]->setLabel(s.timesReturned);
    projectCard_->setTitle(s.focusByProject);
    dailyCard_->setTitle(s.dayByDay);
}

// The system zone is asked for at each call and not kept, so a change to it is picked up by the
// next refresh or day check.
QTimeZone StatsView::zone() const
{
    return pinnedZone_.value_or(QTimeZone::systemTimeZone());
}

void StatsView::checkDay()
{
    // The start of the day is compared rather than the time, so a new zone that moves this start
    // also leads to a refresh. refresh aims the timer itself; otherwise it has to be aimed again
    // here, as it fires once.
    if (statsCalendar::startOfDay(data_.clock().now(), zone()) != shownDay_)
        refresh();
    else
        aimDayCheck();
}

void StatsView::aimDayCheck()
{
    const Instant now = data_.clock().now();
    // The fallback of 86400 seconds serves when no start of the next day can be given.
    const Instant next = statsCalendar::startOfDay(now, 1, zone()).value_or(now + 86400);
    // A little past midnight, so the check finds the new day.
    const double ms = std::ceil((next - now) * 1000) + 50;
    // Ten seconds before midnight the wait is 10 * 1000 + 50 = 10050 ms. The upper bound makes the
    // timer wake earlier on a long wait, so a clock set forward is noticed too, and clamping comes
    // before the cast to keep the value in range. Starting a running timer replaces its wait, so
    // one check is pending at a time.
    dayCheck_.start(int(std::clamp(ms, 0.0, double(kDayCheckMs))));
}

void StatsView::refresh()
{
    const QList<SessionRecord> &history = data_.history();
    const QTimeZone zone = this->zone();
    const Instant now = data_.clock().now();
    shownDay_ = statsCalendar::startOfDay(now, zone);
    aimDayCheck();
    // Counted up for short histories as well, so a sum still running on the pool is outdated by a
    // direct one. If look 5 is running and a new period starts look 6, the result of 5 is dropped
    // when it arrives.
    const quint64 generation = ++lookGeneration_;
    if (history.size() < kSummedAsideFrom) {
        // The slots come from the whole history and not from the chosen period, so switching the
        // period does not change a project's colour.
        const ProjectSlots projectSlots(history);
        showLook(StatsSummary(history, period_, now, zone, projectSlots), projectSlots, zone, now);
        return;
    }
    // A long history is summed on another thread; the page keeps its figures until then.
    struct Look {
        StatsSummary summary;
        ProjectSlots projectSlots;
    };
    // A QPromise can be moved but not copied; the shared pointer lets the task be copied and keeps
    // the promise alive until the task ends.
    auto promise = std::make_shared<QPromise<Look>>();
    auto *watcher = new QFutureWatcher<Look>(this);
    ++looksUnderWay_;
    // Connected before the future is set, so the finished signal cannot be missed. The watcher
    // lives in this thread, so the handler may touch the widgets.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation, zone, now] {
        watcher->deleteLater();
        // Lowered before the check below, so a dropped look is counted off as well.
        --looksUnderWay_;
        if (generation != lookGeneration_ || watcher->future().resultCount() == 0)
            return;
        Look look = watcher->result();
        showLook(std::move(look.summary), look.projectSlots, zone, now);
    });
    watcher->setFuture(promise->future());
    promise->start();
    // The task captures values and no pointer to the page, so it can run on unharmed after the
    // page is gone or the history has changed. period_ is copied by name for that reason, as
    // naming the member itself would capture this.
    QThreadPool::globalInstance()->start([promise, history, period = period_, now, zone] {
        Look look;
        look.projectSlots = ProjectSlots(history);
        look.summary = StatsSummary(history, period, now, zone, look.projectSlots);
        promise->addResult(std::move(look));
        promise->finish();
    });
}

// Puts a finished summary on the page; runs in the page's thread for both ways of summing.
// Language and words are read here, so they are those of the moment of showing and not of the
// start of the sum.
void StatsView::showLook(StatsSummary summary, const ProjectSlots &projectSlots, const QTimeZone &zone, Instant now)
{
    summary_ = std::move(summary);
    const QList<SessionRecord> &history = data_.history();
    const AppLanguage language = Appearance::shared().language();
    const AppStrings &s = AppStrings::current();
    tiles_[0]->setValue(appLanguage::duration(language, summary_.focusedSeconds));
    tiles_[1]->setValue(appLanguage::number(language, summary_.sessions));
    tiles_[2]->setValue(appLanguage::number(language, summary_.rounds));
    tiles_[3]->setValue(appLanguage::number(language, summary_.returns));

    const bool hasRecords = !summary_.records.isEmpty();
    // An empty history and an empty period get different words, since only the second can be
    // helped by choosing another period.
    statsPaint::setText(emptyLabel_, history.isEmpty() ? s.noSessionsYet : s.noSessionsInRange);
    statsPaint::setText(emptyNextStep_, history.isEmpty() ? s.noSessionsYetNext : s.noSessionsInRangeNext);
    // isHidden equals the wanted visibility exactly when the state is wrong: hidden with no
    // records, or shown with some. When it is right already, the widget is left alone.
    if (empty_->isHidden() == !hasRecords)
        empty_->setVisible(!hasRecords);
    projectCard_->setVisible(hasRecords);
    // A summary can hold records and still no days, in which case the project bars and sessions
    // show without the daily chart.
    dailyCard_->setVisible(hasRecords && !summary_.days.isEmpty());
    recentSessions_->setVisible(hasRecords);
    // Without records the hidden charts keep their former data, which is replaced when a later
    // summary has records.
    if (hasRecords) {
        projectBars_->setTotals(summary_.byProject, projectSlots);
        if (!summary_.days.isEmpty())
            dailyChart_->setSummary(summary_, projectSlots, zone, now);
        recentSessions_->setRecords(summary_.records, zone);
    }
    refreshFlags();
    // Emitted last, so a listener finds the figures and flags of this look in place. On a short
    // history that happens before refresh returns.
    emit looked();
}
