#pragma once

namespace platform {

// What a window is for, as its window type says.
enum class WindowKind { normal, dialog, other, desktop, dock, notification };

// A window a task list shows: a normal window or a dialog that does not skip the taskbar.
bool isRegularWindow(WindowKind kind, bool skipTaskbar);
// A window of the desktop's own shell (its background, a panel, a notification), which no
// application is brought forward by.
bool isShellWindow(WindowKind kind);

} // namespace platform
