// The running session's derived values and the strict reading of its file.

#include "core/active_session.h"
#include "core/json_support.h"
#include "core/schedule.h"
#include "tests/core/record_samples.h"

#include <QJsonArray>
#include <QJsonObject>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

using namespace recordSamples;

namespace {

// The sample plan runs for 130 minutes, but its work is over after 120, so isAllWorkDone turns
// true ten minutes before plannedEnd.
TEST(ActiveSession, DerivedValues)
{
    const ActiveSession s = pomodoroSession();
    EXPECT_EQ(s.attempts, 0);
    EXPECT_TRUE(s.hiddenBundleIDs.isEmpty());
    // Each call builds a session with a fresh id, so two samples are never equal as a whole.
    EXPECT_NE(s.id, pomodoroSession().id);
    EXPECT_DOUBLE_EQ(s.plannedEnd(), T0 + 130 * 60);
    EXPECT_DOUBLE_EQ(deepSession().plannedEnd(), T0 + 180 * 60);
    EXPECT_EQ(s.exitWaitSeconds(), 60.0);
    EXPECT_EQ(deepSession().exitWaitSeconds(), 180.0);

    const struct {
        double minutes;
        bool done;
    } rows[] = {{20, false}, {27, false}, {120, true}, {130, true}, {500, true}};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.minutes);
        EXPECT_EQ(s.isAllWorkDone(T0 + r.minutes * 60), r.done);
    }
    // Without segments the plan ends where it starts, and there is no work left to wait for.
    ActiveSession empty = s;
    empty.segments.clear();
    EXPECT_EQ(empty.plannedEnd(), T0);
    EXPECT_TRUE(empty.isAllWorkDone(T0));
}

// The fraction is the time left over the whole length: at 27 minutes, 130 - 27 = 103, hence
// 103/130. Before the start it stays at 1 and after the end at 0.
TEST(ActiveSession, RemainingFractionOfTheWholePlan)
{
    const ActiveSession s = pomodoroSession(); // 130 minutes in all
    const struct {
        double minutes;
        double fraction;
    } rows[] = {{-10, 1.0}, {0, 1.0}, {27, 103.0 / 130}, {65, 0.5}, {130, 0.0}, {500, 0.0}};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.minutes);
        EXPECT_DOUBLE_EQ(s.remainingFraction(T0 + r.minutes * 60), r.fraction);
    }
    ActiveSession empty = s;
    empty.segments.clear();
    EXPECT_EQ(empty.remainingFraction(T0), 0.0);
    // A segment of zero length gives a total of 0 just as an empty list does. Both must give 0,
    // not the result of a division by zero.
    ActiveSession zero = s;
    zero.segments = {Segment{SegmentKind::work, 0}};
    EXPECT_EQ(zero.remainingFraction(T0), 0.0);
}

TEST(ActiveSession, JsonRoundTripKeepsFractions)
{
    ActiveSession s = pomodoroSession();
    s.attempts = 3;
    s.returns = 2;
    s.hiddenBundleIDs = {QStringLiteral("chat"), QStringLiteral("game")};
    // A start time with six decimals must come back exactly, as the comparison below is of whole
    // sessions.
    s.startedAt = 781234567.891234;
    EXPECT_EQ(roundTrip(s), s);

    QJsonObject o = toJson(s).toObject();
    QJsonArray segs = o["segments"].toArray();
    // The added segment is fine but for its kind. One unknown kind must fail the whole reading,
    // not just be left out.
    segs.append(QJsonObject{{"kind", "nap"}, {"duration", 60}});
    o["segments"] = segs;
    ActiveSession out;
    EXPECT_FALSE(fromJson(o, out));
}

