#include "app/overlay/back_to_work_screen.h"
#include "app/overlay/breathing_circle.h"
#include "app/overlay/emergency_exit_screen.h"
#include "app/overlay/finished_screen.h"
#include "app/overlay/locked_break_screen.h"
#include "app/overlay/overlay_screen.h"
#include "app/overlay/overlay_windows.h"
#include "app/overlay/patient_return_button.h"
#include "app/overlay/secondary_screen.h"
#include "app/overlay/shield_window.h"
#include "app/overlay/warning_screen.h"
#include "app/ui/overlay_label.h"
#include "app/ui/rotating_quote.h"
#include "core/data_files.h"
#include "tests/app/overlay/overlay_fixture.h"
#include "tests/support/gui_setup.h"

#include <QCloseEvent>
#include <QFile>
#include <QSet>
#include <QTest>

namespace {

using namespace overlay_test;
using Screen = OverlayWindows::Screen;
using Kind = OverlayState::Kind;

const QList<Screen> kTwoScreens{{QRect(0, 0, 1920, 1080), false}, {QRect(1920, 0, 1280, 800), true}};

class OverlayWindowsTest : public OverlayTest {
protected:
    OverlayWindowsTest()
    {
        startSession();
        make(true);
    }
    ~OverlayWindowsTest() override
    {
        windows.reset();
        deleteLaterNow();
    }

    void make(bool buildAhead, platform::ShieldPolicy policy = platform::ShieldPolicy::bypass)
    {
        windows.reset();
        OverlayWindows::Options o;
        o.screens = [this] { return screens; };
        o.fadesShow = [this] { return compositor; };
        o.isActive = [this] { return active; };
        o.activate = [this](QWidget *w) { activated.append(w); };
        o.grabKeyboard = [this](QWidget *w, bool on) {
            grabs.append({w, on, w->isVisible()});
            return on && grabHolds;
        };
        o.schedule = [this](int ms, QObject *, std::function<void()> action) {
            delays.append(ms);
            checks.append(std::move(action));
        };
        o.buildAhead = buildAhead;
        o.shieldPolicy = policy;
        windows = std::make_unique<OverlayWindows>(*engine, *data, motion, o);
        engine->onOverlayChange = [this](const OverlayState &s) { windows->update(s); };
    }

    QList<ShieldWindow *> shields() const
    {
        QList<ShieldWindow *> list;
        for (const QPointer<QWidget> &w : windows->windows())
            list.append(qobject_cast<ShieldWindow *>(w.data()));
        return list;
    }
    ShieldWindow *primary() const { return qobject_cast<ShieldWindow *>(windows->primaryShield()); }
    void runChecks(qsizetype from, qsizetype to)
    {
        for (qsizetype i = from; i < to; ++i)
            checks[i]();
    }

