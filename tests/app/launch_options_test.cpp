/*
 * Runs a table of argument lists through the parser and expects a watchdog launch exactly where
 * one entry equals --watchdog in full.
 */
#include "app/launch_options.h"

#include <gtest/gtest.h>

namespace {

TEST(LaunchOptionsTest, WatchdogArgumentCountsOnlyAsAWholeWord)
{
    const QString prog = QStringLiteral("/usr/bin/sorvanel");
    const struct {
        // Position is free: the flag counts even as the first entry, where a program's name
        // usually stands.
        QStringList arguments;
        bool watchdog;
    } cases[] = {
        {{prog}, false},
        {{prog, QStringLiteral("--watchdog")}, true},
        {{prog, QStringLiteral("-v"), QStringLiteral("--watchdog"), QStringLiteral("x")}, true},
        {{QStringLiteral("--watchdog")}, true},
        {{prog, QStringLiteral("--watchdog=1")}, false},
        {{prog, QStringLiteral("--Watchdog")}, false},
        {{prog, QStringLiteral("--watch")}, false},
        {{prog, QStringLiteral("--watchdogs")}, false},
        {{prog, QStringLiteral("-watchdog")}, false},
        {{prog, QStringLiteral(" --watchdog")}, false},
        {{}, false},
    };
    // Joining with a bar keeps a leading space visible in the failure text.
    for (const auto &c : cases)
        EXPECT_EQ(LaunchOptions::fromArguments(c.arguments).launchedByWatchdog, c.watchdog)
            << c.arguments.join(u'|').toStdString();
}

} // namespace
