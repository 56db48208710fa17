// JSON forms and derived values of the persisted records.
#include "core/active_session.h"
#include "core/app_settings.h"
#include "core/deep_config.h"
#include "core/json_store.h"
#include "core/json_support.h"
#include "core/pomodoro_config.h"
#include "core/profile.h"
#include "core/schedule.h"
#include "core/segment.h"
#include "core/session_record.h"
#include "core/thought.h"
#include "tests/support/session_records.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstring>
#include <gtest/gtest.h>
#include <ostream>

namespace {

// Any text whose top level is not an array goes through doc.object(), which is empty for a
// document that failed to parse. A typo in a literal therefore behaves like "{}" and raises no
// error here.
QJsonValue parse(const char *text)
{
    const QJsonDocument doc = QJsonDocument::fromJson(text);
    return doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
}

// Writes the value to its object form and reads it into a default-constructed T. A failed read is
// recorded but does not stop the test, so the caller's comparison then runs on whatever the reader
// left in the result.
template <class T>
T roundTrip(const T &value)
{
    T back;
    EXPECT_TRUE(fromJson(toJson(value), back));
    return back;
}

// The fraction .125 is exact in binary, so offsets such as T0 + 0.5 compare equal without a
// tolerance, while a writer that dropped fractions would still be caught.
constexpr Instant T0 = 780'000'000.125;

// ---- profiles

TEST(Profile, NewProfileHasDefaultsAndFreshIdentity)
{
    // The two profiles are built from the same arguments, so they can differ only in what the
    // constructor generates. That they compare unequal shows that the id takes part in equality.
    const Profile a(QStringLiteral("Deep"), SessionMode::deep);
    const Profile b(QStringLiteral("Deep"), SessionMode::deep);
    EXPECT_NE(a.id, b.id);
    EXPECT_NE(a, b);
    EXPECT_TRUE(a.allowedApps.isEmpty());
    EXPECT_TRUE(a.hasDefaultTimings());
    EXPECT_EQ(a.segments(), Schedule::deep(DeepConfig()));
    EXPECT_EQ(Profile(QStringLiteral("P"), SessionMode::pomodoro).segments(), Schedule::pomodoro(PomodoroConfig()));
}

// A profile carries timings for both modes, but only those of its current mode shape the plan.
// Changing the deep break in a pomodoro profile makes the timings non-default and leaves
// segments() as it was.
TEST(Profile, DefaultTimingsLookAtBothModes)
{
    Profile p(QStringLiteral("P"), SessionMode::pomodoro);
    const auto before = p.segments();
    p.deep.breakMinutes = 7;
    EXPECT_FALSE(p.hasDefaultTimings());
    EXPECT_EQ(p.segments(), before);

    // By now each mode has one changed value, so a reset that handled only the current mode would
    // leave pomodoro.workMinutes at 50 and fail. The reset must not touch the mode itself.
    p.mode = SessionMode::deep;
    p.pomodoro.workMinutes = 50;
    p.resetTimings();
    EXPECT_TRUE(p.hasDefaultTimings());
    EXPECT_EQ(p.mode, SessionMode::deep);
}

// The key count of 7 fails when a key is added or dropped, which is a reminder that stored
// profiles change with it. The id is written in upper case in the 36-character form, hyphens
// included and braces left out.
TEST(Profile, JsonHasEveryKeyAndRoundTrips)
{
    Profile p(QStringLiteral("کار"), SessionMode::pomodoro);
    QJsonObject o = toJson(p).toObject();
    EXPECT_EQ(o.keys().size(), 7);
    EXPECT_EQ(o.value("allowedApps").toArray().size(), 0);
    EXPECT_EQ(o.value("pomodoro").toObject().value("workMinutes").toInteger(), 25);
    EXPECT_EQ(o.value("deep").toObject().value("totalMinutes").toInteger(), 180);
    EXPECT_EQ(o.value("id").toString(), o.value("id").toString().toUpper());
    EXPECT_EQ(o.value("id").toString().size(), 36);

    p.allowedApps = {{QStringLiteral("org.gnome.Terminal"), QStringLiteral("Terminal")}};
    p.allowedDomains = {QStringLiteral("example.org")};
    // A negative interval makes no sense as a plan but must come back unchanged: the reader checks
    // that minutes are whole numbers and leaves their range alone.
    p.deep.breakEveryMinutes = -3;
    EXPECT_EQ(roundTrip(p), p);
}

// Unknown keys are ignored, while a missing key, a null, a wrong type or an unknown mode refuses
// the profile. Each row starts from a valid object and breaks one thing, so a refusal can be
// traced to that edit.
TEST(Profile, StrictReading)
{
    const QJsonObject good = toJson(Profile(QStringLiteral("x"), SessionMode::deep)).toObject();
    Profile out;

    QJsonObject extra = good;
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
             // QJsonObject has value semantics, so the nested object is copied out, changed and
             // stored back. Changing only the copy would leave the profile valid and the row would
             // fail.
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
        // A fresh copy for each row keeps one edit from leaking into the next, where it could
        // cause the refusal on its own.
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

// Raw values match by exact case, and text that names no mode, the empty string included, gives
// nullopt with no fallback mode. The waits are in seconds: three minutes for deep and one for
// pomodoro.
TEST(SessionMode, RawValuesAndWaits)
{
    EXPECT_EQ(sessionMode::fromRawValue("deep"), SessionMode::deep);
    EXPECT_EQ(sessionMode::fromRawValue("DEEP"), std::nullopt);
    EXPECT_EQ(sessionMode::fromRawValue(""), std::nullopt);
    EXPECT_EQ(sessionMode::exitWaitSeconds(SessionMode::deep), 180.0);
    EXPECT_EQ(sessionMode::exitWaitSeconds(SessionMode::pomodoro), 60.0);
}

// ---- running sessions and records

ActiveSession pomodoroSession()
{
    // The default plan runs 130 minutes: four work blocks of 25 minutes and 30 minutes of breaks.
    // Every call makes a session with a new id, so a test that compares ids has to keep hold of
    // one session.
    return ActiveSession(QStringLiteral("Work"), SessionMode::pomodoro, QStringLiteral("write"), T0,
                         Schedule::pomodoro(PomodoroConfig()), {QStringLiteral("code")}, {});
}

ActiveSession deepSession()
{
    // The default deep plan runs 180 minutes, of which 170 are work. The intent is a null string,
    // which lets the record tests cover a session without a stated goal.
    return ActiveSession(QStringLiteral("Lang"), SessionMode::deep, QString(), T0, Schedule::deep(DeepConfig()), {},
                         {});
}

// The end of the plan is the start plus the sum of the segments, in seconds. All work counts as
// done once the last work block has ended, even while a break is still to come: minute 120 of the
// 130-minute plan already qualifies.
TEST(ActiveSession, DerivedValues)
{
    const ActiveSession s = pomodoroSession();
    EXPECT_EQ(s.attempts, 0);
    EXPECT_TRUE(s.hiddenBundleIDs.isEmpty());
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
    // With no segments the plan ends where it starts, and there is no work left to wait for, so
    // the answer is true from the first instant.
    ActiveSession empty = s;
    empty.segments.clear();
    EXPECT_EQ(empty.plannedEnd(), T0);
    EXPECT_TRUE(empty.isAllWorkDone(T0));
}

// The fraction is the time left over the whole plan, breaks included: at minute 27 it is (130 -
// 27) / 130. It is held between 0 and 1, so a clock ten minutes before the start gives 1 and one
// far past the end gives 0.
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
    // An empty plan and a plan of zero length both have a total of 0. The result must be 0.0 for
    // them, where a plain division would give NaN.
    ActiveSession empty = s;
    empty.segments.clear();
    EXPECT_EQ(empty.remainingFraction(T0), 0.0);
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
    // This value has no exact binary form, so it survives only if the number is written with
    // enough digits to restore the same double.
    s.startedAt = 781234567.891234;
    EXPECT_EQ(roundTrip(s), s);

    QJsonObject o = toJson(s).toObject();
    QJsonArray segs = o["segments"].toArray();
    // One segment of an unknown kind refuses the whole session; it is not dropped from the plan,
    // which would silently shorten it.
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
    // Everything below edits this object, so the test stops here if it cannot be read. Otherwise
    // the refusals would pass for the wrong reason.
    ASSERT_TRUE(fromJson(good, out));

    const auto segments = [](std::initializer_list<std::pair<const char *, double>> list) {
        QJsonArray a;
        for (const auto &[kind, duration] : list)
            a.append(QJsonObject{{"kind", kind}, {"duration", duration}});
        return a;
    };
    // One-second blocks keep the total tiny, so the two rows that use this helper depend on the
    // number of blocks and not on the plan's length.
    const auto blocks = [](qsizetype count) {
        QJsonArray a;
        for (qsizetype i = 0; i < count; ++i)
            a.append(QJsonObject{{"kind", "work"}, {"duration", 1}});
        return a;
    };
    struct Edit {
        const char *name;
        std::function<void(QJsonObject &)> apply;
        // Rows are refused unless they say otherwise, which is why only the accepted ones carry a
        // trailing true.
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
    // Each required key gives two edits, one that removes it and one that sets it to null, so 11
    // keys make 22 rows. Both rows carry the key's name in the trace. The key is captured by value
    // because the loop variable changes before the edits run.
    std::vector<Edit> edits;
    for (const char *key : required) {
        edits.push_back({key, [key](QJsonObject &o) { o.remove(key); }});
        edits.push_back({key, [key](QJsonObject &o) { o[key] = QJsonValue(); }});
    }
    // These rows cover wrong types and the limits of a plan. Limits come in pairs:
    // kMaxSegmentSeconds and kMaxSegments themselves are accepted, one more of either is refused.
    // The lambdas that capture by reference use the two helpers above, so they may run only inside
    // this test.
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
             o["segments"] = segments({{"work", 1500}, {"shortBreak", -300}});
         }},
        {"overflowingTotal",
         [&](QJsonObject &o) {
             // Each duration is a finite double, but their sum of 2e308 exceeds the largest
             // double, about 1.8e308, and becomes infinity.
             o["segments"] = segments({{"work", 1e308}, {"work", 1e308}});
         }},
        {"longerThanAnyPlan",
         [&](QJsonObject &o) {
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
        QJsonObject edited = good;
        e.apply(edited);
        EXPECT_EQ(fromJson(edited, out), e.accepted);
    }
    // A list holding one valid session is not itself a session; the reader must not unwrap it.
    EXPECT_FALSE(fromJson(QJsonArray{good}, out));
}

// Ties plan building to the check made on stored plans. If a builder could exceed the bounds, a
// session started from such settings could not be read back. The settings of a million ask for far
// more than a plan may hold, so the builders have to limit what they produce.
TEST(Schedule, EveryPlanItBuildsIsWithinTheBoundsOfAStoredPlan)
{
    PomodoroConfig longest;
    longest.workMinutes = longest.shortBreakMinutes = longest.longBreakMinutes = 1'000'000;
    longest.totalCycles = 1'000'000;
    longest.cyclesBeforeLongBreak = 2;
    DeepConfig finest;
    finest.totalMinutes = 1'000'000;
    finest.breakEveryMinutes = 1;
    finest.breakMinutes = 1;
    // After the first work stretch one minute of the total is left, while the break asks for the
    // full maximum. This tests how the end of a plan is cut when the remainder is shorter than the
    // next block.
    DeepConfig lastBlockTakesTheRest;
    lastBlockTakesTheRest.totalMinutes = Schedule::kMaxMinutes;
    lastBlockTakesTheRest.breakEveryMinutes = Schedule::kMaxMinutes - 1;
    lastBlockTakesTheRest.breakMinutes = Schedule::kMaxMinutes;
    for (const QList<Segment> &plan : {Schedule::pomodoro(longest), Schedule::deep(finest),
                                       Schedule::deep(lastBlockTakesTheRest), Schedule::pomodoro(PomodoroConfig())}) {
        // The size is printed on failure because the loop has no names for its plans.
        EXPECT_TRUE(Schedule::isWithinBounds(plan)) << plan.size();
    }
}

// One way a session can end and the credit it should earn. The end is in minutes after the start,
// the focused time in seconds. Rounds are nullopt for deep sessions, which count no rounds,
// whereas a pomodoro session aborted at once has 0.
struct CreditCase {
    const char *name;
    bool deep;
    double endMinutes;
    SessionOutcome outcome;
    std::optional<qint64> rounds;
    double focused;
};

// Test names show the case's name, not its bytes.
void PrintTo(const CreditCase &c, std::ostream *os)
{
    *os << c.name;
}

class RecordCredit : public ::testing::TestWithParam<CreditCase> {};

// The record is computed from the session's plan and the end time alone. It keeps the session's
// id, so the two can be matched afterwards. Focused time is compared with a small tolerance
// because it comes from subtracting large instants.
TEST_P(RecordCredit, CreditsWork)
{
    const CreditCase &c = GetParam();
    const ActiveSession s = c.deep ? deepSession() : pomodoroSession();
    const SessionRecord r(s, T0 + c.endMinutes * 60, c.outcome, std::nullopt);
    EXPECT_EQ(r.completedRounds, c.rounds);
    EXPECT_NEAR(r.focusedSeconds, c.focused, 1e-6);
    EXPECT_EQ(r.id, s.id);
}

// Pomodoro work is credited by finished block: at minute 40 the second block is under way, so only
// the first 25 minutes count. That block ends at minute 55; stopping 5 ms earlier still earns it,
// 20 ms earlier does not. Deep work is credited to the second: at minute 90, 60 minutes before the
// 5-minute break and 25 after it make 5100. The case names become test names, so they must be
// unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Records, RecordCredit,
    ::testing::Values(CreditCase{"abortedInSecondBlock", false, 40, SessionOutcome::aborted, 1, 1500},
                      CreditCase{"abortedJustBeforeSecondEnd", false, 55 - 0.005 / 60, SessionOutcome::aborted, 2,
                                 3000},
                      CreditCase{"abortedTooEarly", false, 55 - 0.02 / 60, SessionOutcome::aborted, 1, 1500},
                      CreditCase{"completedEarly", false, 120, SessionOutcome::completed, 4, 6000},
                      CreditCase{"abortedAtOnce", false, 0, SessionOutcome::aborted, 0, 0},
                      CreditCase{"deepInLockedBreak", true, 62, SessionOutcome::aborted, std::nullopt, 3600},
                      CreditCase{"deepInSecondBlock", true, 90, SessionOutcome::aborted, std::nullopt, 5100},
                      CreditCase{"deepCompleted", true, 180, SessionOutcome::completed, std::nullopt, 10200}),
    [](const auto &info) { return std::string(info.param.name); });

