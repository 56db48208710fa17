/*
 * Draws the overlay screens in chosen states and sizes and saves them as pictures in all looks.
 * Each test builds an OverlayState and hands it to shoot, which sets it on the engine, makes the
 * view, lets the test adjust it and then saves. Little is asserted, because the pictures
 * themselves are the result.
 */
#include "app/overlay/emergency_exit_screen.h"
#include "app/overlay/patient_return_button.h"
#include "app/overlay/thought_field.h"
#include "app/overlay/warning_screen.h"
#include "app/ui/app_text_field.h"
#include "app/ui/rotating_quote.h"
#include "core/warning_info.h"
#include "tests/app/overlay/overlay_fixture.h"

namespace {

using namespace overlay_test;

// Every shield screen in every language and theme, for people to look at.
class OverlayScreenshotsTest : public OverlayTest {
protected:
    OverlayScreenshotsTest()
    {
        // The session and the thoughts have to exist before a view is made, so cards and lists
        // have something to show. The Persian thought puts both writing directions into one list.
        startSession();
        data->setThoughts({Thought(QStringLiteral("Call the bank about the card"), kT0),
                           Thought(QStringLiteral("پیام به سارا دربارهٔ جلسهٔ فردا"), kT0),
                           Thought(QStringLiteral("Look up the train times for Friday"), kT0)});
        runTo(1);
    }

    // The state is set before the view is made, and prepare runs after that, when the screen's
    // widgets can be reached. Without a prepare the empty function is skipped, since calling it
    // would throw.
    void shoot(const OverlayState &state, bool primary, const QString &name, QSize size = {1280, 800},
               const std::function<void(OverlayView &)> &prepare = {})
    {
        engine->setOverlay(state);
        OverlayView &v = makeView(primary, size);
        if (prepare)
            prepare(v);
        // Lets pending layout and paint events run, so what prepare changed is in the picture.
        QApplication::processEvents();
        screenshots::saveAllLooks(&v, QStringLiteral("overlay-") + name);
        EXPECT_TRUE(v.isVisible());
    }
};

TEST_F(OverlayScreenshotsTest, Warning)
{
    // 2 s into a 5 s pause, so the button is drawn at 0.4 and still closed.
    const WarningInfo info = warningAt(clock.now() - 2, 5, QStringLiteral("Telegram"));
    shoot(OverlayState::warning(info), true, QStringLiteral("warning"), {1280, 900},
          [&](OverlayView &v) { v.warningScreen()->returnButton()->step(); });
    // The pause ended 5 s ago, so the button is drawn ready.
    shoot(OverlayState::warning(warningAt(clock.now() - 10, 5, QStringLiteral("news.example"))), true,
          QStringLiteral("warning-ready"), {1280, 900}, [&](OverlayView &v) {
              v.warningScreen()->thoughtField()->field()->setText(QStringLiteral("reply to the email"));
          });
    // On the common laptop and desktop screens.
    for (const QSize size : {QSize(1280, 720), QSize(1366, 768), QSize(1920, 1080)})
        shoot(OverlayState::warning(info), true, QStringLiteral("warning-%1x%2").arg(size.width()).arg(size.height()),
              size);
}

TEST_F(OverlayScreenshotsTest, EmergencyExit)
{
    // 150 s left reads as 3 min, rounded up.
    shoot(OverlayState::emergencyExit(clock.now() + 150), true, QStringLiteral("exit-waiting"));
    shoot(OverlayState::emergencyExit(clock.now() - 1), true, QStringLiteral("exit-open"), {1280, 800},
          [](OverlayView &v) {
              // With the wait over, a reason of more than ten characters opens the gate.
              v.emergencyExitScreen()->reasonField()->setText(QStringLiteral("My child is sick at school"));
          });
}

TEST_F(OverlayScreenshotsTest, LockedBreakBackToWorkAndSummary)
{
    shoot(OverlayState::lockedBreak(), true, QStringLiteral("locked-break"));
    shoot(OverlayState::backToWork(), true, QStringLiteral("back-to-work"));
    SessionRecord record;
    record.focusedSeconds = 5400;
    record.completedRounds = 4;
    record.returns = 2;
    shoot(OverlayState::finished(record), true, QStringLiteral("summary-pomodoro"));
    // Emptying the rounds turns the same record into a deep one, with three tiles instead of four.
    record.completedRounds.reset();
    shoot(OverlayState::finished(record), true, QStringLiteral("summary-deep"), {1920, 1080});
}

TEST_F(OverlayScreenshotsTest, SecondaryScreens)
{
    shoot(OverlayState::warning(warningAt(clock.now(), 5)), false, QStringLiteral("secondary-warning"));
    shoot(OverlayState::lockedBreak(), false, QStringLiteral("secondary-break"), {1920, 1200});
}

} // namespace
