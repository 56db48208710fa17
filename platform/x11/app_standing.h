#pragma once

#include "platform/running_app.h"
#include "platform/x11/window_kind.h"

#include <QList>

namespace platform {

// One window of an application, as its policy and visibility are judged from it.
struct AppWindow {
    WindowKind kind = WindowKind::normal;
    bool skipTaskbar = false;
    bool hidden = false;
};

struct AppStanding {
    ActivationPolicy policy = ActivationPolicy::prohibited;
    bool hidden = true;
};

// An application is regular when it has a regular window, and then hidden when all of those
// are; one with other windows only is an accessory, hidden when all of its windows are; one
// with shell windows only is prohibited.
AppStanding appStandingOf(const QList<AppWindow> &windows);

} // namespace platform