// Goes through the encoded bytes, so the tests look at what a file would contain. If encoding
// fails, the expectation reports it and the caller gets an empty object.
QJsonObject recordObject(const SessionRecord &r)
{
    const auto bytes = encodeJson(r);
    EXPECT_TRUE(bytes);
    return QJsonDocument::fromJson(bytes.value_or("{}")).object();
}

// Turns an edited object back into bytes, because records are read by the byte decoder here and
// not by fromJson.
bool readRecord(const QJsonObject &o, SessionRecord &out)
{
    return decodeJson(QJsonDocument(o).toJson(QJsonDocument::Compact), out);
}

// An encoding failure becomes empty input, which the decoder refuses, so it shows up as a failed
// expectation and not as access to an empty optional.
SessionRecord recordRoundTrip(const SessionRecord &r)
{
    SessionRecord back;
    EXPECT_TRUE(decodeJson(encodeJson(r).value_or(""), back));
    return back;
}

// An absent optional is left out of the file, not written as null. The odd microsecond in the end
// time also checks that the focused seconds come back exactly.
TEST(SessionRecord, OptionalKeysAreOmittedAndRead)
{
    SessionRecord deep(deepSession(), T0 + 600.000001, SessionOutcome::aborted, std::nullopt);
    const QJsonObject o = recordObject(deep);
    EXPECT_FALSE(o.contains("exitReason"));
    EXPECT_FALSE(o.contains("completedRounds"));
    EXPECT_EQ(o.value("id").toString(), json::uuidText(deep.id));
    EXPECT_EQ(recordRoundTrip(deep), deep);

    // A null QString inside the optional is still a given reason, though an empty one. The key
    // must be written and read back as a present value, or "no reason asked" and "empty reason"
    // would merge.
    SessionRecord withReason(pomodoroSession(), T0 + 600, SessionOutcome::aborted, QString());
    EXPECT_TRUE(recordObject(withReason).contains("exitReason"));
    EXPECT_EQ(recordRoundTrip(withReason).exitReason, std::optional<QString>(QString()));
    // This mixes a quote, a backslash, a tab, a control character, a line separator and a
    // character that needs a surrogate pair, so both escaping and UTF-8 conversion are exercised
    // in one text.
    withReason.exitReason = QStringLiteral("a \"call\"\\ from\tthe school \u2028 \U0001F600 \x01");
    EXPECT_EQ(recordRoundTrip(withReason), withReason);

    SessionRecord out;
    ASSERT_TRUE(readRecord(o, out));
    EXPECT_EQ(out, deep);

    struct Edit {
        const char *name;
        std::function<void(QJsonObject &)> apply;
        bool ok;
    };
    // Null counts as absent for the two optional keys and is refused for a required one. An
    // optional key that is present must still have the right type, so rounds of 1.5 or "2" refuse
    // the record. An id may be in lower case but needs its hyphens.
    const Edit edits[] = {
        {"missingFocused", [](QJsonObject &x) { x.remove("focusedSeconds"); }, false},
        {"nullIntent", [](QJsonObject &x) { x["intent"] = QJsonValue(); }, false},
        {"outcomeCapitalised", [](QJsonObject &x) { x["outcome"] = "Completed"; }, false},
        {"roundsWithFraction", [](QJsonObject &x) { x["completedRounds"] = 1.5; }, false},
        {"roundsAsText", [](QJsonObject &x) { x["completedRounds"] = "2"; }, false},
        {"attemptsAsBool", [](QJsonObject &x) { x["attempts"] = true; }, false},
        {"badId", [](QJsonObject &x) { x["id"] = "6B29FC40CA471067B31D00DD010662DA"; }, false},
        {"nullReason", [](QJsonObject &x) { x["exitReason"] = QJsonValue(); }, true},
        {"nullRounds", [](QJsonObject &x) { x["completedRounds"] = QJsonValue(); }, true},
        {"unknownNested",
         [](QJsonObject &x) {
             x["extra"] = QJsonObject{{"a", QJsonArray{1, "b", QJsonValue()}}};
         },
         true},
        {"lowerCaseId", [](QJsonObject &x) { x["id"] = x["id"].toString().toLower(); }, true},
    };
    for (const Edit &e : edits) {
        SCOPED_TRACE(e.name);
        QJsonObject edited = o;
        e.apply(edited);
        EXPECT_EQ(readRecord(edited, out), e.ok);
    }
}

