/*
 * Turns the process arguments into independent flags, so both can be set together.
 */
#include "app/launch_options.h"

LaunchOptions LaunchOptions::fromArguments(const QStringList &arguments)
{
    return LaunchOptions{arguments.contains(QStringLiteral("--watchdog")),
                         arguments.contains(QStringLiteral("--thought"))};
}
