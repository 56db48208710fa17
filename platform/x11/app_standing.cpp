/*
 * Judges an application's policy and visibility in one pass over its windows.
 */
#include "platform/x11/app_standing.h"

namespace platform {

AppStanding appStandingOf(const QList<AppWindow> &windows)
{
    bool regular = false;
    // These start true, so an empty list comes out prohibited and hidden.
    bool allRegularHidden = true;
    bool allHidden = true;
    bool onlyShellWindows = true;
    for (const AppWindow &w : windows) {
        const bool isRegular = isRegularWindow(w.kind, w.skipTaskbar);
        regular = regular || isRegular;
        if (isRegular && !w.hidden)
            allRegularHidden = false;
        if (!w.hidden)
            allHidden = false;
        if (!isShellWindow(w.kind))
            onlyShellWindows = false;
    }
    AppStanding standing;
    standing.policy = regular            ? ActivationPolicy::regular
                      : onlyShellWindows ? ActivationPolicy::prohibited
                                         : ActivationPolicy::accessory;
    // With a hidden regular window and a visible accessory one, allHidden is false, yet the
    // application counts as hidden.
    standing.hidden = regular ? allRegularHidden : allHidden;
    return standing;
}

} // namespace platform
