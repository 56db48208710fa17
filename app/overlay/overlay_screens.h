#pragma once

// The screens the primary shield shows, one per overlay state, and the quote screen of
// the other shields. Only OverlayView builds them; tests reach them through it.

#include "core/instant.h"
#include "core/overlay_state.h"
#include "core/quote_category.h"

#include <QList>
#include <QWidget>

class AppData;
class AppTextField;
class BreathingCircle;
class ClearTextButtonStyle;
class FieldBox;
class IntentCard;
class OverlayLabel;
class PatientReturnButton;
class PrimaryPillStyle;
class QHBoxLayout;
class QKeyEvent;
class QTimer;
class QVBoxLayout;
class QuietLinkStyle;
class RotatingQuote;
class SessionController;
class SummaryTile;
class ThoughtField;

// What every screen shares: the engine, the store and a centred column whose spacing
// follows the overlay factor.
class OverlayScreen : public QWidget {
    Q_OBJECT
public:
    OverlayScreen(SessionController &controller, AppData &data, double spacing, QWidget *parent);

    // The state's screen is shown afresh: typed text and other passing state start over.
    virtual void enter(const OverlayState &state);
    // The same state with another payload: passing state stays. The view refreshes after.
    virtual void setState(const OverlayState &state);
    // Reads the engine, the store and the texts again.
    virtual void refresh() {}
    // Keys that reached the shield without being taken by a field.
    virtual bool handleKey(QKeyEvent *event);
    // The way on from this screen, which stays within reach when the screen must scroll.
    virtual QWidget *mainAction() const { return nullptr; }
    // The screen's rotating quote, which gives up its spare room first on a short screen.
    RotatingQuote *columnQuote() const;
    // The column's gap at the overlay factor; on a screen too short for the column the
    // gaps give way after the quote (OverlayView), never below half of it.
    int columnSpacing() const;
    void setColumnSpacing(int spacing);

protected:
    bool event(QEvent *event) override;
    virtual void applyScale();
    double scale() const;

    SessionController &controller_;
    AppData &data_;
    QVBoxLayout *column_;
    double spacing_;
};

// After a blocked attempt: breathe, read why, remember the goal, park the thought, wait
// for the way back to open; or ask to end the session.
class WarningScreen : public OverlayScreen {
    Q_OBJECT
public:
    WarningScreen(SessionController &controller, AppData &data, QWidget *parent);

    void enter(const OverlayState &state) override;
    void setState(const OverlayState &state) override;
    void refresh() override;

    // The sentence naming what was blocked, with its direction marks.
    static QString sentence(const QString &target);

    BreathingCircle *circle() const { return circle_; }
    RotatingQuote *quote() const { return quote_; }
    OverlayLabel *sentenceLine() const { return sentence_; }
    IntentCard *card() const { return card_; }
    ThoughtField *thoughtField() const { return thought_; }
    PatientReturnButton *returnButton() const { return return_; }
    QuietLinkStyle *endLink() const { return endLink_; }
    QWidget *mainAction() const override;

private:
    WarningInfo info_;
    BreathingCircle *circle_;
    RotatingQuote *quote_;
    OverlayLabel *sentence_;
    IntentCard *card_;
    ThoughtField *thought_;
    PatientReturnButton *return_;
    QuietLinkStyle *endLink_;
};

// The one road out of a session before its end: a written reason, a wait, and the offer
// to stay.
class EmergencyExitScreen : public OverlayScreen {
    Q_OBJECT
public:
    // `gateStepMs`: how often the end button looks at the clock.
    EmergencyExitScreen(SessionController &controller, AppData &data, QWidget *parent, int gateStepMs = 1000);

    void enter(const OverlayState &state) override;
    void setState(const OverlayState &state) override;
    void refresh() override;
    // Opens or closes the end button for the current reason and time.
    void refreshGate();

    // What the closed end button says: the wait left, or that the reason is too short.
    QString exitHint(Instant now) const;
    bool isGateOpen() const { return gateOpen_; }

