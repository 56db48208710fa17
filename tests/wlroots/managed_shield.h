#pragma once

#include "platform/backends.h"
#include "tests/support/stand_in_shield.h"
#include "tests/wlroots/headless_compositor.h"

#include <QTest>
#include <memory>

namespace wltest {

// A window of this process on XWayland made as the program makes its shields on wlroots
// compositors: one the compositor manages, of the program's class and a shield's title,
// asking to be full screen.
inline std::unique_ptr<testsupport::StandInShield> managedShield(const QString &display)
{
    testsupport::StandInShield::Made made;
    made.display = display;
    made.wmClass = "sorvanel";
    made.title = platform::shieldTitle;
    made.asksFullScreen = true;
    return std::make_unique<testsupport::StandInShield>(made);
}

// Types on the compositor's seat, as the user does, until the shield hears a key; whether it
// did, in time.
inline bool keysReachShield(const HeadlessCompositor &compositor, testsupport::StandInShield &shield)
{
    shield.drain();
    const int before = shield.keys;
    return QTest::qWaitFor(
        [&] {
            if (!compositor.type(QStringLiteral("a")))
                return false;
            QTest::qWait(50);
            shield.drain();
            return shield.keys > before;
        },
        10000);
}

} // namespace wltest
