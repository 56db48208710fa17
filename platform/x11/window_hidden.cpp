#include "platform/x11/window_hidden.h"

namespace platform {

bool isOnOtherDesktop(const WindowHiddenFacts &facts)
{
    return facts.desktop && facts.currentDesktop && *facts.desktop != kAllDesktops
           && *facts.desktop != *facts.currentDesktop;
}

bool isMinimised(const WindowHiddenFacts &facts)
{
    // The newer hint says so on every desktop.
    if (facts.netHidden)
        return true;
    // A window manager that keeps only the older state iconifies the windows of the desktops
    // not shown as well: there the state alone does not tell a minimised window apart.
    return facts.wmState == WindowHiddenFacts::WmState::iconic && !isOnOtherDesktop(facts);
}

} // namespace platform
