#pragma once

#include <QObject>
#include <functional>
#include <memory>

namespace platform {
class HotKey;
}

// Control+Alt+T from anywhere runs the action on the main thread, once per press.
class ThoughtHotKey : public QObject {
    Q_OBJECT
public:
    ThoughtHotKey(std::unique_ptr<platform::HotKey> key, std::function<void()> action, QObject *parent = nullptr);
    ~ThoughtHotKey() override;

    bool isRegistered() const;
    // Whether the desktop holds Ctrl+Alt+T, so pressing it never reaches this program. The
    // texts that name the key ask this at each use (one hot key per process).
    static bool desktopHoldsKey();
    // The window system's time of the last press (0 when unknown), so the window the
    // action opens can be activated as of that press.
    quint32 lastPressTime() const;

private:
    std::unique_ptr<platform::HotKey> key_;
};
