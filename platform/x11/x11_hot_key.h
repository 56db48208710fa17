#pragma once

#include "platform/hot_key.h"

#include <QByteArray>
#include <memory>

namespace platform {

// Control+Alt and the key at the T position, grabbed on the root window of an X display on a
// connection of its own. The key is found by its position on the keyboard, so the layout in
// use does not matter; the grab is repeated with Caps Lock and Num Lock, so those states do
// not matter either. Auto-repeat while the keys are held counts as one press.
class X11HotKey final : public HotKey {
    Q_OBJECT
public:
    // Nothing when the display cannot be opened. A grab another client holds already leaves
    // the hot key quiet (isRegistered() false, isTakenByDesktop() true) without failing.
    static std::unique_ptr<X11HotKey> create(const QByteArray &display = {});
    // Opens the display and finds the key on a helper thread, while the program starts; the
    // first hot key made for that display takes the result and grabs the key itself.
    static void lookUpAhead(const QByteArray &display = {});
    ~X11HotKey() override;

    bool isRegistered() const override;
    bool isTakenByDesktop() const override;
    quint32 lastPressTime() const override;

private:
    X11HotKey();
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace platform
