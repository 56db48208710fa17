/*
 * Sorts window kinds into two groups that never overlap, task-list windows and shell windows;
 * `other` falls in neither.
 */
#include "platform/x11/window_kind.h"

namespace platform {

bool isRegularWindow(WindowKind kind, bool skipTaskbar)
{
    return (kind == WindowKind::normal || kind == WindowKind::dialog) && !skipTaskbar;
}

bool isShellWindow(WindowKind kind)
{
    return kind == WindowKind::desktop || kind == WindowKind::dock || kind == WindowKind::notification;
}

} // namespace platform
