#include "app/engine/app_enforcer.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

platform::RunningApp enforcedApp(const QString &id, const QString &name)
{
    platform::RunningApp app;
    app.pid = 7;
    app.bundleID = id;
    app.name = name;
    return app;
}

} // namespace

// The warning names what the user reached for as well as it can: the application's name, its
// ID, else the words for an unnamed one; a browser the program may not read says so.
TEST(AppEnforcer, BlockedNameSaysWhatWasReachedFor)
{
    const auto noAutomation = [](const QString &name) { return name + u" (no control)"_s; };
    const struct {
        const char *name;
        platform::RunningApp app;
        bool denied;
        QString shown;
    } cases[] = {
        {"its name", enforcedApp(u"org.gnome.Evolution"_s, u"Mail"_s), false, u"Mail"_s},
        {"its ID without a name", enforcedApp(u"org.gnome.Evolution"_s, QString()), false, u"org.gnome.Evolution"_s},
        {"neither", enforcedApp(QString(), QString()), false, u"this app"_s},
        {"a browser not read", enforcedApp(u"firefox"_s, u"Firefox"_s), true, u"Firefox (no control)"_s},
        // Without an ID nothing can have been denied.
        {"no ID, denied", enforcedApp(QString(), QString()), true, u"this app"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AppEnforcer::blockedName(c.app, c.denied, u"this app"_s, noAutomation), c.shown);
    }
}

// A browser whose tabs cannot be read is blocked as any other application, though the
// session allows it; the program itself is always allowed.
TEST(AppEnforcer, PolicyLeavesOutBrowsersNotRead)
{
    ActiveSession session(u"Writing"_s, SessionMode::deep, u"draft"_s, 0, {}, {u"firefox"_s, u"org.gnome.TextEditor"_s},
                          {});
    const AppPolicy policy = AppEnforcer::policyFor(session, {u"firefox"_s});
    EXPECT_FALSE(policy.isAllowed(u"firefox"_s));
    EXPECT_TRUE(policy.isAllowed(u"org.gnome.TextEditor"_s));
    EXPECT_TRUE(policy.isAllowed(AppEnforcer::selfBundleID()));
    EXPECT_FALSE(AppEnforcer::policyFor(std::nullopt, {}).isAllowed(u"org.gnome.TextEditor"_s));
}

// An application asked to quit may close its windows the ordinary way for its first repeats,
// and is hidden after; one never asked is hidden at once.
TEST(AppEnforcer, AnApplicationAskedToQuitIsHiddenOnlyAfterItsFirstRepeats)
{
    const struct {
        std::optional<int> repeats;
        bool hidden;
    } cases[] = {{std::nullopt, true}, {0, false}, {2, false}, {3, true}, {5, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.repeats ? *c.repeats : -1);
        EXPECT_EQ(AppEnforcer::mayHide(c.repeats), c.hidden);
    }
}

// Reaches go uncounted for a span from a moment: a clock set back before the span's start
// ends it instead of stretching it.
TEST(AppEnforcer, TheQuietSpanCoversItsStretchOnly)
{
    const AppEnforcer::QuietSpan span{100, 103};
    const struct {
        Instant t;
        bool covered;
    } cases[] = {{99.9, false}, {100, true}, {102.9, true}, {103, false}, {50, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.t);
        EXPECT_EQ(span.covers(c.t), c.covered);
    }
    EXPECT_FALSE(AppEnforcer::QuietSpan{}.covers(0)) << "nothing is quiet before a span is set";
}
