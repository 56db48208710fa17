// The session records of the history: what each credits, and their JSON form.

#include "core/json_store.h"
#include "core/json_support.h"
#include "core/schedule.h"
#include "core/session_record.h"
#include "tests/core/record_samples.h"
#include "tests/support/session_records.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <ostream>

using namespace recordSamples;

namespace {

// One session end and its expected credit: endMinutes counts from the session's start, focused is
// in seconds, and rounds is empty for deep sessions, which record no rounds.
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

TEST_P(RecordCredit, CreditsWork)
{
    const CreditCase &c = GetParam();
    const ActiveSession s = c.deep ? deepSession() : pomodoroSession();
    const SessionRecord r(s, T0 + c.endMinutes * 60, c.outcome, std::nullopt);
    EXPECT_EQ(r.completedRounds, c.rounds);
    // Compared with a tolerance because adding a small fraction of a minute to T0 rounds in a
    // double; the round count needs none.
    EXPECT_NEAR(r.focusedSeconds, c.focused, 1e-6);
    EXPECT_EQ(r.id, s.id);
}

// A pomodoro credits only whole finished blocks: aborted at 40 minutes it gets 1500 seconds,
// though 10 minutes of the second block were done. An end 0.005 seconds before minute 55 still
// credits both blocks in full, 0.02 seconds does not. Four blocks of 25 with three breaks of 5 are
// over at minute 115, so 120 credits all four. A deep session credits the work done so far without
// its breaks: at minute 90 that is 60 + 25 minutes, or 5100 seconds.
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

// Goes through the real encoder, so tests that edit the object start from what the program writes.
// A failed encoding is reported with EXPECT because GoogleTest's ASSERT macros cannot be used in a
// function that returns a value; the test then goes on with an empty object.
QJsonObject recordObject(const SessionRecord &r)
{
    const auto bytes = encodeJson(r);
    EXPECT_TRUE(bytes);
    return QJsonDocument::fromJson(bytes.value_or("{}")).object();
}

// The decoder takes bytes, so the edited object is serialised again first. Returns whether the
// record was accepted.
bool readRecord(const QJsonObject &o, SessionRecord &out)
{
    return decodeJson(QJsonDocument(o).toJson(QJsonDocument::Compact), out);
}

// A failure is reported here, yet a record is returned all the same, so the caller's own
// comparison may fail as well.
SessionRecord recordRoundTrip(const SessionRecord &r)
{
    SessionRecord back;
    EXPECT_TRUE(decodeJson(encodeJson(r).value_or(""), back));
    return back;
}

TEST(SessionRecord, OptionalKeysAreOmittedAndRead)
{
    // The end time has a tiny fraction of a second, so the equality below also shows that times
    // keep their precision in the file.
    SessionRecord deep(deepSession(), T0 + 600.000001, SessionOutcome::aborted, std::nullopt);
    const QJsonObject o = recordObject(deep);
    EXPECT_FALSE(o.contains("exitReason"));
    EXPECT_FALSE(o.contains("completedRounds"));
    EXPECT_EQ(o.value("id").toString(), json::uuidText(deep.id));
    EXPECT_EQ(recordRoundTrip(deep), deep);

    // An empty reason is not the same as none: the key must be written and read back as an empty
    // text, not as a missing value.
    SessionRecord withReason(pomodoroSession(), T0 + 600, SessionOutcome::aborted, QString());
    EXPECT_TRUE(recordObject(withReason).contains("exitReason"));
    EXPECT_EQ(recordRoundTrip(withReason).exitReason, std::optional<QString>(QString()));
    // Mixes characters that JSON must escape (quote, backslash, tab, a control character) with a
    // line separator and an emoji that takes two UTF-16 units.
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
    // Null stands for absence in the optional keys, so it passes for the reason and the rounds but
    // not for the required intent. Counts must be whole JSON numbers, not text or booleans, and
    // outcome names are matched by case. An id may be in lower case but needs its separators.
    // Unknown keys are skipped.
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
             // Nested on purpose: the reader has to skip the whole value, not just one token, to
             // find the next key.
             x["extra"] = QJsonObject{{"a", QJsonArray{1, "b", QJsonValue()}}};
         },
         true},
        {"lowerCaseId", [](QJsonObject &x) { x["id"] = x["id"].toString().toLower(); }, true},
    };
    for (const Edit &e : edits) {
        SCOPED_TRACE(e.name);
        // Each edit works on a fresh copy; otherwise the first broken key would make the later
        // cases fail too.
        QJsonObject edited = o;
        e.apply(edited);
        EXPECT_EQ(readRecord(edited, out), e.ok);
    }
}

