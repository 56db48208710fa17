#pragma once

#include <QString>

namespace platform {

// Where the program's companions live: beside the binary in a build tree, or in the standard
// folders of an installed prefix (libexec for the guard, share for the fonts, the library
// folder for the phone link's module). Each is known before the toolkit starts, too.
struct InstallLayout {
    static QString guardProgram();
    static QString fontsDirectory();
    static QString phoneNetModule();
    static QString browserHostProgram();
    // The built browser extension: the Chromium and Firefox folders and their packages.
    static QString browserExtensionDirectory();

    // The first of the two candidates that exists, else the first.
    static QString firstExisting(const QString &beside, const QString &installed);
};

} // namespace platform