// Reading a list is all or nothing: a single record without one required key refuses the whole
// text, and so does anything left over after the closing bracket.
TEST(SessionRecord, WholeHistoryFailsOnOneBadRecordOrTrailingGarbage)
{
    const SessionRecord a(pomodoroSession(), T0 + 60, SessionOutcome::completed, std::nullopt);
    QJsonObject bad = recordObject(a);
    bad.remove("returns");
    QList<SessionRecord> list;
    EXPECT_FALSE(decodeJson(QJsonDocument(QJsonArray{recordObject(a), bad}).toJson(), list));
    EXPECT_TRUE(decodeJson(QJsonDocument(QJsonArray{recordObject(a)}).toJson(QJsonDocument::Indented), list));
    EXPECT_EQ(list, QList<SessionRecord>{a});
    // These cover empty input, an unclosed list, trailing text, a stray comma, a record without
    // keys, a top level that is not a list, and elements that are not objects.
    const QByteArray malformed[] = {"", "[", "[]x", "[,]", "[{}]", "{}", "[1]", "[null]"};
    for (const QByteArray &m : malformed) {
        SCOPED_TRACE(m.constData());
        EXPECT_FALSE(decodeJson(m, list));
    }
    // White space around and inside the brackets is allowed. The list held records from the
    // earlier read, so its being empty afterwards shows that a successful read replaces the
    // contents and does not append.
    EXPECT_TRUE(decodeJson(QByteArray(" [ ] "), list));
    EXPECT_TRUE(list.isEmpty());
}

