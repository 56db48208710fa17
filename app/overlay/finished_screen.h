#pragma once

#include "app/overlay/overlay_screen.h"

#include <QList>
#include <QWidget>

class PrimaryPillStyle;
class QHBoxLayout;
class RotatingQuote;
class SummaryTile;

namespace platform {
class MotionSetting;
}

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
    FinishedScreen(SessionController &controller, AppData &data, const platform::MotionSetting &motion,
                   QWidget *parent);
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