    QList<Screen> screens = kTwoScreens;
    bool compositor = false;
    bool active = true;
    QList<QWidget *> activated;
    struct Grab {
        QWidget *window;
        bool on;
        bool visible;
        bool operator==(const Grab &) const = default;
    };
    QList<Grab> grabs;
    bool grabHolds = true;
    QList<int> delays;
    QList<std::function<void()>> checks;
    std::unique_ptr<OverlayWindows> windows;
};

TEST_F(OverlayWindowsTest, ShieldsFadeOnlyWhereTheDesktopAllowsMotion)
{
    compositor = true;
    for (const bool reduced : {false, true}) {
        SCOPED_TRACE(reduced ? "less motion" : "motion");
        motion.reduce = reduced;
        engine->setOverlay(OverlayState::warning(warningAt(clock.now(), 5)));
        ASSERT_TRUE(windows->isShowing());
        const QList<ShieldWindow *> set = shields();
        for (ShieldWindow *w : set)
            EXPECT_EQ(w->windowOpacity(), reduced ? 1.0 : 0.0);
        // The same setting reaches the screens inside the shields.
        const WarningScreen *warning = primary()->view()->warningScreen();
        EXPECT_EQ(warning->circle()->isBreathing(), !reduced);
        drainPosted();
        fire(warning->quote()->rotationTimer());
        EXPECT_EQ(warning->quote()->isFading(), !reduced);
        engine->setOverlay(OverlayState::none());
        // Without motion the shields are gone at once; with it they fade out first.
        for (ShieldWindow *w : set)
            EXPECT_EQ(w->isVisible(), !reduced);
        deleteLaterNow();
        windows.reset();
        make(true);
    }
}

TEST_F(OverlayWindowsTest, OneShieldPerScreenThroughEveryStateUntilNone)
{
    engine->setOverlay(OverlayState::warning(warningAt(clock.now(), 5)));
    ASSERT_TRUE(windows->isShowing());
    const QList<ShieldWindow *> set = shields();
    ASSERT_EQ(set.size(), 2);
    EXPECT_EQ(set[0]->geometry(), kTwoScreens[0].frame);
    EXPECT_EQ(set[1]->geometry(), kTwoScreens[1].frame);
    EXPECT_FALSE(set[0]->isPrimary());
    EXPECT_TRUE(set[1]->isPrimary());
    EXPECT_EQ(windows->primaryShield(), set[1]);
    EXPECT_EQ(activated, QList<QWidget *>{set[1]});
    EXPECT_EQ(delays, (QList<int>{150, 400, 800}));
    for (ShieldWindow *w : set)
        EXPECT_TRUE(w->isVisible());

    // Every other state changes what the shields show, never the windows.
    const struct {
        OverlayState state;
        const char *screen;
        QuoteCategory secondary;
    } steps[] = {
        {OverlayState::warning(warningAt(clock.now(), 5)), "WarningScreen", QuoteCategory::urge},
        {OverlayState::emergencyExit(clock.now() + 60), "EmergencyExitScreen", QuoteCategory::exit},
        {OverlayState::lockedBreak(), "LockedBreakScreen", QuoteCategory::rest},
        {OverlayState::backToWork(), "BackToWorkScreen", QuoteCategory::returning},
        {OverlayState::finished(SessionRecord{}), "FinishedScreen", QuoteCategory::finish},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.screen);
        engine->setOverlay(step.state);
        drainPosted();
        EXPECT_EQ(shields(), set);
        EXPECT_EQ(activated.size(), 1);
        OverlayScreen *current = set[1]->view()->currentScreen();
        ASSERT_NE(current, nullptr);
        EXPECT_STREQ(current->metaObject()->className(), step.screen);
        EXPECT_TRUE(current->isVisible());
        EXPECT_EQ(set[0]->view()->currentScreen(), nullptr);
        EXPECT_EQ(set[0]->view()->secondaryScreen()->quote()->category(), step.secondary);
        EXPECT_EQ(categoryOf(set[0]->view()->secondaryScreen()->quote()->text()), step.secondary);
    }

    engine->setOverlay(OverlayState::none());
    EXPECT_FALSE(windows->isShowing());
    EXPECT_EQ(windows->primaryShield(), nullptr);
    for (ShieldWindow *w : set)
        EXPECT_FALSE(w->isVisible());
    const QList<QPointer<ShieldWindow>> gone{set[0], set[1]};
    deleteLaterNow();
    for (const auto &w : gone)
        EXPECT_TRUE(w.isNull());
}

