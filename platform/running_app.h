#pragma once

#include <QMetaType>
#include <QString>
#include <QtGlobal>

namespace platform {

// How an application takes part in the desktop: regular ones have ordinary windows on the
// task bar; accessory ones only have panels, tool or skip-taskbar windows; prohibited ones
// have nothing the user can switch to.
enum class ActivationPolicy { regular, accessory, prohibited };

// One running application as the workspace sees it at the moment it was asked.
struct RunningApp {
    // The process identifier. When the process is not known (a window without a local
    // process id) it is a negative stand-in that stays unique and stable for as long as the
    // application runs, so it still works as a key; it never names a real process.
    qint32 pid = 0;
    // The desktop-file ID without ".desktop" ("org.gnome.Terminal"); empty when none is known.
    QString bundleID;
    // The name shown to the user; empty when none is known.
    QString name;
    ActivationPolicy activationPolicy = ActivationPolicy::regular;
    // True when every window of the application is iconified.
    bool isHidden = false;
    // The desktop entry file the identity came from; empty when none.
    QString path;
    // Runs this very program: this process or another copy of it.
    bool isThisProgram = false;

    bool hasBundleID() const { return !bundleID.isEmpty(); }
    bool hasName() const { return !name.isEmpty(); }
    bool isRegular() const { return activationPolicy == ActivationPolicy::regular; }

    bool operator==(const RunningApp &) const = default;
};

} // namespace platform

Q_DECLARE_METATYPE(platform::RunningApp)
