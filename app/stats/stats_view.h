#pragma once

#include "core/project_slots.h"
#include "core/stats_summary.h"

#include <QTimer>
#include <QWidget>
#include <optional>

class AppData;
class ChartCard;
class DailyChart;
class Page;
class ProjectBars;
class QuietLinkStyle;
class RecentSessionsList;
class SoftButtonStyle;
class StatTile;
class SegmentedBar;
class ThemedLabel;

// The statistics tab's page: the period switch, the four totals, focus by project, day
// by day and the newest sessions of the chosen period, with clearing behind a
// confirmation and restoring the last cleared history. Every look is computed afresh from
// the whole history; nothing of it is kept between looks.
class StatsView : public QWidget {
    Q_OBJECT
public:
    explicit StatsView(AppData &data, QWidget *parent = nullptr);

    StatsPeriod period() const { return period_; }
    void setPeriod(StatsPeriod period);
    bool isConfirmingReset() const { return isConfirmingReset_; }

    // Handed unchanged to the daily chart; the main window passes none.
    void setPreviewHoverDay(std::optional<Instant> day);
    // The calendar's zone; the system's current zone (read at every look) unless pinned.
    void setTimeZone(const std::optional<QTimeZone> &zone);

    // The summary of the last look.
    const StatsSummary &summary() const { return summary_; }
    // From this many records on, a look sums the history off the main thread and shows its
    // figures when they come back; the page shows the look before until then.
    static constexpr qsizetype kSummedAsideFrom = 5'000;
    // True while a look's figures are being summed off the main thread.
    bool isLooking() const { return looksUnderWay_ > 0; }

    // A page left open looks again when the calendar day changes: the timer is aimed at the
    // next midnight, but never further than `kDayCheckMs` ahead, since timers stand still
    // while the machine sleeps and the day may have changed by the time it wakes.
    static constexpr int kDayCheckMs = 60'000;
    QTimer *dayCheckTimer() { return &dayCheck_; }

    Page *page() const { return page_; }
    SegmentedBar *periodBar() const { return periodBar_; }
    SoftButtonStyle *clearButton() const { return clearButton_; }
    QWidget *resetConfirmation() const { return confirmation_; }
    QWidget *restoreNotice() const { return restoreNotice_; }
    // The lines that say a clear or a restore failed, on the card where it was asked for.
    ThemedLabel *clearFailure() const { return clearFailure_; }
    ThemedLabel *restoreFailure() const { return restoreFailure_; }
    SoftButtonStyle *confirmButton() const { return confirmButton_; }
    QuietLinkStyle *cancelButton() const { return cancelButton_; }
    SoftButtonStyle *restoreButton() const { return restoreButton_; }
    const QList<StatTile *> &tiles() const { return tiles_; }
    // What the page shows when the period has no session: a picture, emptyLabel() and the
    // next step.
    QWidget *emptyState() const { return empty_; }
    ThemedLabel *emptyLabel() const { return emptyLabel_; }
    ThemedLabel *emptyNextStep() const { return emptyNextStep_; }
    ChartCard *projectCard() const { return projectCard_; }
    ChartCard *dailyCard() const { return dailyCard_; }
    ProjectBars *projectBars() const { return projectBars_; }
    DailyChart *dailyChart() const { return dailyChart_; }
    RecentSessionsList *recentSessions() const { return recentSessions_; }

signals:
    // A look's figures are on the page.
    void looked();

private:
    void buildHeader(QWidget *content);
    void buildConfirmation(QWidget *content);
    void buildRestoreNotice(QWidget *content);
    void setConfirmingReset(bool confirming);
    // Closes the confirmation card; the focus, when it was on the card, moves on to `next`.
    void closeConfirmation(QWidget *next);
    // One look: the summary and project slots of the chosen period, shown in place.
    void refresh();
    // Shows the figures of a look taken at `now` in `zone`.
    void showLook(StatsSummary summary, const ProjectSlots &projectSlots, const QTimeZone &zone, Instant now);
    void refreshTexts();
    void refreshFlags();
    QTimeZone zone() const;
    // Looks again when the day of the last look is over; aims the timer at the next check.
    void checkDay();
    void aimDayCheck();

    AppData &data_;
    StatsPeriod period_ = StatsPeriod::week;
    bool isConfirmingReset_ = false;
    std::optional<Instant> previewHoverDay_;
    std::optional<QTimeZone> pinnedZone_;
    StatsSummary summary_;
    // Each look is numbered; figures summed off the main thread are shown only for the newest.
    quint64 lookGeneration_ = 0;
    int looksUnderWay_ = 0;
    // The start of the calendar day of the last look.
    Instant shownDay_ = 0;
    QTimer dayCheck_;

    Page *page_;
    SegmentedBar *periodBar_;
    SoftButtonStyle *clearButton_;
    QWidget *confirmation_;
    ThemedLabel *question_;
    ThemedLabel *detail_;
    SoftButtonStyle *confirmButton_;
    QuietLinkStyle *cancelButton_;
    QWidget *restoreNotice_;
    ThemedLabel *restoreText_;
    ThemedLabel *clearFailure_;
    ThemedLabel *restoreFailure_;
    SoftButtonStyle *restoreButton_;
    QList<StatTile *> tiles_;
    QWidget *empty_;
    ThemedLabel *emptyLabel_;
    ThemedLabel *emptyNextStep_;
    ChartCard *projectCard_;
    ProjectBars *projectBars_;
    ChartCard *dailyCard_;
    DailyChart *dailyChart_;
    RecentSessionsList *recentSessions_;
};
