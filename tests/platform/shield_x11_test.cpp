// The shields on a real X server: while they are up no other client gets the keyboard
// and the focus sits on the primary shield; once they are down the keyboard is free.
#include "app/overlay/overlay_windows.h"
#include "tests/app/engine_fixture.h"
#include "tests/platform/other_x11_connection.h"
#include "tests/platform/x11_probe.h"

#include <QTest>
#include <QWindow>
#include <xcb/xcb.h>

namespace {

using namespace engine_test;

class ShieldX11Test : public EngineTest {
protected:
    void SetUp() override { ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "run under scripts/with-x11"; }
};

TEST_F(ShieldX11Test, ShieldsHoldTheKeyboardAndFocusUntilNone)
{
    OverlayWindows shields(*engine, *data, motion);
    engine->onOverlayChange = [&](const OverlayState &s) { shields.update(s); };
    startAt0(makeProfile(SessionMode::pomodoro, {QStringLiteral("org.gnome.TextEditor")}));
    OtherX11Connection other;
    ASSERT_TRUE(other.canGrabKeyboard());

    engine->setOverlay(OverlayState::lockedBreak());
    ASSERT_TRUE(shields.isShowing());
    QWidget *primary = shields.primaryShield();
    ASSERT_NE(primary, nullptr);
    EXPECT_EQ(shields.windows().size(), qsizetype(QGuiApplication::screens().size()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return shields.isHoldingKeyboard(); }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !other.canGrabKeyboard(); }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return other.inputFocus() == xcb_window_t(primary->winId()); }, 5000))
        << "focus " << other.inputFocus() << " shield " << primary->winId();

    // Another state keeps the hold.
    engine->setOverlay(OverlayState::backToWork());
    programRoundTrip();
    EXPECT_FALSE(other.canGrabKeyboard());

    engine->setOverlay(OverlayState::none());
    EXPECT_FALSE(shields.isHoldingKeyboard());
    EXPECT_TRUE(QTest::qWaitFor([&] { return other.canGrabKeyboard(); }, 5000));
}

} // namespace