TEST(SessionRecord, WholeHistoryFailsOnOneBadRecordOrTrailingGarbage)
{
    const SessionRecord a(pomodoroSession(), T0 + 60, SessionOutcome::completed, std::nullopt);
    QJsonObject bad = recordObject(a);
    // A good record comes first in the list below, so the failure shows that one missing required
    // key refuses the whole list.
    bad.remove("returns");
    QList<SessionRecord> list;
    EXPECT_FALSE(decodeJson(QJsonDocument(QJsonArray{recordObject(a), bad}).toJson(), list));
    EXPECT_TRUE(decodeJson(QJsonDocument(QJsonArray{recordObject(a)}).toJson(QJsonDocument::Indented), list));
    EXPECT_EQ(list, QList<SessionRecord>{a});
    const QByteArray malformed[] = {"", "[", "[]x", "[,]", "[{}]", "{}", "[1]", "[null]"};
    for (const QByteArray &m : malformed) {
        SCOPED_TRACE(m.constData());
        EXPECT_FALSE(decodeJson(m, list));
    }
    // Space around and inside the array is allowed, and an empty history is a success, with
    // nothing left of the record read into this list earlier.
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
    // Points at the X. The marker is plain ASCII, so four characters are also four bytes.
    const qsizetype at = bytes.indexOf("goalXmark") + 4;
    // indexOf gives -1 when the marker is missing, which would make this 3; the check stops the
    // test before the wrong byte is overwritten.
    ASSERT_GT(at, 4);
    bytes[at] = char(0xFF); // never valid in UTF-8

    QList<SessionRecord> list;
    ASSERT_TRUE(decodeJson(bytes, list));
    ASSERT_EQ(list.size(), 1);
    // The one bad byte becomes one replacement character, and the letters on both sides stay.
    EXPECT_EQ(list[0].intent, QStringLiteral("goal\uFFFDmark"));
    EXPECT_EQ(list[0].id, a.id);

    // Outside a string the same byte is still malformed JSON.
    QByteArray outside = QJsonDocument(QJsonArray{recordObject(a)}).toJson(QJsonDocument::Compact);
    // Position 1 lies between the opening bracket and the record, outside any string.
    outside.insert(1, char(0xFF));
    EXPECT_FALSE(decodeJson(outside, list));
}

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
    // Position 2 is just after the "[{" of the compact form, so the extra key becomes the first of
    // the record and the added comma joins it to the rest. A hundred levels are still accepted.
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
    // The reason can be dereferenced because the equality above has shown that it was read.
    for (const QString &text : {read[0].profileName, read[0].intent, *read[0].exitReason}) {
        SCOPED_TRACE(text.toStdString());
        // The goal shows the difference best: its 26 characters take 48 bytes, so a text sized by
        // bytes would keep room for 22 unused characters.
        EXPECT_LE(text.capacity() - text.size(), 8);
    }
}