// A damaged byte inside a text costs that character, not the history: the one lenient rule
// of the history reader (the other files refuse invalid UTF-8).
TEST(SessionRecord, HistoryKeepsRecordsWithInvalidUtf8InsideATextAsReplacementCharacters)
{
    SessionRecord a(pomodoroSession(), T0 + 60, SessionOutcome::completed, std::nullopt);
    a.intent = QStringLiteral("goalXmark");
    QByteArray bytes = QJsonDocument(QJsonArray{recordObject(a)}).toJson(QJsonDocument::Compact);
    // Points at the X after "goal". If the text were not found, indexOf would give -1 and this
    // would be 3, which the assertion below catches before a wrong byte is overwritten.
    const qsizetype at = bytes.indexOf("goalXmark") + 4;
    ASSERT_GT(at, 4);
    bytes[at] = char(0xFF); // never valid in UTF-8

    QList<SessionRecord> list;
    ASSERT_TRUE(decodeJson(bytes, list));
    ASSERT_EQ(list.size(), 1);
    // Exactly one replacement character stands for the one bad byte, and the letters on both sides
    // survive.
    EXPECT_EQ(list[0].intent, QStringLiteral("goal\uFFFDmark"));
    EXPECT_EQ(list[0].id, a.id);

    // Outside a string the same byte is still malformed JSON.
    QByteArray outside = QJsonDocument(QJsonArray{recordObject(a)}).toJson(QJsonDocument::Compact);
    // Position 1 is just after the opening bracket, where a value should begin, so the byte
    // belongs to no text that could absorb it.
    outside.insert(1, char(0xFF));
    EXPECT_FALSE(decodeJson(outside, list));
}

