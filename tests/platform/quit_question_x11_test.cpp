// The question at quit on a real X server: asked while a shield is up, it stands above the
// shields with the keyboard, where the user sees it and answers it.
#include "app/app_data.h"
#include "app/app_delegate.h"
#include "app/engine/session_controller.h"
#include "app/overlay/overlay_windows.h"
#include "core/data_files.h"
#include "core/segment.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/fake_ticker.h"
#include "tests/platform/other_x11_connection.h"
#include "tests/platform/x11_probe.h"
#include "tests/support/fake_app_environment.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

namespace {

constexpr Instant kT0 = 800'000'000.0;
constexpr qint32 kSelfPid = 4242;

// The root's child that holds a window (its frame where the window manager framed it) and
// where it stands among the root's children, counted from the bottom.
int stackingPlace(xcb_window_t window)
{
    xcb_connection_t *c = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_window_t top = window;
    for (;;) {
        auto *r = xcb_query_tree_reply(c, xcb_query_tree(c, top), nullptr);
        if (!r)
            return -1;
        const xcb_window_t parent = r->parent;
        free(r);
        if (parent == root)
            break;
        top = parent;
    }
    auto *tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
    int place = -1;
    const xcb_window_t *children = xcb_query_tree_children(tree);
    for (int i = 0; tree && i < xcb_query_tree_children_length(tree); ++i)
        if (children[i] == top)
            place = i;
    free(tree);
    return place;
}

class QuitQuestionX11Test : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "run under scripts/with-x11"; }

    AppEnvironment environment()
    {
        AppEnvironment env = services.make(dataDir, clock, kSelfPid);
        ticker = services.ticker;
        env.endEventLoop = [this] { ++loopsEnded; };
        return env;
    }

    QTemporaryDir dir;
    QString dataDir = dir.path() + QStringLiteral("/Sorvanel");
    FakeClock clock{kT0};
    testsupport::FakeAppEnvironment services;
    fakes::FakeTicker *ticker = nullptr;
    int loopsEnded = 0;
};

TEST_F(QuitQuestionX11Test, AQuestionAskedUnderTheSummaryComesAboveTheShieldsWithTheKeyboard)
{
    AppDelegate delegate(QStringList{QStringLiteral("sorvanel")}, environment());
    ASSERT_TRUE(delegate.applicationDidFinishLaunching());
    delegate.controller()->begin(ActiveSession(QStringLiteral("Writing"), SessionMode::pomodoro, QString(), kT0,
                                               {Segment{SegmentKind::work, 60}}, {}, {}));
    clock.set(kT0 + 61);
    ticker->fire();
    ASSERT_EQ(delegate.controller()->overlay().kind, OverlayState::Kind::finished);
    OverlayWindows &shields = *delegate.overlayWindows();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shields.isHoldingKeyboard(); }, 5000));
    // A thought that cannot be saved, as on a full disk.
    ASSERT_TRUE(QDir(dataDir).mkdir(dataFile::thoughts()));
    delegate.data()->addThought(QStringLiteral("parked where it cannot be saved"));
    ASSERT_TRUE(delegate.data()->hasUnsaved());

    int questionPlace = -1;
    QList<int> shieldPlaces;
    bool keyboardTakenBack = true;
    // Longer than the shields' last check after they went up and their keyboard's renewal.
    constexpr int kStaysOpenMs = 1300;
    xcb_window_t focus = 0, question = 0;
    bool answered = false;
    OtherX11Connection other;
    QTimer look;
    look.setInterval(50);
    QObject::connect(&look, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || answered)
            return;
        programRoundTrip();
        question = xcb_window_t(box->winId());
        // Given a moment to come forward and take the keyboard.
        EXPECT_TRUE(QTest::qWaitFor([&] { return other.inputFocus() == question; }, 2000))
            << "the question never took the keyboard";
        programRoundTrip();
        // And it stays so: the shields' own checks and their hold on the keyboard, which they
        // renew every second, never take either back while the question is open.
        QTest::qWait(kStaysOpenMs);
        programRoundTrip();
        focus = other.inputFocus();
        keyboardTakenBack = shields.isHoldingKeyboard();
        questionPlace = stackingPlace(question);
        for (const QPointer<QWidget> &shield : shields.windows())
            shieldPlaces.append(stackingPlace(xcb_window_t(shield->winId())));
        answered = true;
        // Escape answers as the user would: the program keeps running.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : box, Qt::Key_Escape);
    });
    look.start();
    EXPECT_FALSE(delegate.requestQuit());
    look.stop();
    ASSERT_TRUE(answered);
    EXPECT_EQ(focus, question);
    EXPECT_FALSE(keyboardTakenBack);
    ASSERT_FALSE(shieldPlaces.isEmpty());
    for (const int place : shieldPlaces)
        EXPECT_GT(questionPlace, place);
    // Answered, the shields take the keyboard again.
    EXPECT_TRUE(QTest::qWaitFor([&] { return shields.isHoldingKeyboard(); }, 3000));
    QDir(dataDir).rmdir(dataFile::thoughts());
}

// A termination signal while the user's question is open on the screen: a signal waits for
// nobody, so the question goes and the program's loop ends; the quit it answers goes ahead.
TEST_F(QuitQuestionX11Test, ATerminationSignalTakesAnOpenQuestionAwayAndEndsTheLoop)
{
    AppDelegate delegate(QStringList{QStringLiteral("sorvanel")}, environment());
    ASSERT_TRUE(delegate.applicationDidFinishLaunching());
    // A thought that cannot be saved, as on a full disk.
    ASSERT_TRUE(QDir(dataDir).mkdir(dataFile::thoughts()));
    delegate.data()->addThought(QStringLiteral("parked where it cannot be saved"));
    ASSERT_TRUE(delegate.data()->hasUnsaved());

    QPointer<QMessageBox> seen;
    bool signalled = false;
    QTimer look;
    look.setInterval(20);
    QObject::connect(&look, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || signalled)
            return;
        seen = box;
        signalled = true;
        ::raise(SIGTERM);
    });
    look.start();
    // Only where the question outlives the signal: the test answers it, so the call returns.
    bool answeredByTest = false;
    QTimer fallback;
    fallback.setSingleShot(true);
    fallback.setInterval(10'000);
    QObject::connect(&fallback, &QTimer::timeout, [&] {
        if (seen && seen->isVisible()) {
            answeredByTest = true;
            seen->reject();
        }
    });
    fallback.start();
    EXPECT_TRUE(delegate.requestQuit());
    look.stop();
    EXPECT_TRUE(signalled);
    EXPECT_FALSE(answeredByTest);
    EXPECT_TRUE(seen.isNull() || !seen->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return loopsEnded > 0; }, 5000));
    EXPECT_TRUE(delegate.isSystemShuttingDown());
    QDir(dataDir).rmdir(dataFile::thoughts());
}

} // namespace
