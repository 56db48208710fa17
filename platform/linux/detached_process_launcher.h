#pragma once

#include "platform/process_launcher.h"

namespace platform {

// Starts a program on its own with standard output and error sent to the null device.
class DetachedProcessLauncher final : public ProcessLauncher {
public:
    void startDetached(const QString &program, const QStringList &arguments) override;
};

// Where the tool that turns a Focus mode on and off would live. Linux has none, so running
// a Focus shortcut does nothing here.
inline constexpr const char *focusShortcutTool = "/usr/bin/shortcuts";

} // namespace platform
