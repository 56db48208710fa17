#pragma once

#include "app/main_window/room_keeping_label.h"
#include "app/ui/binding.h"
#include "core/profile.h"
#include "core/timing_slider_spec.h"

#include <QList>
#include <QUuid>
#include <QWidget>
#include <memory>
#include <optional>

class AppData;
class AppTextField;
class ChipBar;
class PlanPreview;
class PrimaryPillStyle;
class QScrollArea;
class QHBoxLayout;
class QStackedLayout;
class QVBoxLayout;
class QSpacerItem;
class ResetTimingsButton;
class SessionController;
class ThemedLabel;
class TimeSlider;

// The start tab while no session runs: the start form (question, goal, profile chips,
// what the profile allows, its timing sliders, Start, reset of timings and a note) beside
// the plan preview of the same profile, or a single line when there is no profile yet.
//
// The page keeps only the chosen profile's id and the typed goal. Every control reaches
// its profile by id at each read and write, so a change of the list under a control
// never sends a write to another profile; a write for a profile that is gone is dropped.
class StartView : public QWidget {
    Q_OBJECT
public:
    StartView(SessionController &controller, AppData &data, QWidget *parent = nullptr);

    // "2 apps and 5 sites", "No apps", ... in the current language.
    static QString allowedSummary(const Profile &profile);

    // Position of the shown profile: the first with the chosen id, else the first one.
    std::optional<qsizetype> index() const;
    std::optional<QUuid> selectedID() const { return selectedID_; }
    QString intent() const;

    // The Start button's action: hands the shown profile and the goal as typed to the
    // engine, then empties the goal if this page is still the one shown.
    void start();
    // A chip's action.
    void choose(const QUuid &id);
    // Takes back a choice and a goal the page had before it was left.
    void restore(const std::optional<QUuid> &selectedID, const QString &intent);
    // Whether a session began from this page, which is then on its way out.
    bool isRetired() const { return retired_; }

    // Parts, for the window's tests.
    ThemedLabel *emptyText() const { return emptyText_; }
    QScrollArea *scrollArea() const { return scroll_; }
    ThemedLabel *titleLabel() const { return title_; }
    AppTextField *goalField() const { return goal_; }
    ChipBar *chipBar() const { return chips_; }
    ThemedLabel *allowedLine() const { return allowed_; }
    QList<TimeSlider *> sliders() const { return sliders_; }
    PrimaryPillStyle *startButton() const { return startButton_; }
    ResetTimingsButton *resetButton() const { return reset_; }
    // Under Start: open apps are only hidden, or, while the desktop keeps sessions from hiding
    // them (the GNOME Shell extension waits for the next login, is off, failed or is an older
    // one) or the program's windows are native Wayland ones, what is missing.
    ThemedLabel *note() const { return note_; }
    PlanPreview *preview() const { return preview_; }
    QWidget *formColumn() const { return form_; }
    // How many times the slider set was built (it is built again only for a new mode).
    int sliderBuilds() const { return sliderBuilds_; }

    // Whether the page stands in its tighter rhythm. From the least height of the main window
    // up the page keeps its full rhythm and scrolls where its content is taller; only on a
    // screen whose work area is lower than that window, where the page is lower too, the
    // margins and the gaps close up where the content would not fit, so the Start button
    // and what lies under it stay in sight.
    bool isTight() const { return tight_; }
    // Where even the tighter rhythm does not fit, the Start button, the reset and the note
    // stand below the scrolling part, under the form column, always in sight.
    bool isDocked() const { return docked_; }

    // The page has a block of its own, not every other page's column: at most this wide with
    // its side padding and centred on a wider page, filling a narrower one.
    static constexpr int kSidePadding = 24;
    static constexpr int kMaxWidth = 900;
    // The page's rhythm: the margin above the row, the gaps between the form's items, in its
    // heading, between the sliders and between the preview's items, and the margin under the
    // row.
    struct Rhythm {
        int top, form, header, sliders, preview, bottom;
    };
    static constexpr Rhythm kFullRhythm{34, 22, 10, 14, 22, 34};
    static constexpr Rhythm kTightRhythm{14, 10, 4, 4, 10, 12};
    // The page's height in the main window at its least: from here up the full rhythm holds.
    static int leastFullHeight();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void refresh();
    void refreshTexts();
    void refreshReach();
    void rebuildSliders(SessionMode mode);
    // Puts the keyboard order in reading order: goal, chips, sliders, Start, Reset, mode.
    void orderFocus();
    bool isDragging() const;
    // Takes the tighter rhythm where the content in the full one is taller than the page.
    void fitRhythm();
    void applyRhythm(const Rhythm &rhythm);
    // The room of the sliders a mode lacks, so Start stands where it stood in the other mode.
    void keepSliderRoom();
    // Whether a press on Start was aimed at it: the pointer moved over the button as it
    // stands now, and was not carried onto it by a change of the page's layout.
    bool startWasAimedAt() const;
    QRect startInWindow() const;
    void dock(bool docked);
    void alignDock();
    std::optional<Profile> shownProfile() const;
    Binding<Profile> bindingFor(const QUuid &id);
    Binding<qint64> fieldBinding(const Binding<Profile> &profile, TimingField field);

    SessionController &controller_;
    AppData &data_;
    std::optional<QUuid> selectedID_;
    std::optional<QUuid> boundID_;
    std::optional<SessionMode> sliderMode_;
    bool retired_ = false;
    int sliderBuilds_ = 0;
    bool tight_ = false;
    bool docked_ = false;
    bool fitting_ = false;
    // Where Start stood in its window when the pointer last moved over it.
    std::optional<QRect> aimedStart_;

    QStackedLayout *stack_ = nullptr;
    QWidget *formPage_ = nullptr;
    QWidget *dock_ = nullptr;
    QVBoxLayout *dockBox_ = nullptr;
    QVBoxLayout *dockNoteBox_ = nullptr;
    QHBoxLayout *resetRow_ = nullptr;
    QVBoxLayout *pageBox_ = nullptr;
    QVBoxLayout *formBox_ = nullptr;
    QVBoxLayout *headerBox_ = nullptr;
    QSpacerItem *bottomRoom_ = nullptr;
    QSpacerItem *sliderRoom_ = nullptr;
    ThemedLabel *emptyText_ = nullptr;
    QScrollArea *scroll_ = nullptr;
    QWidget *form_ = nullptr;
    RoomKeepingLabel *title_ = nullptr;
    AppTextField *goal_ = nullptr;
    ChipBar *chips_ = nullptr;
    RoomKeepingLabel *allowed_ = nullptr;
    QVBoxLayout *sliderBox_ = nullptr;
    QList<TimeSlider *> sliders_;
    PrimaryPillStyle *startButton_ = nullptr;
    ResetTimingsButton *reset_ = nullptr;
    RoomKeepingLabel *note_ = nullptr;
    PlanPreview *preview_ = nullptr;
};
