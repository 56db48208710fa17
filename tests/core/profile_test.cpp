// JSON form and defaults of the profiles and the session modes.

#include "core/json_store.h"
#include "core/profile.h"
#include "core/schedule.h"
#include "tests/core/record_samples.h"

#include <QJsonArray>
#include <QJsonObject>
#include <functional>
#include <gtest/gtest.h>

using namespace recordSamples;

namespace {

TEST(Profile, NewProfileHasDefaultsAndFreshIdentity)
{
    const Profile a(QStringLiteral("Deep"), SessionMode::deep);
    const Profile b(QStringLiteral("Deep"), SessionMode::deep);
    // Name and mode are the same, so the fresh identifier is what makes the two profiles differ.
    // Equality therefore includes the identifier.
    EXPECT_NE(a.id, b.id);
    EXPECT_NE(a, b);
    EXPECT_TRUE(a.allowedApps.isEmpty());
    EXPECT_TRUE(a.hasDefaultTimings());
    EXPECT_EQ(a.segments(), Schedule::deep(DeepConfig()));
    EXPECT_EQ(Profile(QStringLiteral("P"), SessionMode::pomodoro).segments(), Schedule::pomodoro(PomodoroConfig()));
}

TEST(Profile, DefaultTimingsLookAtBothModes)
{
    Profile p(QStringLiteral("P"), SessionMode::pomodoro);
    // Kept to show that changing the timings of the inactive mode leaves the segments alone: the
    // profile runs pomodoro, and only the deep break changes. It still stops counting as a profile
    // with default timings.
    const auto before = p.segments();
    p.deep.breakMinutes = 7;
    EXPECT_FALSE(p.hasDefaultTimings());
    EXPECT_EQ(p.segments(), before);

    p.mode = SessionMode::deep;
    p.pomodoro.workMinutes = 50;
    // Both configurations now differ from their defaults, and one call has to restore both. The
    // mode is not a timing and must survive the reset.
    p.resetTimings();
    EXPECT_TRUE(p.hasDefaultTimings());
    EXPECT_EQ(p.mode, SessionMode::deep);
}

TEST(Profile, JsonHasEveryKeyAndRoundTrips)
{
    Profile p(QStringLiteral("کار"), SessionMode::pomodoro);
    QJsonObject o = toJson(p).toObject();
    // The exact number catches a key that is added or dropped by accident: id, name, mode,
    // pomodoro, deep, allowedApps and allowedDomains.
    EXPECT_EQ(o.keys().size(), 7);
    EXPECT_EQ(o.value("allowedApps").toArray().size(), 0);
    EXPECT_EQ(o.value("pomodoro").toObject().value("workMinutes").toInteger(), 25);
    EXPECT_EQ(o.value("deep").toObject().value("totalMinutes").toInteger(), 180);
    EXPECT_EQ(o.value("id").toString(), o.value("id").toString().toUpper());
    // 32 hexadecimal digits and 4 hyphens make 36 characters, so the identifier is written without
    // braces.
    EXPECT_EQ(o.value("id").toString().size(), 36);

    p.allowedApps = {{QStringLiteral("org.gnome.Terminal"), QStringLiteral("Terminal")}};
    p.allowedDomains = {QStringLiteral("example.org")};
    // A negative interval has to come back unchanged: reading checks the form of a number, not
    // whether its value makes sense.
    p.deep.breakEveryMinutes = -3;
    EXPECT_EQ(roundTrip(p), p);
}

TEST(Profile, StrictReading)
{
    const QJsonObject good = toJson(Profile(QStringLiteral("x"), SessionMode::deep)).toObject();
    Profile out;

    QJsonObject extra = good;
    // Strictness concerns the known keys only. An unknown key is accepted, unlike the edits below,
    // each of which must make the read fail.
    extra.insert("color", "blue");
    EXPECT_TRUE(fromJson(extra, out));

    struct Edit {
        const char *name;
        std::function<void(QJsonObject &)> apply;
    };
    const Edit edits[] = {
        {"modeInCapitals", [](QJsonObject &o) { o["mode"] = "Deep"; }},
        {"missingDeep", [](QJsonObject &o) { o.remove("deep"); }},
        {"minutesAsText",
         [](QJsonObject &o) {
             // toObject() returns a copy, so the edited object has to be stored back under its
             // key. Otherwise the input would stay valid and the case would test nothing.
             QJsonObject p = o["pomodoro"].toObject();
             p["workMinutes"] = "25";
             o["pomodoro"] = p;
         }},
        {"minutesWithFraction",
         [](QJsonObject &o) {
             QJsonObject d = o["deep"].toObject();
             d["breakMinutes"] = 2.5;
             o["deep"] = d;
         }},
        {"idNotUuid", [](QJsonObject &o) { o["id"] = "profile-1"; }},
        {"nullName", [](QJsonObject &o) { o["name"] = QJsonValue(); }},
        {"domainNotText", [](QJsonObject &o) { o["allowedDomains"] = QJsonArray{1}; }},
        {"appWithoutName",
         [](QJsonObject &o) {
             o["allowedApps"] = QJsonArray{QJsonObject{{"bundleID", "a"}}};
         }},
    };
    for (const Edit &e : edits) {
        SCOPED_TRACE(e.name);
        // Each edit works on a fresh copy of the valid object, so that exactly one fault is
        // present and a refusal can be put down to it.
        QJsonObject bad = good;
        e.apply(bad);
        EXPECT_FALSE(fromJson(bad, out));
    }

    // One bad profile fails the whole list.
    QList<Profile> list;
    QJsonObject bad = good;
    bad.remove("name");
    EXPECT_FALSE(fromJson(QJsonArray{good, bad}, list));
}

TEST(SessionMode, RawValuesAndWaits)
{
    EXPECT_EQ(sessionMode::fromRawValue("deep"), SessionMode::deep);
    EXPECT_EQ(sessionMode::fromRawValue("DEEP"), std::nullopt);
    EXPECT_EQ(sessionMode::fromRawValue(""), std::nullopt);
    // Leaving a deep session takes three minutes of waiting, leaving a pomodoro one minute. Whole
    // seconds are exact in a double, so plain equality is enough.
    EXPECT_EQ(sessionMode::exitWaitSeconds(SessionMode::deep), 180.0);
    EXPECT_EQ(sessionMode::exitWaitSeconds(SessionMode::pomodoro), 60.0);
}

} // namespace