// The file that carries a session across a kill: every key required with its own type,
// and a plan only when plan building could have made it.
TEST(ActiveSession, StrictReading)
{
    const QJsonObject good = toJson(pomodoroSession()).toObject();
    ActiveSession out;
    // The untouched object has to be accepted first; otherwise the refusals below would prove
    // nothing about the edits.
    ASSERT_TRUE(fromJson(good, out));

    const auto segments = [](std::initializer_list<std::pair<const char *, double>> list) {
        QJsonArray a;
        for (const auto &[kind, duration] : list)
            a.append(QJsonObject{{"kind", kind}, {"duration", duration}});
        return a;
    };
    // Blocks of one second keep every duration small, so that only their number can decide.
    const auto blocks = [](qsizetype count) {
        QJsonArray a;
        for (qsizetype i = 0; i < count; ++i)
            a.append(QJsonObject{{"kind", "work"}, {"duration", 1}});
        return a;
    };
    // One change to a good file and whether it is still readable. Refusal is the default, so only
    // the accepted cases state a value.
    struct Edit {
        const char *name;
        std::function<void(QJsonObject &)> apply;
        bool accepted = false;
    };
    const char *required[] = {"id",
                              "profileName",
                              "mode",
                              "intent",
                              "startedAt",
                              "segments",
                              "allowedBundleIDs",
                              "allowedDomains",
                              "attempts",
                              "returns",
                              "hiddenBundleIDs"};
    std::vector<Edit> edits;
    // Each of the eleven keys gives two cases, one with the key gone and one with it null, as a
    // null must not pass for a value. Both carry the key's name in a failure message.
    for (const char *key : required) {
        edits.push_back({key, [key](QJsonObject &o) { o.remove(key); }});
        edits.push_back({key, [key](QJsonObject &o) { o[key] = QJsonValue(); }});
    }
    // Cases with a final true mark what reading tolerates: the two upper bounds themselves, a
    // zero-length block, an empty plan and an unknown key.
    const std::vector<Edit> more = {
        {"idNotUuid", [](QJsonObject &o) { o["id"] = "session-1"; }},
        {"modeUnknown", [](QJsonObject &o) { o["mode"] = "sprint"; }},
        {"startedAtAsText", [](QJsonObject &o) { o["startedAt"] = "781234567"; }},
        {"attemptsWithFraction", [](QJsonObject &o) { o["attempts"] = 1.5; }},
        {"returnsAsBool", [](QJsonObject &o) { o["returns"] = true; }},
        {"segmentsNotList", [](QJsonObject &o) { o["segments"] = QJsonObject(); }},
        {"hiddenNotText", [](QJsonObject &o) { o["hiddenBundleIDs"] = QJsonArray{3}; }},
        {"domainsNotList", [](QJsonObject &o) { o["allowedDomains"] = "a.org"; }},
        {"segmentWithoutDuration",
         [](QJsonObject &o) {
             o["segments"] = QJsonArray{QJsonObject{{"kind", "work"}}};
         }},
        {"durationAsText",
         [](QJsonObject &o) {
             o["segments"] = QJsonArray{QJsonObject{{"kind", "work"}, {"duration", "60"}}};
         }},
        {"negativeDuration",
         [&](QJsonObject &o) {
             // The total is still 1200 seconds, so a check of the sum alone would miss the
             // negative block.
             o["segments"] = segments({{"work", 1500}, {"shortBreak", -300}});
         }},
        {"overflowingTotal",
         [&](QJsonObject &o) {
             // Each duration is a finite double, but their sum overflows to infinity.
             o["segments"] = segments({{"work", 1e308}, {"work", 1e308}});
         }},
        {"longerThanAnyPlan",
         [&](QJsonObject &o) {
             // One second over the longest block is refused, and the next case takes exactly the
             // longest, so the two fix the limit from both sides.
             o["segments"] = segments({{"work", Schedule::kMaxSegmentSeconds + 1}});
         }},
        {"longestPlanBlock",
         [&](QJsonObject &o) {
             o["segments"] = segments({{"work", Schedule::kMaxSegmentSeconds}});
         },
         true},
        {"zeroLengthBlock",
         [&](QJsonObject &o) {
             o["segments"] = segments({{"work", 0}, {"work", 60}});
         },
         true},
        {"emptyPlan", [](QJsonObject &o) { o["segments"] = QJsonArray(); }, true},
        {"unknownKey", [](QJsonObject &o) { o["colour"] = "blue"; }, true},
        {"tooManyBlocks", [&](QJsonObject &o) { o["segments"] = blocks(Schedule::kMaxSegments + 1); }},
        {"asManyBlocksAsAPlanCanHave", [&](QJsonObject &o) { o["segments"] = blocks(Schedule::kMaxSegments); }, true},
    };
    edits.insert(edits.end(), more.begin(), more.end());
    for (const Edit &e : edits) {
        SCOPED_TRACE(e.name);
        // Every edit works on a fresh copy, so no case inherits the change of the one before.
        QJsonObject edited = good;
        e.apply(edited);
        EXPECT_EQ(fromJson(edited, out), e.accepted);
    }
    // A list is refused even when the object inside it is a good session.
    EXPECT_FALSE(fromJson(QJsonArray{good}, out));
}

// Keeps the plan builder and the strict reader in agreement: a plan the builder made but the
// bounds refused could not be read back after the program was killed.
TEST(Schedule, EveryPlanItBuildsIsWithinTheBoundsOfAStoredPlan)
{
    PomodoroConfig longest;
    // Values far beyond any sensible setting, which the builder itself has to bring within the
    // limits.
    longest.workMinutes = longest.shortBreakMinutes = longest.longBreakMinutes = 1'000'000;
    longest.totalCycles = 1'000'000;
    // With a long break due after every second cycle, the plan can hold both kinds of break.
    longest.cyclesBeforeLongBreak = 2;
    DeepConfig finest;
    finest.totalMinutes = 1'000'000;
    // One minute of work and one of break make the blocks as short as whole minutes allow, and so
    // as many as possible.
    finest.breakEveryMinutes = 1;
    finest.breakMinutes = 1;
    DeepConfig lastBlockTakesTheRest;
    lastBlockTakesTheRest.totalMinutes = Schedule::kMaxMinutes;
    // One minute less than the total, so that a single minute of work is left over after the first
    // block, next to a break of the greatest length.
    lastBlockTakesTheRest.breakEveryMinutes = Schedule::kMaxMinutes - 1;
    lastBlockTakesTheRest.breakMinutes = Schedule::kMaxMinutes;
    // The default settings go along as the ordinary case.
    for (const QList<Segment> &plan : {Schedule::pomodoro(longest), Schedule::deep(finest),
                                       Schedule::deep(lastBlockTakesTheRest), Schedule::pomodoro(PomodoroConfig())}) {
        EXPECT_TRUE(Schedule::isWithinBounds(plan)) << plan.size();
    }
}

} // namespace
