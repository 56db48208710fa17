/*
 * Ties a platform hot key to a callback and keeps whether the desktop holds the key, sampled once
 * at construction, in a file-wide flag that the static query reads without an instance.
 */
#include "app/thought_hot_key.h"

#include "platform/hot_key.h"

namespace {

bool heldByDesktop = false;

} // namespace

ThoughtHotKey::ThoughtHotKey(std::unique_ptr<platform::HotKey> key, std::function<void()> action, QObject *parent)
    : QObject(parent), key_(std::move(key))
{
    heldByDesktop = key_ && key_->isTakenByDesktop();
    // A null key is accepted: nothing is connected, and the queries answer false or 0.
    if (key_)
        connect(key_.get(), &platform::HotKey::pressed, this, [action = std::move(action)] {
            if (action)
                action();
        });
}

ThoughtHotKey::~ThoughtHotKey()
{
    heldByDesktop = false;
}

bool ThoughtHotKey::desktopHoldsKey()
{
    return heldByDesktop;
}

bool ThoughtHotKey::isRegistered() const
{
    return key_ && key_->isRegistered();
}

quint32 ThoughtHotKey::lastPressTime() const
{
    return key_ ? key_->lastPressTime() : 0;
}
