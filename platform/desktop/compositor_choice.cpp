/*
 * Turns the probed facts into one backend family by testing them in a fixed order, so a session
 * offering both a desktop's bus name and the wlroots global goes to the desktop.
 */
#include "platform/desktop/compositor_choice.h"

namespace platform {

Compositor chooseCompositor(const CompositorFacts &facts)
{
    if (!facts.waylandSession)
        return facts.xDisplay ? Compositor::x11 : Compositor::none;
    if (facts.sessionBusNames.contains(QLatin1String(kGnomeShellBusName)))
        return Compositor::gnomeShell;
    if (facts.sessionBusNames.contains(QLatin1String(kKWinBusName)))
        return Compositor::kwin;
    if (facts.waylandGlobals.contains(QLatin1String(kForeignToplevelGlobal)))
        return Compositor::wlroots;
    return facts.xDisplay ? Compositor::x11 : Compositor::none;
}

} // namespace platform
