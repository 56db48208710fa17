#pragma once

#include "platform/desktop/compositor_choice.h"
#include "platform/wayland/wayland_globals_probe.h"
#include "platform/wayland/wlr_toplevel_workspace.h"

#include <QTest>
#include <memory>
#include <optional>

namespace wltest {

// The wlroots workspace on a test's compositor, waited for (bounded) until its window list is
// bound; null when it cannot connect. The applications folder is one that does not exist.
inline std::unique_ptr<platform::WlrToplevelWorkspace> boundWorkspace(platform::WlrToplevelWorkspace::Options options)
{
    options.applicationDirs = {QStringLiteral("/nonexistent")};
    auto workspace = platform::WlrToplevelWorkspace::create(options);
    if (workspace)
        (void)QTest::qWaitFor([&] { return workspace->isBound(); }, 10000);
    return workspace;
}

// The first running application with that id.
inline std::optional<platform::RunningApp> appOf(const platform::Workspace &w, const QString &id)
{
    const QList<platform::RunningApp> apps = w.runningApplications(id);
    return apps.isEmpty() ? std::nullopt : std::optional(apps.first());
}

// Whether the program, finding the globals the compositor on that Wayland socket offers,
// chooses the wlroots workspace; nothing when the compositor did not answer.
inline std::optional<bool> registryChoosesWlroots(const QString &display)
{
    const std::optional<QStringList> globals = platform::probeWaylandGlobals(display.toLocal8Bit(), 5000);
    if (!globals)
        return std::nullopt;
    platform::CompositorFacts facts;
    facts.waylandSession = true;
    facts.waylandGlobals = *globals;
    return platform::chooseCompositor(facts) == platform::Compositor::wlroots;
}

} // namespace wltest