// A leading byte order mark is skipped. Unknown keys are skipped too, but only to a limited depth:
// 100 nested lists are accepted and 200,000 are refused, so the limit may move between those two
// without breaking this test.
TEST(SessionRecord, OddButValidFilesAndHostileNesting)
{
    const SessionRecord a(pomodoroSession(), T0 + 60, SessionOutcome::completed, std::nullopt);
    const QByteArray plain = encodeJson(QList<SessionRecord>{a}).value_or("");
    QList<SessionRecord> list;
    // A byte order mark in front, as some editors write it.
    EXPECT_TRUE(decodeJson(QByteArray("\xEF\xBB\xBF") + plain, list));
    EXPECT_EQ(list, QList<SessionRecord>{a});

    // An unknown key nested far deeper than any real file fails cleanly instead of
    // exhausting the stack.
    QByteArray deep = QByteArray("[{\"extra\":") + QByteArray(200'000, '[') + QByteArray(200'000, ']') + "}]";
    EXPECT_FALSE(decodeJson(deep, list));
    QByteArray shallow = QJsonDocument(QJsonArray{recordObject(a)}).toJson(QJsonDocument::Compact);
    // Index 2 is just past the opening "[{", so the added member and its trailing comma land in
    // front of the record's first key and the text stays valid JSON.
    shallow.insert(1 + 1, QByteArray("\"extra\":") + QByteArray(100, '[') + QByteArray(100, ']') + ",");
    EXPECT_TRUE(decodeJson(shallow, list));
}

// Persian takes two bytes a letter in the file: a text read from it keeps no room for the
// bytes it did not need, in a history of tens of thousands of goals.
TEST(SessionRecord, TextsOutsideAsciiAreReadWithoutUnusedRoom)
{
    SessionRecord r(pomodoroSession(), T0 + 60, SessionOutcome::aborted, QStringLiteral("تماس تلفنی"));
    r.profileName = QStringLiteral("کار عمیق");
    r.intent = QStringLiteral("نوشتن فصل سوم گزارش سالانه");
    QList<SessionRecord> read;
    ASSERT_TRUE(decodeJson(encodeJson(QList<SessionRecord>{r}).value_or(""), read));
    ASSERT_EQ(read, QList<SessionRecord>{r});
    for (const QString &text : {read[0].profileName, read[0].intent, *read[0].exitReason}) {
        SCOPED_TRACE(text.toStdString());
        // The intent has 26 characters and takes 48 bytes in UTF-8. A string sized by the byte
        // count would keep room for 22 more characters and fail here, while a few spare ones are
        // tolerated.
        EXPECT_LE(text.capacity() - text.size(), 8);
    }
}

// Texts are written straight into the file's buffer: a half of a surrogate pair, which no
// file can hold, becomes U+FFFD and the file stays readable; texts longer than the buffer
// has room for, and thousands of records, come back whole.
TEST(SessionRecord, EveryTextIsWrittenAsValidUtf8WhateverItsLength)
{
    // The three broken texts place the lone half before another letter, at the very start and at
    // the very end. The last one matters because a writer that looks ahead for the second half
    // must not run past the text.
    const QString loneHigh = QStringLiteral("a") + QChar(0xD83D) + QStringLiteral("b");
    const QString loneLow = QChar(0xDE00) + QStringLiteral("end");
    const QString trailingHigh = QStringLiteral("end") + QChar(0xD83D);
    // The long rows grow when written: 20,000 Persian letters take 40,000 bytes, and 5,000 quotes
    // take 10,000 once escaped. A buffer sized by the character count would be too small for both.
    const struct {
        QString written, read;
    } texts[] = {
        {loneHigh, QStringLiteral("a\uFFFDb")},
        {loneLow, QStringLiteral("\uFFFDend")},
        {trailingHigh, QStringLiteral("end\uFFFD")},
        {QString(20'000, QChar(0x0633)), QString(20'000, QChar(0x0633))},
        {QString(5'000, QLatin1Char('"')), QString(5'000, QLatin1Char('"'))},
    };
    for (const auto &t : texts) {
        // Only the first 20 characters go into the trace, which keeps a failure in a long row
        // readable.
        SCOPED_TRACE(t.written.left(20).toStdString());
        // The same text is used as exit reason and as intent, so both an optional and a required
        // field are checked.
        SessionRecord r(pomodoroSession(), T0 + 60, SessionOutcome::aborted, t.written);
        r.intent = t.written;
        QList<SessionRecord> read;
        ASSERT_TRUE(decodeJson(encodeJson(QList<SessionRecord>{r}).value_or(""), read));
        ASSERT_EQ(read.size(), 1);
        EXPECT_EQ(read[0].intent, t.read);
        EXPECT_EQ(read[0].exitReason, t.read);
    }

    // Each record has its own number in the intent and its own end time, so a lost, repeated or
    // swapped record makes the lists differ.
    QList<SessionRecord> many;
    for (int i = 0; i < 5'000; ++i) {
        SessionRecord r(pomodoroSession(), T0 + 60 * i, SessionOutcome::completed, std::nullopt);
        r.intent = QStringLiteral("goal %1 \"quoted\" سلام").arg(i);
        many.append(r);
    }
    QList<SessionRecord> read;
    ASSERT_TRUE(decodeJson(encodeJson(many).value_or(""), read));
    EXPECT_EQ(read, many);
}

// JSON has no form for NaN. Encoding gives no bytes at all, so the caller cannot store a list with
// a null or a made-up number in that place.
TEST(SessionRecord, NumbersJsonCannotExpressAreRefused)
{
    SessionRecord r(pomodoroSession(), T0, SessionOutcome::completed, std::nullopt);
    r.focusedSeconds = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(encodeJson(QList<SessionRecord>{r}));
}

// Durations no session can have: the record is refused, so a history reader skips and
// counts it like any damaged record instead of drawing it.
TEST(SessionRecord, ImpossibleDurationsAreRefused)
{
    // The base record supplies the other fields; each row overwrites its two times and its focused
    // seconds, so the rows depend only on those three numbers.
    const SessionRecord base = testRecords::record(QStringLiteral("p"), T0, 1500, 1);
    const double span = base.endedAt - base.startedAt;
    const double longest = Schedule::kMaxPlanSeconds;
    struct Case {
        const char *name;
        double startedAt;
        double endedAt;
        double focused;
        bool ok;
    };
    // Focused time must not be negative, must fit the span between start and end, and must not
    // exceed the longest plan. Half a second past the span passes, a minute does not. In
    // aTrillionSeconds the work fits its span of 2e12 seconds, so only the plan limit can refuse
    // it. When the end lies before the start, only zero work is accepted.
    const Case cases[] = {
        {"ordinary", T0, T0 + span, 1500, true},
        {"noWork", T0, T0 + span, 0, true},
        {"allOfTheSpan", T0, T0 + span, span, true},
        {"aHairPastTheSpan", T0, T0 + span, span + 0.5, true},
        {"negative", T0, T0 + span, -1, false},
        {"longerThanTheSpan", T0, T0 + span, span + 60, false},
        {"aTrillionSeconds", T0, T0 + 2e12, 1e12, false},
        {"largestDouble", T0, T0 + span, 1.7e308, false},
        {"longestPlan", 0, longest, longest, true},
        {"pastTheLongestPlan", 0, 2 * longest, longest * 1.001, false},
        // A clock set back during a session ends it before it began, with no work credited.
        {"clockSetBackNoWork", T0, T0 - 600, 0, true},
        {"clockSetBackWithWork", T0, T0 - 600, 300, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The numbers are edited in the JSON object and not in a SessionRecord, so the check under
        // test is the one made while reading.
        QJsonObject o = recordObject(base);
        o["startedAt"] = c.startedAt;
        o["endedAt"] = c.endedAt;
        o["focusedSeconds"] = c.focused;
        SessionRecord out;
        EXPECT_EQ(readRecord(o, out), c.ok);
    }
}

// What the program records itself it can always read back, even from a plan that was
// made in memory without the plan rules' bounds.
TEST(SessionRecord, RecordsMadeHereAreAlwaysReadable)
{
    // The first plan has one absurdly long block; the second has blocks of legal length but ten
    // more than a stored plan may hold. Sessions built directly in memory accept both, so the
    // record's constructor has to limit the credit itself.
    const QList<Segment> hugeWork{{SegmentKind::work, 1e300}};
    const QList<Segment> manyWeeks(Schedule::kMaxSegments + 10,
                                   Segment{SegmentKind::work, Schedule::kMaxSegmentSeconds});
    for (const QList<Segment> &plan : {hugeWork, manyWeeks}) {
        const ActiveSession s(QStringLiteral("p"), SessionMode::pomodoro, QString(), T0, plan, {}, {});
        // The ends are one minute in, unimaginably late, and a minute before the start. Together
        // they test that credit is held to the elapsed time, to the longest plan, and to zero when
        // the clock went backwards.
        for (const double end : {T0 + 60, T0 + 1e300, T0 - 60}) {
            const SessionRecord r(s, end, SessionOutcome::completed, std::nullopt);
            SCOPED_TRACE(end - T0);
            EXPECT_TRUE(r.hasPossibleDurations());
            SessionRecord back;
            EXPECT_TRUE(decodeJson(encodeJson(r).value_or(""), back));
        }
    }
}

// ---- settings

TEST(AppSettings, DefaultsWrittenInFull)
{
    // Every setting is written even when it has its default value. Comparing whole objects also
    // catches an extra key, while the order of the keys does not matter.
    const QJsonObject o = toJson(AppSettings()).toObject();
    EXPECT_EQ(
        o,
        parse(
            R"({"useFocusShortcuts":false,"focusOnShortcut":"gsettings set org.gnome.desktop.notifications show-banners false",
        "focusOffShortcut":"gsettings set org.gnome.desktop.notifications show-banners true",
        "showFloatingTimer":true,"showQuoteBackdrop":true,"language":"fa","colorTheme":"dusk","lockPhoneToo":false})")
            .toObject());
}

// Settings are read leniently where a default can stand in: missing keys, a null shortcut and an
// unknown or mistyped language or theme fall back. A switch that is not a boolean, or a shortcut
// that is neither text nor null, refuses the whole object.
TEST(AppSettings, TolerantReading)
{
    AppSettings custom;
    custom.language = AppLanguage::german;
    custom.colorTheme = ColorTheme::aurora;
    custom.lockPhoneToo = true;
    custom.focusOnShortcut = QString();

    struct Row {
        const char *json;
        bool ok;
        AppSettings expected;
    };
    AppSettings englishNoTimer;
    englishNoTimer.language = AppLanguage::english;
    englishNoTimer.showFloatingTimer = false;
    // An empty shortcut is a value of its own and must not turn into the default command, unlike a
    // missing or null one. QString compares null and empty as equal, so QString() matches the ""
    // in the JSON.
    AppSettings emptyShortcut;
    emptyShortcut.focusOnShortcut = QString();
    AppSettings noBackdrop;
    noBackdrop.showQuoteBackdrop = false;

    const Row rows[] = {
        {"{}", true, AppSettings()},
        {R"({"language":"ar","showFloatingTimer":false})", true,
         [] {
             AppSettings s;
             s.showFloatingTimer = false;
             return s;
         }()},
        {R"({"language":2,"showQuoteBackdrop":false})", true, noBackdrop},
        {R"({"language":"en","showFloatingTimer":false,"colorTheme":"Dawn"})", true, englishNoTimer},
        {R"({"focusOnShortcut":null})", true, AppSettings()},
        {R"({"focusOnShortcut":"Sorvanel On","focusOffShortcut":"Sorvanel Off"})", true, AppSettings()},
        {R"({"focusOnShortcut":""})", true, emptyShortcut},
        {R"({"language":"de","colorTheme":"aurora","lockPhoneToo":true,"focusOnShortcut":"","extra":[1]})", true,
         custom},
        {R"({"showFloatingTimer":"true","language":"en"})", false, AppSettings()},
        {R"({"lockPhoneToo":1})", false, AppSettings()},
        {R"({"focusOffShortcut":false})", false, AppSettings()},
        {R"([])", false, AppSettings()},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.json);
        AppSettings out;
        // The flag also serves the accepted rows: none of them contains this key and all expect
        // false, so a successful read has to replace the whole object and not merely overlay the
        // keys it found.
        out.useFocusShortcuts = true; // must be untouched on failure
        const bool ok = fromJson(parse(r.json), out);
        EXPECT_EQ(ok, r.ok);
        if (ok)
            EXPECT_EQ(out, r.expected);
        else
            EXPECT_TRUE(out.useFocusShortcuts);
    }
    EXPECT_FALSE(fromJson(QJsonValue(QStringLiteral("settings")), custom));
}

// ---- thoughts

TEST(Thought, JsonForm)
{
    // A new thought has no change time, and the key is then left out of the JSON. Both states must
    // survive a round trip.
    Thought t(QStringLiteral("call the bank"), T0);
    EXPECT_FALSE(t.done);
    EXPECT_FALSE(toJson(t).toObject().contains("updatedAt"));
    EXPECT_EQ(roundTrip(t), t);
    t.updatedAt = T0 + 0.5;
    EXPECT_EQ(roundTrip(t), t);

    QJsonObject noDone = toJson(t).toObject();
    // Unlike updatedAt, done has no default on reading, so its absence refuses the thought and
    // with it the whole list.
    noDone.remove("done");
    QList<Thought> list;
    EXPECT_FALSE(fromJson(QJsonArray{toJson(t), noDone}, list));
}

// The thoughts file is read and written by the streamed forms; they must judge and write a
// thought as the object forms do, so files of either kind read the same.
TEST(Thought, StreamedFormAgreesWithTheObjectForm)
{
    // The rows do not state whether a document is valid; the object reader decides and the
    // streamed reader has to agree. They vary key order, letter case of the id, null and missing
    // keys, number forms, unknown keys and wrong types.
    const char *documents[] = {
        R"({"id":"6F1C2B6E-1D3A-4C5B-9E8F-0A1B2C3D4E5F","text":"call","createdAt":1.5,"done":false})",
        R"({"createdAt":1.5,"done":true,"id":"6f1c2b6e-1d3a-4c5b-9e8f-0a1b2c3d4e5f","text":"call","updatedAt":2.25})",
        R"({"id":"6F1C2B6E-1D3A-4C5B-9E8F-0A1B2C3D4E5F","text":"call","createdAt":1,"done":false,"updatedAt":null})",
        R"({"id":"6F1C2B6E-1D3A-4C5B-9E8F-0A1B2C3D4E5F","text":"","createdAt":-3e2,"done":false,"extra":[{"a":1}]})",
        R"({"id":"6F1C2B6E-1D3A-4C5B-9E8F-0A1B2C3D4E5F","text":"call","createdAt":1.5})",
        R"({"id":"6F1C2B6E-1D3A-4C5B-9E8F-0A1B2C3D4E5F","text":"call","createdAt":1.5,"done":0})",
        R"({"id":"6F1C2B6E-1D3A-4C5B-9E8F-0A1B2C3D4E5F","text":7,"createdAt":1.5,"done":false})",
        R"({"id":"6F1C2B6E-1D3A-4C5B-9E8F-0A1B2C3D4E5F","text":"call","createdAt":"1.5","done":false})",
        R"({"id":"6F1C2B6E-1D3A-4C5B-9E8F-0A1B2C3D4E5F","text":"call","createdAt":1.5,"done":false,"updatedAt":"2"})",
        R"({"id":"{6F1C2B6E-1D3A-4C5B-9E8F-0A1B2C3D4E5F}","text":"call","createdAt":1.5,"done":false})",
        R"({"text":"call","createdAt":1.5,"done":false})",
        R"(["call"])",
    };
    for (const char *text : documents) {
        SCOPED_TRACE(text);
        Thought fromObject;
        const bool objectReads = fromJson(parse(text), fromObject);
        Thought streamed;
        // The view takes the length from strlen, so the terminating zero is not part of the
        // document.
        EXPECT_EQ(decodeJson(QByteArrayView(text, qsizetype(std::strlen(text))), streamed), objectReads);
        if (objectReads)
            EXPECT_EQ(streamed, fromObject);
    }

    const QString texts[] = {QStringLiteral("plain"), QStringLiteral("quote \" back\\slash\nnew line\ttab \x01"),
                             QStringLiteral("سلام 😀 Grüße"), QString()};
    for (const QString &t : texts) {
        Thought thought(t, T0);
        // Tying done to the change time covers both values of each in two passes. Resetting
        // updatedAt to nullopt in the first pass makes the writer leave the key out.
        for (const bool updated : {false, true}) {
            thought.updatedAt = updated ? std::optional<Instant>(T0 + 0.5) : std::nullopt;
            thought.done = updated;
            const std::optional<QByteArray> bytes = encodeJson(thought);
            ASSERT_TRUE(bytes);
            // Both forms are compared as parsed objects, so they may differ in spacing and key
            // order but not in keys or values.
            const QJsonObject written = parse(bytes->constData()).toObject();
            EXPECT_EQ(written, toJson(thought).toObject()) << bytes->constData();
        }
    }
}

Thought thoughtAt(const char *text, Instant created)
{
    return Thought(QString::fromUtf8(text), created);
}

// Merging returns a new list only when the incoming message changes something; nullopt means the
// local list stands. A change at T0 + 9 loses to the local one at T0 + 10.
TEST(ThoughtMerging, LaterChangeWins)
{
    Thought local = thoughtAt("local", T0);
    local.updatedAt = T0 + 10;
    PhoneThought incoming = local.message(T0 + 9, false);
    incoming.text = QStringLiteral("phone");

    EXPECT_FALSE(Thought::merging(incoming, {local}).has_value()); // local is newer

    incoming.updatedAt = T0 + 10; // equal times: the phone wins
    // The id is matched as a UUID and not as text: if the letter case counted, this message would
    // be added as a second thought and the size would be 2.
    incoming.id = incoming.id.toUpper();
    const auto merged = Thought::merging(incoming, {local});
    ASSERT_TRUE(merged);
    EXPECT_EQ(merged->size(), 1);
    EXPECT_EQ(merged->first().text, QStringLiteral("phone"));
    EXPECT_EQ(merged->first().updatedAt, T0 + 10);

    // Deleting the only thought gives a present but empty list. That differs from nullopt, which
    // would tell the caller to keep the thought.
    incoming.deleted = true;
    const auto deleted = Thought::merging(incoming, {local});
    ASSERT_TRUE(deleted);
    EXPECT_TRUE(deleted->isEmpty());

    EXPECT_FALSE(Thought::merging(incoming, {}).has_value()); // deleting what is not there
    // An id that is no UUID can be neither matched nor stored, so the message is ignored even
    // though it is no longer a deletion.
    incoming.id = QStringLiteral("not-a-uuid");
    incoming.deleted = false;
    EXPECT_FALSE(Thought::merging(incoming, {local}).has_value());
}

// Thoughts are ordered by creation time, newest first, and equal times keep their order with the
// newcomer last. C shares its time with B, so the result is A, B, C, while D is newer than A and
// comes first.
TEST(ThoughtMerging, NewThoughtsAreSortedNewestFirstStably)
{
    const Thought a = thoughtAt("A", T0 + 3600);
    const Thought b = thoughtAt("B", T0);
    const Thought c = thoughtAt("C", T0);
    const Thought d = thoughtAt("D", T0 + 7200);

    const auto withC = Thought::merging(c.message(T0, false), {a, b});
    ASSERT_TRUE(withC);
    EXPECT_EQ((QStringList{withC->at(0).text, withC->at(1).text, withC->at(2).text}), (QStringList{"A", "B", "C"}));
    const auto withD = Thought::merging(d.message(T0, false), {a, b});
    ASSERT_TRUE(withD);
    EXPECT_EQ(withD->first().text, QStringLiteral("D"));

    // A replaced thought keeps its place even with a new creation time.
    PhoneThought moved = b.message(T0 + 1, false);
    // The new creation time is later than that of A, so sorting again would move the thought to
    // the front. It must stay at index 1.
    moved.createdAt = T0 + 99999;
    const auto replaced = Thought::merging(moved, {a, b});
    ASSERT_TRUE(replaced);
    EXPECT_EQ(replaced->at(1).id, b.id);
}

// changedAt() returns the change time whenever there is one, even if it lies before the creation.
// A message instead carries the time passed to it, T0 + 1 here, and writes its id in lower case,
// unlike the upper-case form used in the profile JSON.
TEST(ThoughtMessage, LowerCaseIdAndGivenTime)
{
    Thought t = thoughtAt("x", T0);
    t.updatedAt = T0 - 5;
    EXPECT_EQ(t.changedAt(), T0 - 5);
    const PhoneThought m = t.message(T0 + 1, true);
    EXPECT_EQ(m.id, m.id.toLower());
    EXPECT_EQ(m.id.size(), 36);
    EXPECT_EQ(m.updatedAt, T0 + 1);
    EXPECT_TRUE(m.deleted);
}

} // namespace
