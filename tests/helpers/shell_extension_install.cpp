// Installs the program's Shell extension into a data folder the way the program does, for a
// shell of the given version, before the test's shell starts.
// Usage: shell_extension_install DATA_HOME SHELL_VERSION
#include "platform/wayland/shell_extension.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3)
        return 2;
    const std::optional<int> major = platform::shellExtension::shellMajor(args.at(2));
    if (!major)
        return 2;
    const std::optional<bool> done = platform::shellExtension::install(platform::shellExtension::folderIn(args.at(1)),
                                                                       platform::shellExtension::filesFor(*major));
    if (!done) {
        std::fprintf(stderr, "shell_extension_install: could not write the files\n");
        return 1;
    }
    return 0;
}
