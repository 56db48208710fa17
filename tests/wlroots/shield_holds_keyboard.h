#pragma once

#include "platform/backends.h"
#include "platform/wayland/wlr_toplevel_workspace.h"
#include "tests/wlroots/bound_workspace.h"
#include "tests/wlroots/managed_shield.h"
#include "tests/wlroots/toplevel_probe.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace wltest {

// The user brings the blocked window (titled "Blocked", of `blockedId`, which prints what is
// typed into it) forward from a task list: a shield made as the program makes its shields goes
// up on XWayland's `display`, is full screen and holds the keyboard whatever window the user
// brings forward next (the window titled "Allowed" too), and when it goes the keyboard is the
// user's again.
inline void shieldHoldsTheKeyboard(const HeadlessCompositor &compositor, platform::WlrToplevelWorkspace &workspace,
                                   ToplevelProbe &probe, QProcess &blocked, const QString &blockedId,
                                   const QString &display)
{
    constexpr int kWaitMs = 10000;
    std::unique_ptr<testsupport::StandInShield> shield;
    QObject::connect(&workspace, &platform::Workspace::applicationActivated, [&](const platform::RunningApp &a) {
        if (a.bundleID == blockedId && !shield)
            shield = managedShield(display);
    });
    probe.order(QStringLiteral("activate"), QStringLiteral("Blocked"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shield != nullptr; }, kWaitMs)) << "no activation was told";
    ASSERT_TRUE(shield->ok());
    const QString shieldTitle = QLatin1String(platform::shieldTitle);
    EXPECT_TRUE(QTest::qWaitFor([&] { return probe.has(shieldTitle, QStringLiteral("fullscreen")); }, kWaitMs))
        << "the shield is not full screen:\n"
        << qPrintable(probe.story());

    // What the user does while the shield shows; each time, what is typed next reaches the
    // shield and nothing reaches the blocked window.
    const QList<QPair<const char *, QString>> reaches = {
        {"the shield just went up", {}},
        {"the user brings the blocked window forward again", QStringLiteral("Blocked")},
        {"the user brings an allowed window forward", QStringLiteral("Allowed")},
    };
    for (const auto &[what, title] : reaches) {
        SCOPED_TRACE(what);
        if (!title.isEmpty()) {
            const qsizetype before = probe.story().size();
            probe.order(QStringLiteral("activate"), title);
            // The compositor did as the user asked before the shield took the keyboard back.
            const QRegularExpression told(QStringLiteral("window \\d+ activated\\S* \\S+ %1\n").arg(title));
            EXPECT_TRUE(QTest::qWaitFor([&] { return probe.story().mid(before).contains(told); }, kWaitMs))
                << qPrintable(probe.story());
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return probe.activeTitle() == shieldTitle; }, kWaitMs))
            << "the shield does not have the keyboard:\n"
            << qPrintable(probe.story());
        EXPECT_TRUE(keysReachShield(compositor, *shield)) << "no key reached the shield";
        EXPECT_FALSE(blocked.readAllStandardOutput().contains("typed")) << "the blocked window got the keys";
    }

    // The shield goes: the compositor forgets it, and the keyboard is the user's again.
    shield.reset();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !probe.states(shieldTitle).has_value(); }, kWaitMs))
        << qPrintable(probe.story());
    probe.order(QStringLiteral("activate"), QStringLiteral("Blocked"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return probe.activeTitle() == QStringLiteral("Blocked"); }, kWaitMs))
        << qPrintable(probe.story());
}

} // namespace wltest
