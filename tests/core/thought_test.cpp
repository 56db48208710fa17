// JSON forms of the parked thoughts and their merging with the phone's.

#include "core/json_store.h"
#include "core/json_support.h"
#include "core/thought.h"
#include "tests/core/record_samples.h"

#include <QJsonArray>
#include <QJsonObject>
#include <cstring>
#include <gtest/gtest.h>

using namespace recordSamples;

namespace {

// The merging tests rely on each thought made here having an id of its own, which tells a new
// thought from a known one.
Thought thoughtAt(const char *text, Instant created)
{
    return Thought(QString::fromUtf8(text), created);
}

TEST(Thought, JsonForm)
{
    Thought t(QStringLiteral("call the bank"), T0);
    EXPECT_FALSE(t.done);
    // An unset change time is left out of the object, not written as null.
    EXPECT_FALSE(toJson(t).toObject().contains("updatedAt"));
    EXPECT_EQ(roundTrip(t), t);
    t.updatedAt = T0 + 0.5;
    EXPECT_EQ(roundTrip(t), t);

    // Reading requires done. The first element is complete, but one bad element fails the whole
    // list instead of being skipped.
    QJsonObject noDone = toJson(t).toObject();
    noDone.remove("done");
    QList<Thought> list;
    EXPECT_FALSE(fromJson(QJsonArray{toJson(t), noDone}, list));
}

// The thoughts file is read and written by the streamed forms; they must judge and write a
// thought as the object forms do, so files of either kind read the same.
TEST(Thought, StreamedFormAgreesWithTheObjectForm)
{
    // The documents vary key order, letter case and braces of the id, number forms, a null or
    // mistyped field, missing and unknown keys, and the outer type. No verdict is written down
    // here: the test asks only that both readers accept or refuse the same documents, so a rule
    // changed in one must be changed in the other.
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
        // strlen leaves out the closing zero byte, which is not part of the JSON.
        EXPECT_EQ(decodeJson(QByteArrayView(text, qsizetype(std::strlen(text))), streamed), objectReads);
        if (objectReads) {
            EXPECT_EQ(streamed, fromObject);
        }
    }

    // Quotes, backslashes and control characters need escaping in JSON, and the emoji is a
    // surrogate pair in a QString but four bytes in UTF-8.
    const QString texts[] = {QStringLiteral("plain"), QStringLiteral("quote \" back\\slash\nnew line\ttab \x01"),
                             QStringLiteral("سلام 😀 Grüße"), QString()};
    for (const QString &t : texts) {
        Thought thought(t, T0);
        for (const bool updated : {false, true}) {
            thought.updatedAt = updated ? std::optional<Instant>(T0 + 0.5) : std::nullopt;
            thought.done = updated;
            const std::optional<QByteArray> bytes = encodeJson(thought);
            ASSERT_TRUE(bytes);
            // Both sides are compared as parsed objects, so key order and the choice of escapes do
            // not matter.
            const QJsonObject written = parse(bytes->constData()).toObject();
            EXPECT_EQ(written, toJson(thought).toObject()) << bytes->constData();
        }
    }
}

// merging returns the new list, or no value when the message is to change nothing: it is older
// than the local thought, deletes an unknown one or has an id that is not a UUID.
TEST(ThoughtMerging, LaterChangeWins)
{
    Thought local = thoughtAt("local", T0);
    local.updatedAt = T0 + 10;
    PhoneThought incoming = local.message(T0 + 9, false);
    incoming.text = QStringLiteral("phone");

    EXPECT_FALSE(Thought::merging(incoming, {local}).has_value()); // local is newer

    incoming.updatedAt = T0 + 10; // equal times: the phone wins
    // message() writes ids in lower case, and the upper-case form must still find the same
    // thought. Comparing the ids as text would add a second entry, which the size check would
    // show.
    incoming.id = incoming.id.toUpper();
    const auto merged = Thought::merging(incoming, {local});
    ASSERT_TRUE(merged);
    EXPECT_EQ(merged->size(), 1);
    EXPECT_EQ(merged->first().text, QStringLiteral("phone"));
    EXPECT_EQ(merged->first().updatedAt, T0 + 10);

    // The times are still equal, so the deletion wins as well. An empty list is a result and
    // differs from no value.
    incoming.deleted = true;
    const auto deleted = Thought::merging(incoming, {local});
    ASSERT_TRUE(deleted);
    EXPECT_TRUE(deleted->isEmpty());

    EXPECT_FALSE(Thought::merging(incoming, {}).has_value()); // deleting what is not there
    incoming.id = QStringLiteral("not-a-uuid");
    incoming.deleted = false;
    EXPECT_FALSE(Thought::merging(incoming, {local}).has_value());
}

TEST(ThoughtMerging, NewThoughtsAreSortedNewestFirstStably)
{
    const Thought a = thoughtAt("A", T0 + 3600);
    const Thought b = thoughtAt("B", T0);
    const Thought c = thoughtAt("C", T0);
    const Thought d = thoughtAt("D", T0 + 7200);

    // B and C have the same creation time, so the newcomer C goes behind B.
    const auto withC = Thought::merging(c.message(T0, false), {a, b});
    ASSERT_TRUE(withC);
    EXPECT_EQ((QStringList{withC->at(0).text, withC->at(1).text, withC->at(2).text}), (QStringList{"A", "B", "C"}));
    const auto withD = Thought::merging(d.message(T0, false), {a, b});
    ASSERT_TRUE(withD);
    EXPECT_EQ(withD->first().text, QStringLiteral("D"));

    // A replaced thought keeps its place even with a new creation time.
    PhoneThought moved = b.message(T0 + 1, false);
    // Sorting by this time would put B before A, but a replacement leaves the order alone and B
    // stays at index 1.
    moved.createdAt = T0 + 99999;
    const auto replaced = Thought::merging(moved, {a, b});
    ASSERT_TRUE(replaced);
    EXPECT_EQ(replaced->at(1).id, b.id);
}

TEST(ThoughtMessage, LowerCaseIdAndGivenTime)
{
    Thought t = thoughtAt("x", T0);
    // A change time before the creation time is taken as it stands, not raised to the later of the
    // two.
    t.updatedAt = T0 - 5;
    EXPECT_EQ(t.changedAt(), T0 - 5);
    // The message carries the time passed in, T0 + 1, and not the thought's own T0 - 5.
    const PhoneThought m = t.message(T0 + 1, true);
    EXPECT_EQ(m.id, m.id.toLower());
    // 32 hex digits and 4 hyphens, without braces.
    EXPECT_EQ(m.id.size(), 36);
    EXPECT_EQ(m.updatedAt, T0 + 1);
    EXPECT_TRUE(m.deleted);
}

} // namespace
