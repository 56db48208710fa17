// A session through the real program on a headless labwc, a wlroots compositor with no IPC of
// its own that minimises a window when asked: the program's own windows on its XWayland, the
// blocked application a native Wayland one. The blocked window is hidden at the start; a reach
// for it from a task list brings a shield that holds the keyboard and counts one attempt; the
// plan ends recorded with it, and when the user is done the window is back.
#include "app/ui/app_strings.h"
#include "core/app_language.h"
#include "core/clock.h"
#include "tests/e2e/e2e_support.h"
#include "tests/labwc/labwc_server.h"
#include "tests/wlroots/journey_fixture.h"
#include "tests/wlroots/session_ahead.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace {

using namespace e2e;
using labwctest::LabwcServer;

const QString kWriterID = QStringLiteral("org.example.Writer");
const QString kChatterID = QStringLiteral("org.example.Chatter");

class JourneyLabwc : public wltest::CompositorJourney<LabwcServer> {
protected:
    bool minimised(const QString &title) const { return probe->has(title, QStringLiteral("minimized")); }
};

TEST_F(JourneyLabwc, ASessionOnAMinimisingCompositorWithoutIpc)
{
    const AppStrings &en = AppStrings::forLanguage(AppLanguage::english);
    ASSERT_TRUE(startApp(kWriterID, QStringLiteral("Draft")));
    ASSERT_TRUE(startApp(kChatterID, QStringLiteral("Chat")));

    // A session saved ahead, taken up at the start, that allows only the writer: one round of
    // work long enough for the steps below.
    const std::optional<ActiveSession> saved = wltest::saveSessionAhead(dataDir, kWriterID, 30);
    ASSERT_TRUE(saved);
    const ActiveSession session = *saved;
    launch();
    ASSERT_TRUE(eventually([&] { return lockIsHeld(lockPath); }, 15000)) << context();

    // The blocked window is hidden: minimised, as the compositor says, and the log says so.
    ASSERT_TRUE(eventually([&] { return minimised(QStringLiteral("Chat")); }, 15000))
        << "the blocked window stayed\n"
        << qPrintable(probe->story()) << context();
    const Instant resumedBy = SystemClock::instance().now();
    EXPECT_TRUE(eventually([&] { return log().contains(QStringLiteral("hid org.example.Chatter")); }, 10000))
        << context();
    EXPECT_FALSE(minimised(QStringLiteral("Draft"))) << "an allowed window was hidden";
    EXPECT_EQ(savedSession().value_or(session).attempts, 0) << "the hide was counted as a reach";

    // Past the grace, the user brings the blocked window back from a task list: the shield,
    // with the keyboard, and one attempt.
    reachIsShieldedAndCounted(resumedBy);
    if (HasFatalFailure())
        return;

    // The end of the plan: recorded with its one attempt; when the user is done, the blocked
    // window is back and the keyboard is the user's again.
    ASSERT_TRUE(waitFor(text(en.done), 120000).has_value()) << context();
    ASSERT_TRUE(
        eventually([&] { return log().contains(QStringLiteral("session ended outcome=completed attempts=1")); }, 15000))
        << context();
    click(text(en.done));
    EXPECT_TRUE(waitGone(named(QStringLiteral("shield")), 10000)) << qPrintable(probe->story()) << context();
    EXPECT_TRUE(
        eventually([&] { return probe->states(QStringLiteral("Chat")) && !minimised(QStringLiteral("Chat")); }, 15000))
        << "the hidden window stayed hidden after the session\n"
        << qPrintable(probe->story()) << context();
    probe->order(QStringLiteral("activate"), QStringLiteral("Chat"));
    EXPECT_TRUE(eventually([&] { return probe->activeTitle() == QStringLiteral("Chat"); }, 15000))
        << qPrintable(probe->story()) << context();
}

} // namespace
