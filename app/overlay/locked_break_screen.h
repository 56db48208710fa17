#pragma once

#include "app/overlay/overlay_screen.h"

#include <QList>
#include <QWidget>

class OverlayLabel;
class QuietLinkStyle;
class RotatingQuote;

namespace platform {
class MotionSetting;
}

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

    LockedBreakScreen(SessionController &controller, AppData &data, const platform::MotionSetting &motion,
                      QWidget *parent);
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
