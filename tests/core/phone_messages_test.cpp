/*
 * Pins down the JSON exchanged with a phone and how a received thought changes the local list.
 * Commands are built, encoded and compared as exact text, while statuses run the other way, from
 * raw bytes through PhoneStatus::decoding, which gives nothing for a message it cannot accept.
 * Thoughts travel both ways: an encoded PhoneThought is read back through that decoder, and
 * Thought::message makes the PhoneThought that Thought::merging applies to a list. The tests share
 * only constants, so their order does not matter.
 */
#include "core/phone_command.h"
#include "core/phone_status.h"
#include "core/phone_thought.h"
#include "core/segment.h"
#include "core/thought.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

// Written here in lower case, while commands send it in upper case; the status tests accept both,
// because a QUuid compares by value.
const QUuid kSession = QUuid::fromString(QStringLiteral("6f2b3c4d-0000-4000-8000-00000000abcd"));
// 2023-11-14 22:13:20 UTC, 1700000000 seconds after 1970.
const Instant kStart = instant::fromUnixSeconds(1700000000.5);

// Turns a missing encoding into a visible marker, so a failed encode shows up as a text mismatch
// instead of reading an empty optional.
QString text(const std::optional<QByteArray> &bytes)
{
    return bytes ? QString::fromUtf8(*bytes) : QStringLiteral("<none>");
}

// The whole text is compared, so a change in key order, spacing, letter case of the id or number
// format fails here even if the JSON means the same.
TEST(PhoneCommand, WritesSortedCompactJson)
{
    // The sequence number 1700000000123 does not fit in 32 bits and must come out with all its
    // digits, not in exponent form.
    EXPECT_EQ(
        text(PhoneCommand::end(kSession, 1700000000123).encoded()),
        QStringLiteral(R"({"id":"6F2B3C4D-0000-4000-8000-00000000ABCD","seq":1700000000123,"type":"end","v":1})"));
    // An empty plan is still written, as an empty array; the key is not left out. The half second
    // in the start time has to survive as well.
    EXPECT_EQ(text(PhoneCommand::start(kSession, kStart, {}, 7).encoded()),
              QStringLiteral(R"({"id":"6F2B3C4D-0000-4000-8000-00000000ABCD","segments":[],"seq":7,)"
                             R"("startedAt":1700000000.5,"type":"start","v":1})"));
    const QList<Segment> plan{{SegmentKind::work, 1500}, {SegmentKind::shortBreak, 300.5}};
    // Whole seconds are written without a decimal point, 1500, while 300.5 keeps its fraction.
    // Segments stay in the order of the plan.
    EXPECT_EQ(text(PhoneCommand::start(kSession, kStart, plan, 7).encoded()),
              QStringLiteral(
                  R"({"id":"6F2B3C4D-0000-4000-8000-00000000ABCD","segments":[{"kind":"work","seconds":1500},)"
                  R"({"kind":"shortBreak","seconds":300.5}],"seq":7,"startedAt":1700000000.5,"type":"start","v":1})"));
    // A time that JSON cannot hold gives no message at all.
    EXPECT_FALSE(PhoneCommand::start(kSession, qQNaN(), plan, 7).encoded());
    // One infinite segment voids the whole command; it is not sent with that segment dropped.
    EXPECT_FALSE(PhoneCommand::start(kSession, kStart, {{SegmentKind::work, qInf()}}, 7).encoded());
}

// Thought ids are plain strings folded to lower case on construction, unlike the session id of a
// command, which is written in upper case.
TEST(PhoneThought, StoresItsIdInLowerCaseAndWritesAllKeys)
{
    const PhoneThought t(QStringLiteral("6F2B3C4D-0000-4000-8000-00000000ABCD"), QStringLiteral("buy \"milk\" & bread"),
                         instant::fromUnixSeconds(1700000000), instant::fromUnixSeconds(1700000060.25), true, false);
    EXPECT_EQ(t.id, QStringLiteral("6f2b3c4d-0000-4000-8000-00000000abcd"));
    // Both flags are written even when false. The quotes in the text are escaped, and the
    // ampersand stays as it is.
    EXPECT_EQ(text(t.encoded()),
              QStringLiteral(R"({"createdAt":1700000000,"deleted":false,"done":true,)"
                             R"("id":"6f2b3c4d-0000-4000-8000-00000000abcd","text":"buy \"milk\" & bread",)"
                             R"("type":"thought","updatedAt":1700000060.25,"v":1})"));
    // Round trip through the status reader.
    const auto back = PhoneStatus::decoding(*t.encoded());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->kind, PhoneStatus::Kind::thought);
    EXPECT_EQ(back->thought, t);
}