// Texts are written straight into the file's buffer: a half of a surrogate pair, which no
// file can hold, becomes U+FFFD and the file stays readable; texts longer than the buffer
// has room for, and thousands of records, come back whole.
TEST(SessionRecord, EveryTextIsWrittenAsValidUtf8WhateverItsLength)
{
    const QString loneHigh = QStringLiteral("a") + QChar(0xD83D) + QStringLiteral("b");
    const QString loneLow = QChar(0xDE00) + QStringLiteral("end");
    const QString trailingHigh = QStringLiteral("end") + QChar(0xD83D);
    // What goes in and what must come back. Only the unpaired halves change, one replacement
    // character for each; the long texts return as they were. Those grow when written: 20,000
    // letters take two bytes each, and each of the 5,000 quotes gains a backslash.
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
        // Cut to 20 characters so that a failure doesn't print thousands of letters.
        SCOPED_TRACE(t.written.left(20).toStdString());
        // The same text goes into the reason and the goal, so both a plain and an optional field
        // are covered.
        SessionRecord r(pomodoroSession(), T0 + 60, SessionOutcome::aborted, t.written);
        r.intent = t.written;
        QList<SessionRecord> read;
        ASSERT_TRUE(decodeJson(encodeJson(QList<SessionRecord>{r}).value_or(""), read));
        ASSERT_EQ(read.size(), 1);
        EXPECT_EQ(read[0].intent, t.read);
        EXPECT_EQ(read[0].exitReason, t.read);
    }

    QList<SessionRecord> many;
    for (int i = 0; i < 5'000; ++i) {
        SessionRecord r(pomodoroSession(), T0 + 60 * i, SessionOutcome::completed, std::nullopt);
        // The number makes each goal different, so a lost, repeated or swapped record breaks the
        // comparison below; the quotes and Persian letters make each one need escapes and
        // multi-byte characters.
        r.intent = QStringLiteral("goal %1 \"quoted\" سلام").arg(i);
        many.append(r);
    }
    QList<SessionRecord> read;
    ASSERT_TRUE(decodeJson(encodeJson(many).value_or(""), read));
    EXPECT_EQ(read, many);
}

TEST(SessionRecord, NumbersJsonCannotExpressAreRefused)
{
    SessionRecord r(pomodoroSession(), T0, SessionOutcome::completed, std::nullopt);
    r.focusedSeconds = std::numeric_limits<double>::quiet_NaN();
    // One such number makes the whole encoding fail, rather than being written as null or zero.
    EXPECT_FALSE(encodeJson(QList<SessionRecord>{r}));
}

// Durations no session can have: the record is refused, so a history reader skips and
// counts it like any damaged record instead of drawing it.
TEST(SessionRecord, ImpossibleDurationsAreRefused)
{
    const SessionRecord base = testRecords::record(QStringLiteral("p"), T0, 1500, 1);
    // The time between start and end, which limits the focused time in most of the cases below.
    const double span = base.endedAt - base.startedAt;
    const double longest = Schedule::kMaxPlanSeconds;
    struct Case {
        const char *name;
        double startedAt;
        double endedAt;
        double focused;
        bool ok;
    };
    // Focused time must not be negative, nor exceed the span by more than a small tolerance: half
    // a second over passes, 60 seconds over does not. It also has a limit of its own, the longest
    // plan: the row just past it has twice that span to fit in and is still refused. When the end
    // lies before the start, the span is negative and only zero work is accepted.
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
        // The values are set in the JSON, not through a session, because a record made from a
        // session works out its own credit and wouldn't hold these numbers.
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
    const QList<Segment> hugeWork{{SegmentKind::work, 1e300}};
    // Each segment is as long as the limit allows, but there are ten more of them than a plan may
    // have, so it is the sum that goes out of bounds.
    const QList<Segment> manyWeeks(Schedule::kMaxSegments + 10,
                                   Segment{SegmentKind::work, Schedule::kMaxSegmentSeconds});
    for (const QList<Segment> &plan : {hugeWork, manyWeeks}) {
        // The session takes the list as given, without going through Schedule's builders and their
        // limits.
        const ActiveSession s(QStringLiteral("p"), SessionMode::pomodoro, QString(), T0, plan, {}, {});
        // An ordinary end, one so far off that T0 vanishes in the rounding, and one before the
        // start, as after a clock set back.
        for (const double end : {T0 + 60, T0 + 1e300, T0 - 60}) {
            const SessionRecord r(s, end, SessionOutcome::completed, std::nullopt);
            SCOPED_TRACE(end - T0);
            // Asked before the round trip, so a failure tells whether the record itself was out of
            // bounds or the JSON step lost it.
            EXPECT_TRUE(r.hasPossibleDurations());
            SessionRecord back;
            EXPECT_TRUE(decodeJson(encodeJson(r).value_or(""), back));
        }
    }
}

} // namespace
