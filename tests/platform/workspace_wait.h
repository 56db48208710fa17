#pragma once

// Waiting on a workspace that reads a real X server: each look first takes in what the
// server has sent, so the condition sees the workspace as the events left it.

#include "platform/x11/x11_workspace.h"

#include <QTest>

// Waits, bounded, until the condition holds.
template <typename F>
bool eventuallySynced(platform::X11Workspace &workspace, F condition, int ms)
{
    return QTest::qWaitFor(
        [&] {
            workspace.sync();
            return condition();
        },
        ms);
}