    OverlayLabel *title() const { return title_; }
    RotatingQuote *quote() const { return quote_; }
    OverlayLabel *reasonLabel() const { return reasonLabel_; }
    AppTextField *reasonField() const { return field_; }
    FieldBox *reasonBox() const { return box_; }
    PrimaryPillStyle *stayButton() const { return stay_; }
    ClearTextButtonStyle *endButton() const { return end_; }
    QTimer *gateTimer() const { return gateTimer_; }
    QWidget *mainAction() const override;

protected:
    void applyScale() override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    Instant waitUntil_ = 0;
    bool gateOpen_ = false;
    OverlayLabel *title_;
    RotatingQuote *quote_;
    QVBoxLayout *reasonBlock_;
    OverlayLabel *reasonLabel_;
    FieldBox *box_;
    AppTextField *field_;
    QVBoxLayout *buttons_;
    PrimaryPillStyle *stay_;
    ClearTextButtonStyle *end_;
    QTimer *gateTimer_;
};

// A rounded raised surface with padding: the kept-thoughts card.
class RaisedPanel : public QWidget {
    Q_OBJECT
public:
    RaisedPanel(double radius, double padding, double spacing, QWidget *parent);
    QVBoxLayout *column() const { return column_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    void applyScale();
    double radius_;
    double padding_;
    double spacing_;
    QVBoxLayout *column_;
};

// A locked break: its name, a rest quote, the rest left, a few parked thoughts and a quiet
// way back to work.
class LockedBreakScreen : public OverlayScreen {
    Q_OBJECT
public:
    static constexpr int kShownThoughts = 4;

    LockedBreakScreen(SessionController &controller, AppData &data, QWidget *parent);
    void refresh() override;

    OverlayLabel *title() const { return title_; }
    RotatingQuote *quote() const { return quote_; }
    OverlayLabel *restLeft() const { return restLeft_; }
    RaisedPanel *card() const { return card_; }
    OverlayLabel *cardHeading() const { return heading_; }
    const QList<OverlayLabel *> &rows() const { return rows_; }
    QuietLinkStyle *backLink() const { return link_; }
    QWidget *mainAction() const override;

private:
    OverlayLabel *title_;
    RotatingQuote *quote_;
    OverlayLabel *restLeft_;
    RaisedPanel *card_;
    OverlayLabel *heading_;
    QList<OverlayLabel *> rows_;
    QuietLinkStyle *link_;
};

// A work round begins after a free break: a quote, the goal with the round's time and
// one button (also Return) to start.
class BackToWorkScreen : public OverlayScreen {
    Q_OBJECT
public:
    BackToWorkScreen(SessionController &controller, AppData &data, QWidget *parent);
    void refresh() override;
    bool handleKey(QKeyEvent *event) override;

    RotatingQuote *quote() const { return quote_; }
    IntentCard *card() const { return card_; }
    PrimaryPillStyle *startButton() const { return start_; }
    QWidget *mainAction() const override;

private:
    RotatingQuote *quote_;
    IntentCard *card_;
    PrimaryPillStyle *start_;
};

// A leaf drawn in the theme's accent: the mark of a finished session.
class LeafMark : public QWidget {
    Q_OBJECT
public:
    explicit LeafMark(QWidget *parent);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;
};

// The summary of a completed session: figures on tiles and Done (also Return).
class FinishedScreen : public OverlayScreen {
    Q_OBJECT
public:
    FinishedScreen(SessionController &controller, AppData &data, QWidget *parent);
    void setState(const OverlayState &state) override;
    void refresh() override;
    bool handleKey(QKeyEvent *event) override;

    LeafMark *leaf() const { return leaf_; }
    RotatingQuote *quote() const { return quote_; }
    // The tiles shown, in order from the leading edge.
    QList<SummaryTile *> shownTiles() const;
    PrimaryPillStyle *doneButton() const { return done_; }
    QWidget *mainAction() const override;

protected:
    void applyScale() override;

private:
    SessionRecord record_;
    LeafMark *leaf_;
    RotatingQuote *quote_;
    QHBoxLayout *tileRow_;
    QList<SummaryTile *> tiles_;
    PrimaryPillStyle *done_;
};

// Every shield but the primary one: a quote of the state's set over the session's goal.
class SecondaryScreen : public OverlayScreen {
    Q_OBJECT
public:
    SecondaryScreen(SessionController &controller, AppData &data, QWidget *parent);
    void refresh() override;

    static QuoteCategory categoryFor(OverlayState::Kind kind);

    RotatingQuote *quote() const { return quote_; }
    OverlayLabel *goal() const { return goal_; }

private:
    RotatingQuote *quote_;
    OverlayLabel *goal_;
};
