// The delegate's floating panels: the backdrop over locked segments, the floating timer
// during a session, where it stands beside the status strip, and the clock both count on.
#include "app/panels/backdrop_panel.h"
#include "app/panels/backdrop_view.h"
#include "app/panels/floating_timer_view.h"
#include "core/segment.h"
#include "tests/app/app_delegate_fixture.h"

namespace {

using namespace delegatetest;

// ---------------------------------------------------------------- backdrop

TEST_F(AppDelegateTest, BackdropFollowsLockedSegmentsAndItsSetting)
{
    ASSERT_TRUE(launch());
    BackdropWindows *backdrop = delegate->backdropWindows();
    engine().begin(makeSession({Segment{SegmentKind::work, 60}, Segment{SegmentKind::shortBreak, 60},
                                Segment{SegmentKind::work, 60}, Segment{SegmentKind::lockedBreak, 60},
                                Segment{SegmentKind::work, 60}}));
    EXPECT_TRUE(backdrop->isVisible());

    tickAt(61); // free break
    EXPECT_FALSE(backdrop->isVisible());
    EXPECT_EQ(countLog(QStringLiteral("backdrop hidden")), 1);
    tickAt(62);
    tickAt(63);
    EXPECT_EQ(countLog(QStringLiteral("backdrop hidden")), 1);

    tickAt(121); // work again
    EXPECT_TRUE(backdrop->isVisible());
    tickAt(181); // locked break
    EXPECT_TRUE(backdrop->isVisible());
    EXPECT_EQ(countLog(QStringLiteral("backdrop hidden")), 1);

    // Turned off: gone at the next tick, logged once, and not again on later ticks.
    AppSettings settings = delegate->data()->settings();
    settings.showQuoteBackdrop = false;
    delegate->data()->setSettings(settings);
    tickAt(182);
    EXPECT_FALSE(backdrop->isVisible());
    for (int t = 183; t < 190; ++t)
        tickAt(t);
    EXPECT_EQ(countLog(QStringLiteral("backdrop hidden")), 2);

    // The end of the session leaves it hidden and writes nothing more.
    tickAt(301);
    EXPECT_FALSE(engine().isActive());
    EXPECT_FALSE(backdrop->isVisible());
    EXPECT_EQ(countLog(QStringLiteral("backdrop hidden")), 2);
}

TEST_F(AppDelegateTest, BackdropGoesWhenTheSessionEnds)
{
    ASSERT_TRUE(launch());
    engine().begin(makeSession({Segment{SegmentKind::work, 60}}));
    ASSERT_TRUE(delegate->backdropWindows()->isVisible());
    tickAt(61);
    EXPECT_FALSE(delegate->backdropWindows()->isVisible());
    EXPECT_EQ(countLog(QStringLiteral("backdrop hidden")), 1);
}

// ---------------------------------------------------------------- floating timer

TEST_F(AppDelegateTest, FloatingTimerShowsOnlyDuringASessionWithItsSettingOn)
{
    for (const bool setting : {true, false}) {
        SCOPED_TRACE(setting);
        delegate.reset();
        QDir(dataDir).removeRecursively();
        AppSettings settings;
        settings.showFloatingTimer = setting;
        saveSettings(settings);
        ASSERT_TRUE(launch());
        EXPECT_FALSE(delegate->floatingTimer()->isVisible());
        engine().begin(makeSession({Segment{SegmentKind::work, 60}}));
        EXPECT_EQ(delegate->floatingTimer()->isVisible(), setting);
        tickAt(61);
        EXPECT_FALSE(delegate->floatingTimer()->isVisible());
    }
}

TEST_F(AppDelegateTest, SettingsPageSwitchesShowAndHidePanelsAtOnceDuringASession)
{
    ASSERT_TRUE(launch());
    engine().begin(makeSession({Segment{SegmentKind::work, 600}}));
    SettingsView page(*delegate->data());
    page.show();
    AppToggle *timer = page.displayRows()->floatingTimerToggle();
    AppToggle *backdrop = page.displayRows()->backdropToggle();
    ASSERT_TRUE(delegate->floatingTimer()->isVisible());
    ASSERT_TRUE(delegate->backdropWindows()->isVisible());

    QTest::mouseClick(timer, Qt::LeftButton, {}, timer->rect().center());
    EXPECT_FALSE(delegate->floatingTimer()->isVisible());
    QTest::mouseClick(timer, Qt::LeftButton, {}, timer->rect().center());
    EXPECT_TRUE(delegate->floatingTimer()->isVisible());

    QTest::mouseClick(backdrop, Qt::LeftButton, {}, backdrop->rect().center());
    EXPECT_FALSE(delegate->backdropWindows()->isVisible());
    QTest::mouseClick(backdrop, Qt::LeftButton, {}, backdrop->rect().center());
    EXPECT_TRUE(delegate->backdropWindows()->isVisible());

    // Without a session the switch only stores the setting.
    tickAt(601);
    ASSERT_FALSE(engine().isActive());
    QTest::mouseClick(timer, Qt::LeftButton, {}, timer->rect().center());
    QTest::mouseClick(timer, Qt::LeftButton, {}, timer->rect().center());
    EXPECT_FALSE(delegate->floatingTimer()->isVisible());
}

// The floating timer stands clear of the status strip however the two come up.
struct StripCase {
    const char *name;
    bool relaunchWithSession; // the timer is there before the strip
    AppLanguage language;
};
void PrintTo(const StripCase &c, std::ostream *os)
{
    *os << c.name;
}

class TimerBesideTheStrip : public AppDelegateTest, public ::testing::WithParamInterface<StripCase> {};

TEST_P(TimerBesideTheStrip, StandsBelowItWithTheTimersMargin)
{
    const StripCase &c = GetParam();
    // Without the backdrop: its column is the other area the timer's first place keeps
    // clear of, and on this small screen it would move the timer away from the strip.
    const auto withoutBackdrop = [this] {
        AppSettings s = delegate->data()->settings();
        s.showQuoteBackdrop = false;
        delegate->data()->setSettings(s);
    };
    if (c.relaunchWithSession) {
        saveSession(makeSession({Segment{SegmentKind::work, 600}}, kT0 - 60));
        ASSERT_TRUE(launch({QStringLiteral("--watchdog")}));
        setLanguage(c.language);
        withoutBackdrop();
        tickAt(61);
    } else {
        ASSERT_TRUE(launch());
        setLanguage(c.language);
        withoutBackdrop();
        engine().begin(makeSession({Segment{SegmentKind::work, 600}}));
    }
    QWidget *strip = nullptr;
    for (int turn = 0; turn < 20 && !strip; ++turn) {
        QApplication::processEvents();
        if (delegate->statusItem())
            strip = delegate->statusItem()->strip();
    }
    ASSERT_NE(strip, nullptr);
    QApplication::processEvents();
    QWidget *timer = delegate->floatingTimer()->window();
    ASSERT_TRUE(timer->isVisible());
    const QRect bar = strip->frameGeometry();
    const QRect panel = timer->frameGeometry();
    EXPECT_EQ(panel.top(), bar.bottom() + 1 + 16) << c.name;
    EXPECT_EQ(panel.left(), 24);
    EXPECT_TRUE(strip->screen()->availableGeometry().contains(panel));
}

INSTANTIATE_TEST_SUITE_P(Cases, TimerBesideTheStrip,
                         ::testing::Values(StripCase{"relaunchedPersian", true, AppLanguage::persian},
                                           StripCase{"begunPersian", false, AppLanguage::persian},
                                           StripCase{"begunEnglish", false, AppLanguage::english}),
                         [](const auto &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- the program's clock

// The panels read the time from the program's clock, the one its engine runs on: a clock of
// their own would show a session begun at another moment as long over.
TEST_F(AppDelegateTest, TheFloatingTimerAndTheBackdropCountOnTheProgramsClock)
{
    ASSERT_TRUE(launch());
    setLanguage(AppLanguage::english);
    engine().begin(makeSession({Segment{SegmentKind::work, 600}, Segment{SegmentKind::lockedBreak, 1500}}));
    tickAt(61);
    const double remaining = 2100 - 61;

    FloatingTimer *timer = delegate->floatingTimer();
    ASSERT_TRUE(timer->isVisible());
    timer->refresh();
    EXPECT_EQ(timer->text(), timer->view()->remainingText(kT0 + 61));
    EXPECT_EQ(timer->text(), QStringLiteral("34 min left"));

    BackdropWindows *backdrop = delegate->backdropWindows();
    ASSERT_TRUE(backdrop->isVisible());
    backdrop->refresh();
    ASSERT_FALSE(backdrop->windows().isEmpty());
    for (const QPointer<QWidget> &window : backdrop->windows()) {
        auto *panel = qobject_cast<BackdropPanel *>(window.data());
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->view()->remainingValue()->text(), appLanguage::duration(AppLanguage::english, remaining));
    }
}

} // namespace
