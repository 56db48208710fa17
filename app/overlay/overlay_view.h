#pragma once

#include <QWidget>

class AppData;
class SessionController;
class ThemedLabel;
class StyledButton;
class QTimer;

// What a shield shows: the state's heading, the time that matters for it, and the one
// action that leads back (return to work, stay in the session, close the summary).
class OverlayView : public QWidget {
    Q_OBJECT
public:
    OverlayView(SessionController &controller, AppData &data, bool primary, QWidget *parent = nullptr);

    // Re-reads the engine's state; called on every change and once a second.
    void refresh();

private:
    SessionController &controller_;
    AppData &data_;
    bool primary_;
    ThemedLabel *heading_;
    ThemedLabel *detail_;
    ThemedLabel *quote_;
    StyledButton *action_;
    QTimer *timer_;
    int lastKind_ = -1;
};
