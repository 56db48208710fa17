// The shields on a real X server: while they are up no other client gets the keyboard
// and the focus sits on the primary shield; once they are down the keyboard is free.
#include "app/overlay/overlay_windows.h"
#include "tests/app/engine_fixture.h"
#include "tests/platform/x11_probe.h"

#include <QTest>
#include <QWindow>
#include <xcb/xcb.h>

namespace {

using namespace engine_test;

// Another X client.
class OtherClient {
public:
    OtherClient() : c_(xcb_connect(nullptr, nullptr))
    {
        root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    }
    ~OtherClient() { xcb_disconnect(c_); }

    // Tries to grab the keyboard and lets it go again at once when that worked.
    bool canGrabKeyboard()
    {
        auto *r = xcb_grab_keyboard_reply(c_, xcb_grab_keyboard(c_, 0, root_, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC,
                                                                XCB_GRAB_MODE_ASYNC),
                                          nullptr);
        const bool grabbed = r && r->status == XCB_GRAB_STATUS_SUCCESS;
        std::free(r);
        if (grabbed) {
            xcb_ungrab_keyboard(c_, XCB_CURRENT_TIME);
            xcb_flush(c_);
        }
        return grabbed;
    }
    xcb_window_t inputFocus()
    {
        auto *r = xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr);
        const xcb_window_t w = r ? r->focus : 0;
        std::free(r);
        return w;
    }

private:
    xcb_connection_t *c_;
    xcb_window_t root_ = 0;
};

class ShieldX11Test : public EngineTest {
protected:
    void SetUp() override { ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "run under scripts/with-x11"; }
};

TEST_F(ShieldX11Test, ShieldsHoldTheKeyboardAndFocusUntilNone)
{
    OverlayWindows shields(*engine, *data);
    engine->onOverlayChange = [&](const OverlayState &s) { shields.update(s); };
    startAt0(makeProfile(SessionMode::pomodoro, {QStringLiteral("org.gnome.TextEditor")}));
    OtherClient other;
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
