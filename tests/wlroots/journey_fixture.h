#pragma once

#include "core/active_session.h"
#include "core/clock.h"
#include "core/data_files.h"
#include "core/json_store.h"
#include "tests/e2e/e2e_support.h"
#include "tests/e2e/program_fixture.h"
#include "tests/wlroots/headless_compositor.h"
#include "tests/wlroots/toplevel_probe.h"

#include <QProcess>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace wltest {

// A journey of the real program on a headless wlroots compositor without sway's IPC
// (`Server`, a HeadlessCompositor that runs XWayland): the program's own windows on its
// XWayland, the applications native Wayland windows run as the compositor's user, and the
// compositor's word on them through a probe.
template <class Server>
class CompositorJourney : public e2e::ProgramFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(compositor.start()) << qPrintable(compositor.problem());
        const QString x = compositor.xDisplay();
        ASSERT_FALSE(x.isEmpty()) << "the compositor runs no XWayland";
        // The program starts in this environment: a Wayland session whose X display is the
        // compositor's.
        qputenv("DISPLAY", x.toLocal8Bit());
        qputenv("WAYLAND_DISPLAY", compositor.waylandDisplay().toLocal8Bit());
        qunsetenv("SWAYSOCK");
        qputenv("XDG_SESSION_TYPE", "wayland");
        ProgramFixture::SetUp();
        probe = std::make_unique<ToplevelProbe>(compositor);
        ASSERT_TRUE(probe->ok());
    }
    // A native Wayland window of an application, run as the compositor's user.
    QProcess *startApp(const QString &id, const QString &title)
    {
        apps.push_back(compositor.startWindow(id, title));
        return apps.back().get();
    }
    std::optional<ActiveSession> savedSession() const
    {
        return JSONStore(dataDir).load<ActiveSession>(dataFile::activeSession());
    }
    bool shieldShown() const { return find(e2e::named(QStringLiteral("shield"))).has_value(); }
    // Past the grace that follows `resumedBy` (when the session's first hide was seen), the
    // user brings the blocked window titled "Chat" forward from a task list: the shield goes
    // up with the keyboard, and the session counts one attempt.
    void reachIsShieldedAndCounted(Instant resumedBy)
    {
        e2e::eventually([&] { return SystemClock::instance().now() - resumedBy > 3.5; }, 10000);
        probe->order(QStringLiteral("activate"), QStringLiteral("Chat"));
        ASSERT_TRUE(e2e::eventually([&] { return shieldShown(); }, 15000)) << context();
        EXPECT_TRUE(e2e::eventually([&] { return savedSession() && savedSession()->attempts == 1; }, 10000))
            << context();
        EXPECT_TRUE(
            e2e::eventually([&] { return probe->activeTitle().startsWith(QLatin1String("sorvanel-shield")); }, 15000))
            << qPrintable(probe->story());
    }

    Server compositor;
    std::unique_ptr<ToplevelProbe> probe;
    std::vector<TestWindow> apps;
};

} // namespace wltest
