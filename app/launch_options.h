#pragma once

#include <QStringList>

// How the process was started.
struct LaunchOptions {
    bool launchedByWatchdog = false;
    // Started to open the quick-thought panel of the running copy.
    bool thought = false;

    // "--watchdog" and "--thought" anywhere in the arguments, as a whole and case-sensitive.
    static LaunchOptions fromArguments(const QStringList &arguments);
};