// The quote a shield draws on its way up is saved a moment later, never before the shield.
TEST_F(OverlayWindowsTest, ShieldsComeUpBeforeTheQuoteDeckIsWritten)
{
    const auto deckOnDisk = [this] {
        QFile f(store->path(dataFile::quoteDeck()));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const struct {
        const char *label;
        OverlayState state;
    } steps[] = {{"first shield", OverlayState::warning(warningAt(clock.now(), 5))},
                 {"switch to a break", OverlayState::lockedBreak()}};
    for (const auto &step : steps) {
        const QByteArray before = deckOnDisk();
        engine->setOverlay(step.state);
        drainPosted();
        ASSERT_TRUE(windows->isShowing()) << step.label;
        const RotatingQuote *quote = primary()->findChild<RotatingQuote *>();
        ASSERT_TRUE(quote) << step.label;
        EXPECT_FALSE(quote->text().isEmpty()) << step.label;
        for (ShieldWindow *w : shields())
            EXPECT_TRUE(w->isVisible()) << step.label;
        EXPECT_EQ(deckOnDisk(), before) << step.label;
        EXPECT_TRUE(QTest::qWaitFor([&] { return deckOnDisk() != before; }, 5000)) << step.label;
    }
}

TEST_F(OverlayWindowsTest, NoneWhileDownAndRepeatedStatesTouchNothing)
{
    engine->setOverlay(OverlayState::none());
    EXPECT_FALSE(windows->isShowing());
    EXPECT_TRUE(checks.isEmpty());

    engine->setOverlay(OverlayState::lockedBreak());
    const QList<ShieldWindow *> set = shields();
    engine->setOverlay(OverlayState::lockedBreak());
    EXPECT_EQ(shields(), set);
    EXPECT_EQ(checks.size(), 3);
}

TEST_F(OverlayWindowsTest, ScreensWithoutAPrimaryAndNoScreensAtAll)
{
    screens = {{QRect(0, 0, 1000, 700), false}};
    engine->setOverlay(OverlayState::lockedBreak());
    ASSERT_EQ(shields().size(), 1);
    EXPECT_EQ(windows->primaryShield(), nullptr);
    EXPECT_TRUE(activated.isEmpty());
    engine->setOverlay(OverlayState::none());

    screens.clear();
    engine->setOverlay(OverlayState::lockedBreak());
    EXPECT_FALSE(windows->isShowing());
    // Down with no screen: the next state tries again with the screens of its moment.
    screens = kTwoScreens;
    engine->setOverlay(OverlayState::backToWork());
    EXPECT_EQ(shields().size(), 2);
}

TEST_F(OverlayWindowsTest, RebuildsOnlyWhenTheScreenFramesChange)
{
    windows->rebuildIfVisible(); // nothing up: nothing to rebuild
    EXPECT_FALSE(windows->isShowing());

    engine->setOverlay(OverlayState::lockedBreak());
    const QList<ShieldWindow *> first = shields();
    EXPECT_EQ(windows->shownScreenFrames(), (QList<QRect>{kTwoScreens[0].frame, kTwoScreens[1].frame}));

    windows->rebuildIfVisible(); // a notice that changed no frame
    EXPECT_EQ(shields(), first);

    screens[1].frame = QRect(1920, 0, 1440, 900);
    windows->rebuildIfVisible();
    const QList<ShieldWindow *> second = shields();
    ASSERT_EQ(second.size(), 2);
    EXPECT_FALSE(second.contains(first[0]) || second.contains(first[1]));
    EXPECT_EQ(second[1]->geometry(), screens[1].frame);
    EXPECT_TRUE(second[1]->isPrimary());
    EXPECT_EQ(second[1]->view()->currentScreen(), second[1]->view()->lockedBreakScreen());
    EXPECT_EQ(windows->shownScreenFrames()[1], screens[1].frame);
    EXPECT_FALSE(first[0]->isVisible());
}

TEST_F(OverlayWindowsTest, ChecksBringBackOnlyTheShieldOfTheCurrentSet)
{
    engine->setOverlay(OverlayState::warning(warningAt(clock.now(), 5)));
    ASSERT_EQ(checks.size(), 3);
    QWidget *firstPrimary = windows->primaryShield();

    // While the program is active the checks leave everything alone.
    runChecks(0, 1);
    EXPECT_EQ(activated.size(), 1);

    // Another program took the focus: the next check takes it back.
    active = false;
    runChecks(1, 2);
    ASSERT_EQ(activated.size(), 2);
    EXPECT_EQ(activated.last(), firstPrimary);

    // The screens change: a new set with its own checks. The last check of the old set
    // must not bring its shield back.
    screens[0].frame = QRect(0, 0, 2560, 1440);
    windows->rebuildIfVisible();
    ASSERT_EQ(checks.size(), 6);
    QWidget *secondPrimary = windows->primaryShield();
    ASSERT_NE(secondPrimary, firstPrimary);
    activated.clear();
    runChecks(2, 3);
    EXPECT_TRUE(activated.isEmpty());
    EXPECT_FALSE(firstPrimary->isVisible());
    runChecks(3, 4);
    EXPECT_EQ(activated, QList<QWidget *>{secondPrimary});

    // Once the shields are down no check brings anything back.
    engine->setOverlay(OverlayState::none());
    activated.clear();
    runChecks(4, 6);
    EXPECT_TRUE(activated.isEmpty());
    deleteLaterNow();
}

TEST_F(OverlayWindowsTest, ThePrimaryShieldHoldsTheKeyboardAndGivesItBackFirst)
{
    grabHolds = false;
    engine->setOverlay(OverlayState::warning(warningAt(clock.now(), 5)));
    QWidget *shield = windows->primaryShield();
    ASSERT_EQ(grabs.size(), 1);
    EXPECT_EQ(grabs[0], (Grab{shield, true, true}));
    EXPECT_FALSE(windows->isHoldingKeyboard());

    EXPECT_TRUE(windows->keyboardTimer()->isActive());
    EXPECT_EQ(windows->keyboardTimer()->interval(), 100);

    // Retried until it holds, then taken again now and then.
    engine->setOverlay(OverlayState::emergencyExit(clock.now() + 60));
    EXPECT_EQ(grabs.size(), 1); // a change of state is no reason to grab
    fire(windows->keyboardTimer());
    EXPECT_EQ(grabs.size(), 2);
    grabHolds = true;
    fire(windows->keyboardTimer());
    EXPECT_TRUE(windows->isHoldingKeyboard());
    EXPECT_EQ(grabs.last(), (Grab{shield, true, true}));
    EXPECT_EQ(windows->keyboardTimer()->interval(), 1000);

    // Down: the keyboard goes back while the shield is still on screen, then it goes.
    engine->setOverlay(OverlayState::none());
    EXPECT_EQ(grabs.last(), (Grab{shield, false, true}));
    EXPECT_FALSE(shield->isVisible());
    EXPECT_FALSE(windows->isHoldingKeyboard());
    EXPECT_FALSE(windows->keyboardTimer()->isActive());
}

// A question the program opens above the shields keeps the keyboard and its place while it
// is shown: the shields let go of the keyboard, their renewals and checks leave it alone, and
// once it is answered they take the keyboard again.
TEST_F(OverlayWindowsTest, AQuestionAboveTheShieldsKeepsTheKeyboardUntilItIsAnswered)
{
    engine->setOverlay(OverlayState::finished(SessionRecord()));
    QWidget *shield = windows->primaryShield();
    ASSERT_TRUE(windows->isHoldingKeyboard());
    QWidget question;
    question.show();
    windows->setQuestion(&question);
    EXPECT_EQ(grabs.last(), (Grab{shield, false, true}));
    EXPECT_FALSE(windows->isHoldingKeyboard());

    // The second's renewal and a check that finds another window active take nothing back.
    const qsizetype grabsBefore = grabs.size();
    fire(windows->keyboardTimer());
    fire(windows->keyboardTimer());
    active = false;
    activated.clear();
    runChecks(0, checks.size());
    EXPECT_EQ(grabs.size(), grabsBefore);
    EXPECT_TRUE(activated.isEmpty());
    EXPECT_FALSE(windows->isHoldingKeyboard());

    // Answered (closed), the shields hold the keyboard again at the next look; a question set
    // back to none takes it at once.
    question.hide();
    fire(windows->keyboardTimer());
    EXPECT_TRUE(windows->isHoldingKeyboard());
    EXPECT_EQ(grabs.last(), (Grab{shield, true, true}));
    question.show();
    windows->setQuestion(&question);
    EXPECT_FALSE(windows->isHoldingKeyboard());
    windows->setQuestion(nullptr);
    EXPECT_TRUE(windows->isHoldingKeyboard());
}

TEST_F(OverlayWindowsTest, ShieldsRefuseToBeClosedByAnythingButTheirOwner)
{
    engine->setOverlay(OverlayState::warning(warningAt(clock.now(), 5)));
    ShieldWindow *shield = primary();
    ASSERT_NE(shield, nullptr);
    EXPECT_FALSE(shield->close());
    pressKey(shield, Qt::Key_Escape);
    pressKey(shield, Qt::Key_W, Qt::ControlModifier);
    EXPECT_TRUE(shield->isVisible());
    EXPECT_EQ(engine->overlay().kind, Kind::warning);
    EXPECT_EQ(shield->contextMenuPolicy(), Qt::PreventContextMenu);
}

// The session's compositor decides how a shield stands toward it: past the window manager, or
// a window it manages that its backend finds by the title (made full screen) or by the role.
TEST_F(OverlayWindowsTest, EveryShieldStandsTowardTheCompositorAsThePolicySays)
{
    using Policy = platform::ShieldPolicy;
    const QString mark = QLatin1String(platform::shieldTitle);
    const struct {
        Policy policy;
        bool bypasses;
        QString title;
        QString role;
        bool fullScreen;
    } cases[] = {
        {Policy::bypass, true, {}, {}, false},
        {Policy::managedFullScreen, false, mark, {}, true},
        // Found by its role through XWayland, by its title as a native Wayland window.
        {Policy::managedByRole, false, mark, mark, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.policy));
        make(true, c.policy);
        engine->setOverlay(OverlayState::warning(warningAt(clock.now(), 5)));
        const QList<ShieldWindow *> set = shields();
        ASSERT_EQ(set.size(), kTwoScreens.size());
        for (ShieldWindow *w : set) {
            EXPECT_EQ(w->windowFlags().testFlag(Qt::X11BypassWindowManagerHint), c.bypasses);
            EXPECT_TRUE(w->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
            EXPECT_EQ(w->windowTitle().startsWith(mark), !c.title.isEmpty());
            EXPECT_EQ(w->windowRole(), c.role);
            EXPECT_EQ(w->windowState().testFlag(Qt::WindowFullScreen), c.fullScreen);
        }
        engine->setOverlay(OverlayState::none());
        windows.reset();
        deleteLaterNow();
    }
}

TEST_F(OverlayWindowsTest, ReturnPressesTheDefaultOfScreensThatHaveOne)
{
    const struct {
        OverlayState state;
        Kind after;
    } cases[] = {
        {OverlayState::backToWork(), Kind::none},
        {OverlayState::finished(SessionRecord{}), Kind::none},
        // The way back from a warning opens only by hand, and only after the pause.
        {OverlayState::warning(warningAt(clock.now() - 60, 5)), Kind::warning},
        {OverlayState::lockedBreak(), Kind::lockedBreak},
        {OverlayState::emergencyExit(clock.now() - 1), Kind::emergencyExit},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.state.kind));
        engine->setOverlay(c.state);
        ASSERT_NE(primary(), nullptr);
        pressKey(primary(), Qt::Key_Return);
        EXPECT_EQ(engine->overlay().kind, c.after);
        engine->setOverlay(OverlayState::none());
        deleteLaterNow();
    }
}

