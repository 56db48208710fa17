#pragma once

#include <QObject>

// The stacking of the floating panels, as one object for the whole program: whatever must
// stay above the panels (the shields) listens and raises itself again after they were
// raised.
class PanelStack : public QObject {
    Q_OBJECT
public:
    static PanelStack &shared();

signals:
    // Every shown panel has just been raised.
    void raised();

private:
    PanelStack() = default;
};
