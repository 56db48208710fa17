#pragma once

#include "platform/backends.h"
#include "tests/support/stand_in_shield.h"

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

} // namespace wltest