TEST(PhoneStatus, ReadsEveryStatusTheTableNames)
{
    struct Case {
        const char *json;
        std::optional<PhoneStatus::Kind> kind;
    };
    // A hello needs no id and ignores a bad one, and its version number is not checked. The lock
    // answers need an id that is a string holding a bare UUID: the form in braces is refused
    // although QUuid itself can parse it. Type names are case-sensitive, and start is a command,
    // so it is no status.
    const Case cases[] = {
        {R"({"type":"hello"})", PhoneStatus::Kind::hello},
        {R"({"type":"hello","id":"garbage","v":2})", PhoneStatus::Kind::hello},
        {R"({"type":"locked","id":"6F2B3C4D-0000-4000-8000-00000000ABCD"})", PhoneStatus::Kind::locked},
        {R"({"type":"locked","id":"6f2b3c4d-0000-4000-8000-00000000abcd"})", PhoneStatus::Kind::locked},
        {R"({"type":"released","id":"6f2b3c4d-0000-4000-8000-00000000abcd"})", PhoneStatus::Kind::released},
        {R"({"type":"notReady","id":"6f2b3c4d-0000-4000-8000-00000000abcd","v":1})", PhoneStatus::Kind::notReady},
        {R"({"type":"locked"})", std::nullopt},
        {R"({"type":"locked","id":"{6f2b3c4d-0000-4000-8000-00000000abcd}"})", std::nullopt},
        {R"({"type":"locked","id":42})", std::nullopt},
        {R"({"type":"Locked","id":"6f2b3c4d-0000-4000-8000-00000000abcd"})", std::nullopt},
        {R"({"type":"start","id":"6f2b3c4d-0000-4000-8000-00000000abcd"})", std::nullopt},
        {R"({"type":5})", std::nullopt},
        {R"({"id":"6f2b3c4d-0000-4000-8000-00000000abcd"})", std::nullopt},
        {R"([{"type":"hello"}])", std::nullopt},
        {R"("hello")", std::nullopt},
        {"not json", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.json);
        const auto status = PhoneStatus::decoding(c.json);
        // Stops the test on a mismatch, so below this line a present status also has an expected
        // kind to compare with.
        ASSERT_EQ(status.has_value(), c.kind.has_value());
        if (!status)
            continue;
        EXPECT_EQ(status->kind, *c.kind);
        // A hello belongs to no session, so there is nothing to compare for it.
        if (status->kind != PhoneStatus::Kind::hello) {
            EXPECT_EQ(status->session, kSession);
        }
    }
}

TEST(PhoneStatus, ReadsThoughtsStrictlyWhereItMatters)
{
    struct Case {
        const char *json;
        bool reads;
        bool done = false;
        bool deleted = false;
    };
    // The id is deliberately not a UUID: for a thought any string will do, and it comes back in
    // lower case.
    const char *base = R"("type":"thought","id":"NOT-A-UUID","text":"t")";
    // Both times must be present and be JSON numbers, or the thought is refused. The flags are
    // lenient: a missing one, or one that is not a boolean such as "yes", reads as false.
    const Case cases[] = {
        {R"("createdAt":1700000000,"updatedAt":1700000001)", true},
        {R"("createdAt":1700000000.5,"updatedAt":1700000001,"done":true,"deleted":true)", true, true, true},
        {R"("createdAt":1700000000,"updatedAt":1700000001,"done":"yes")", true},
        {R"("createdAt":1700000000)", false}, // no updatedAt, no fallback
        {R"("createdAt":"1700000000","updatedAt":1700000001)", false},
        {R"("updatedAt":1700000001)", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.json);
        const QByteArray json = QByteArray("{") + base + "," + c.json + "}";
        const auto status = PhoneStatus::decoding(json);
        ASSERT_EQ(status.has_value(), c.reads);
        if (!status)
            continue;
        EXPECT_EQ(status->thought.id, QStringLiteral("not-a-uuid"));
        EXPECT_EQ(status->thought.done, c.done);
        EXPECT_EQ(status->thought.deleted, c.deleted);
        EXPECT_EQ(instant::toUnixSeconds(status->thought.updatedAt), 1700000001.0);
    }
    // The id and the text are required too; each of these two messages lacks one of them.
    EXPECT_FALSE(PhoneStatus::decoding(R"({"type":"thought","text":"t","createdAt":1,"updatedAt":2})"));
    EXPECT_FALSE(PhoneStatus::decoding(R"({"type":"thought","id":"a","createdAt":1,"updatedAt":2})"));
}

// Merging cases the record tests leave out.
TEST(ThoughtMerging, OnlyTheFirstOfTwinIdsCountsAndReplacementsCarryTheirTime)
{
    // The twin is a copy, so it shares the id of the first thought and differs only in its text.
    Thought a(QStringLiteral("a"), kStart);
    Thought twin = a;
    twin.text = QStringLiteral("twin");
    const QList<Thought> list{a, twin};

    // The message takes its id from the thought and its update time and deleted flag from the
    // arguments; only the text is changed afterwards.
    PhoneThought edit = a.message(kStart + 5, false);
    edit.text = QStringLiteral("edited");
    const auto edited = Thought::merging(edit, list);
    ASSERT_TRUE(edited);
    // The edit replaces the first match in place and takes over the message's time, while the
    // second entry with the same id keeps its text.
    EXPECT_EQ(edited->at(0).text, QStringLiteral("edited"));
    EXPECT_EQ(edited->at(0).updatedAt, kStart + 5);
    EXPECT_EQ(edited->at(1).text, QStringLiteral("twin"));

    // A deletion likewise removes only the first match, so the twin is what remains.
    const auto removed = Thought::merging(a.message(kStart + 5, true), list);
    ASSERT_TRUE(removed);
    ASSERT_EQ(removed->size(), 1);
    EXPECT_EQ(removed->first().text, QStringLiteral("twin"));

    // A local change one second later stands against an edit and a deletion alike.
    Thought later = a;
    later.updatedAt = kStart + 6;
    EXPECT_FALSE(Thought::merging(a.message(kStart + 5, false), {later}));
    EXPECT_FALSE(Thought::merging(a.message(kStart + 5, true), {later}));
    // An empty list takes a new thought.
    const auto first = Thought::merging(a.message(kStart, false), {});
    ASSERT_TRUE(first);
    EXPECT_EQ(first->size(), 1);
    EXPECT_EQ(first->first().id, a.id);
}

} // namespace
