#pragma once

#include <QObject>

namespace platform {

// The one system-wide key combination of the program: Control+Alt and the key at the T
// position, whichever application is in front. `pressed` is delivered on the main thread,
// once per press. A combination that cannot be registered stays quiet; when another client
// of the desktop holds it, the hot key says so, so the texts that name the key can follow.
class HotKey : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~HotKey() override = default;

    // Whether the combination is registered with the system (for diagnostics only).
    virtual bool isRegistered() const = 0;
    // Whether the desktop (another client) already holds the combination, so pressing it
    // reaches the desktop instead of this program.
    virtual bool isTakenByDesktop() const { return false; }
    // The window system's time stamp of the last press, for activating a window on its
    // behalf; 0 where there is none.
    virtual quint32 lastPressTime() const { return 0; }

signals:
    void pressed();
};

} // namespace platform
