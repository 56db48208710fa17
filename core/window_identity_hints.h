#pragma once

#include <QString>

// What a running window tells about the application behind it.
struct WindowIdentityHints {
    QString gtkApplicationID; // _GTK_APPLICATION_ID
    QString kdeDesktopFile;   // _KDE_NET_WM_DESKTOP_FILE
    QString wmClassInstance;  // WM_CLASS, first string
    QString wmClassClass;     // WM_CLASS, second string
    // The canonical path of the process's executable (/proc/PID/exe); empty when the process
    // is not local or cannot be read.
    QString executablePath;

    bool operator==(const WindowIdentityHints &) const = default;
};
