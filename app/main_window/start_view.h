#pragma once

#include "app/ui/binding.h"
#include "core/profile.h"
#include "core/timing_form.h"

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
class QStackedLayout;
class QVBoxLayout;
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
    ThemedLabel *note() const { return note_; }
    PlanPreview *preview() const { return preview_; }
    QWidget *formColumn() const { return form_; }
    // How many times the slider set was built (it is built again only for a new mode).
    int sliderBuilds() const { return sliderBuilds_; }

    static constexpr int kMaxWidth = 900;
    // The padding under the content; the page lets all but kLeastBottomPadding of it go
    // before it scrolls, so that a few points too many show no scroll bar.
    static constexpr int kBottomPadding = 34;
    static constexpr int kLeastBottomPadding = 12;

private:
    void build();
    void refresh();
    void refreshTexts();
    void rebuildSliders(SessionMode mode);
    // Puts the keyboard order in reading order: goal, chips, sliders, Start, Reset, mode.
    void orderFocus();
    bool isDragging() const;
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

    QStackedLayout *stack_ = nullptr;
    ThemedLabel *emptyText_ = nullptr;
    QScrollArea *scroll_ = nullptr;
    QWidget *form_ = nullptr;
    ThemedLabel *title_ = nullptr;
    AppTextField *goal_ = nullptr;
    ChipBar *chips_ = nullptr;
    ThemedLabel *allowed_ = nullptr;
    QVBoxLayout *sliderBox_ = nullptr;
    QList<TimeSlider *> sliders_;
    PrimaryPillStyle *startButton_ = nullptr;
    ResetTimingsButton *reset_ = nullptr;
    ThemedLabel *note_ = nullptr;
    PlanPreview *preview_ = nullptr;
};
