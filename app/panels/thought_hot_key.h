#pragma once

#include <QObject>
#include <functional>
#include <memory>

namespace platform {
class HotKey;
}

// Control+Alt+T from anywhere runs the action on the main thread.
class ThoughtHotKey : public QObject {
    Q_OBJECT
public:
    ThoughtHotKey(std::unique_ptr<platform::HotKey> key, std::function<void()> action, QObject *parent = nullptr);
    ~ThoughtHotKey() override;

    bool isRegistered() const;

private:
    std::unique_ptr<platform::HotKey> key_;
};