TEST_F(OverlayWindowsTest, ShowingUsesTheSetBuiltAheadForTheSameScreens)
{
    windows->prepare();
    engine->setOverlay(OverlayState::lockedBreak());
    const QList<ShieldWindow *> first = shields();
    engine->setOverlay(OverlayState::none());

    // The next set is ready before it is needed, for the screens of that moment.
    windows->prepare();
    engine->setOverlay(OverlayState::backToWork());
    const QList<ShieldWindow *> second = shields();
    EXPECT_EQ(second.size(), 2);
    EXPECT_FALSE(second.contains(first[0]) || second.contains(first[1]));
    EXPECT_EQ(second[1]->view()->currentScreen(), second[1]->view()->backToWorkScreen());
    engine->setOverlay(OverlayState::none());

    windows->prepare();
    screens = {{QRect(0, 0, 1600, 1000), true}};
    engine->setOverlay(OverlayState::backToWork());
    ASSERT_EQ(shields().size(), 1);
    EXPECT_EQ(shields()[0]->geometry(), screens[0].frame);
}

// The set built ahead waits with the warning entered and laid out, so coming up for a
// blocked application only maps windows that are ready. What comes up is still the
// engine's state: its own application's name, or another state's screen alone.
TEST_F(OverlayWindowsTest, TheSetBuiltAheadWaitsWithTheWarningLaidOut)
{
    const auto sparePrimary = []() -> ShieldWindow * {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *s = qobject_cast<ShieldWindow *>(w); s && s->isPrimary() && !s->isVisible())
                return s;
        return nullptr;
    };
    // The column's size and where every widget of the current screen stands in it (the
    // column itself is centred in its scroll area as that comes on screen).
    const auto placement = [](ShieldWindow *s) {
        QWidget *column = s->view()->column();
        QList<QRect> rects{QRect(QPoint(), column->size())};
        for (QWidget *w : s->view()->currentScreen()->findChildren<QWidget *>())
            if (w->isVisibleTo(s))
                rects.append(QRect(w->mapTo(column, QPoint()), w->size()));
        return rects;
    };
    const struct {
        const char *label;
        OverlayState state;
        Kind shown;
    } steps[] = {
        {"first warning", OverlayState::warning(warningAt(clock.now(), 5, QStringLiteral("Mail"))), Kind::warning},
        {"the same application again", OverlayState::warning(warningAt(clock.now(), 10, QStringLiteral("Mail"))),
         Kind::warning},
        {"another application", OverlayState::warning(warningAt(clock.now(), 20, QStringLiteral("Chat"))),
         Kind::warning},
        {"a break", OverlayState::lockedBreak(), Kind::lockedBreak},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.label);
        windows->prepare();
        ShieldWindow *spare = sparePrimary();
        ASSERT_NE(spare, nullptr);
        OverlayView *view = spare->view();
        ASSERT_EQ(view->currentScreen(), view->warningScreen());
        const QList<QRect> ahead = placement(spare);
        EXPECT_TRUE(view->column()->geometry().intersects(view->rect()));
        EXPECT_GT(view->warningScreen()->returnButton()->width(), 0);

        engine->setOverlay(step.state);
        drainPosted();
        ASSERT_EQ(primary(), spare);
        if (step.shown == Kind::warning) {
            ASSERT_EQ(view->currentScreen(), view->warningScreen());
            const QString sentence = view->warningScreen()->sentenceLine()->text();
            EXPECT_TRUE(sentence.contains(step.state.warningInfo.target)) << sentence.toStdString();
            EXPECT_FALSE(view->warningScreen()->returnButton()->isEnabled());
            // Nothing moved on the way up: it was all in place before.
            if (step.state.warningInfo.target == QStringLiteral("Mail")) {
                EXPECT_EQ(placement(spare), ahead);
            }
            if (step.state.warningInfo.target == QStringLiteral("Chat"))
                screenshots::save(spare, QStringLiteral("overlay-warning-built-ahead"));
        } else {
            EXPECT_EQ(view->currentScreen(), view->lockedBreakScreen());
            EXPECT_FALSE(view->warningScreen()->isVisible());
        }
        engine->setOverlay(OverlayState::none());
        deleteLaterNow();
    }
}

TEST_F(OverlayWindowsTest, EachShieldTakesTheScaleOfItsOwnScreen)
{
    screens = {{QRect(0, 0, 1440, 900), true},
               {QRect(1440, 0, 1920, 1080), false},
               {QRect(3360, 0, 2560, 1440), false},
               {QRect(5920, 0, 2880, 1800), false}};
    engine->setOverlay(OverlayState::lockedBreak());
    const double expected[] = {1.0, 1.08, 1.44, 1.5};
    const QList<ShieldWindow *> set = shields();
    ASSERT_EQ(set.size(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(set[i]->view()->scale(), expected[i]);
        EXPECT_DOUBLE_EQ(OverlayScale::of(set[i]->view()->column()), expected[i]);
    }
}

TEST_F(OverlayWindowsTest, ShieldsFadingOutGoWithTheirOwner)
{
    engine->setOverlay(OverlayState::lockedBreak());
    const QList<QPointer<QWidget>> set = windows->windows();
    engine->setOverlay(OverlayState::none());
    EXPECT_EQ(windows->leavingCount(), 2);
    windows.reset();
    for (const QPointer<QWidget> &w : set)
        EXPECT_TRUE(w.isNull());
}

} // namespace
