#pragma once

// The real program started where the user's profile asks every Qt program for Qt's Wayland
// platform (QT_QPA_PLATFORM=wayland), on a compositor with XWayland and on one without: the
// steps the tests of each compositor share. `DesktopFixture` is a ProgramFixture that starts
// its compositor with `startDesktop(xwayland)`.

#include "app/ui/app_strings.h"
#include "core/active_session.h"
#include "core/app_language.h"
#include "core/app_settings.h"
#include "core/clock.h"
#include "core/data_files.h"
#include "core/json_store.h"
#include "core/segment.h"
#include "tests/e2e/e2e_support.h"
#include "tests/e2e/ui_node.h"

#include <QDir>
#include <csignal>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace e2e {

struct WaylandDesktop {
    const char *name;
    bool xwayland;
};

inline void PrintTo(const WaylandDesktop &desktop, std::ostream *out)
{
    *out << desktop.name;
}

inline std::string waylandDesktopName(const ::testing::TestParamInfo<WaylandDesktop> &info)
{
    return info.param.name;
}

inline auto waylandDesktops()
{
    return ::testing::Values(WaylandDesktop{"withXWayland", true}, WaylandDesktop{"withoutXWayland", false});
}

template <class DesktopFixture>
class QtWaylandAsked : public DesktopFixture, public ::testing::WithParamInterface<WaylandDesktop> {
protected:
    void SetUp() override
    {
        this->programEnvironment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
        this->startDesktop(xwayland());
        if (::testing::Test::HasFatalFailure())
            return;
        QDir().mkpath(this->dataDir);
        AppSettings settings;
        settings.language = AppLanguage::english;
        ASSERT_TRUE(JSONStore(this->dataDir).save(settings, dataFile::settings()));
    }

    bool xwayland() const { return this->GetParam().xwayland; }

    // Started without a session: the note under Start says what is missing where the windows
    // are native Wayland ones, and the log names the platform they use. The program's id.
    qint64 launchWithoutASession()
    {
        const AppStrings &en = AppStrings::forLanguage(AppLanguage::english);
        const qint64 pid = this->launch();
        EXPECT_TRUE(this->waitFor(text(xwayland() ? en.appsStayOpen : en.nativeWaylandLine), 30000).has_value())
            << this->context();
        EXPECT_TRUE(this->log().contains(
            xwayland()
                ? QStringLiteral("the program's windows use Qt's xcb platform, overriding QT_QPA_PLATFORM=wayland")
                : QStringLiteral("the program's windows use Qt's wayland platform\n")))
            << this->context();
        return pid;
    }

    // Asked to end, the program ends and lets go of its lock.
    void stop(qint64 pid)
    {
        ASSERT_EQ(::kill(pid_t(pid), SIGTERM), 0);
        ASSERT_TRUE(eventually([&] { return !processAlive(pid) && !lockIsHeld(this->lockPath); }, 15000))
            << this->context();
    }

    // A session saved ahead that allows only `allowed`, taken up at the program's start: the
    // program's id.
    qint64 launchWithASessionAllowing(const QString &allowed)
    {
        const ActiveSession session(QStringLiteral("Writing"), SessionMode::pomodoro, QStringLiteral("chapter two"),
                                    SystemClock::instance().now(), {{SegmentKind::work, 60}}, {allowed}, {});
        EXPECT_TRUE(JSONStore(this->dataDir).save(session, dataFile::activeSession()));
        const qint64 pid = this->launch();
        EXPECT_TRUE(eventually([&] { return this->log().contains(QStringLiteral("session resumed")); }, 30000))
            << this->context();
        return pid;
    }

    // Thirty seconds on, the same program still answers, its session still running, and its
    // guard never had to start it again.
    void staysUp(qint64 pid)
    {
        EXPECT_TRUE(this->keepsAnswering(pid, 30000)) << this->context();
        EXPECT_TRUE(JSONStore(this->dataDir).load<ActiveSession>(dataFile::activeSession()).has_value());
        EXPECT_EQ(this->log().count(QStringLiteral("session resumed")), 1) << this->context();
    }
};

} // namespace e2e
