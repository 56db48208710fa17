// What a relay that delivers old messages late or again cannot undo: envelopes taken once,
// lock answers that only move forward, deleted thoughts that stay deleted.
#include "core/phone_answer_order.h"
#include "core/phone_replay_guard.h"
#include "core/phone_status.h"
#include "core/phone_wire.h"
#include "core/thought.h"
#include "core/thought_tombstones.h"

#include <QJsonArray>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// Times in these tests count in seconds, so 31 * kDay below is 2,678,400.
constexpr double kDay = 86400;

// Repeats one letter to the full nonce length, so equal letters stand for the same envelope and
// different letters for different ones.
QByteArray nonce(char c)
{
    return QByteArray(PhoneWire::nonceLength, c);
}

// The take call both answers and records, so the steps of a case must run in the order listed.
TEST(PhoneReplayGuard, TakesEachNonceOnceWithinItsBounds)
{
    struct Step {
        char nonce;
        double at;
        bool taken;
    };
    struct Case {
        const char *name;
        QList<Step> steps;
    };
    // A nonce is still refused after 7 days but is free again at an age of 31 days, so the age
    // bound lies between the two. In the last case the nonce from time 0 is forgotten by then and
    // counts as new.
    const Case cases[] = {
        {"a repeat at once", {{'a', 0, true}, {'a', 0, false}}},
        {"a repeat after others", {{'a', 0, true}, {'b', 1, true}, {'c', 2, true}, {'a', 3, false}}},
        {"a repeat a week later", {{'a', 0, true}, {'a', 7 * kDay, false}}},
        {"a repeat past the age bound", {{'a', 0, true}, {'b', 31 * kDay, true}, {'a', 31 * kDay, true}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases reuse the same letters, so each one needs an empty guard.
        PhoneReplayGuard guard;
        for (const Step &s : c.steps)
            EXPECT_EQ(guard.take(nonce(s.nonce), s.at), s.taken) << s.nonce << " at " << s.at;
    }
}

TEST(PhoneReplayGuard, KeepsTheNewestWhenFullAndReadsBackItsForm)
{
    PhoneReplayGuard guard;
    // Spreads i over the first four bytes, lowest byte first, and leaves the rest zero, so
    // different numbers give different nonces. For example 300, which is 0x12c, starts with the
    // bytes 2c 01 00 00.
    const auto numbered = [](int i) {
        QByteArray n(PhoneWire::nonceLength, 0);
        for (int b = 0; b < 4; ++b)
            n[b] = char((i >> (8 * b)) & 0xff);
        return n;
    };
    // The number doubles as the time, so a lower number is an older entry. The times span only
    // maxEntries + 10 seconds, which must stay inside the age bound for the size check below to
    // measure the count bound alone.
    for (int i = 0; i < PhoneReplayGuard::maxEntries + 10; ++i)
        ASSERT_TRUE(guard.take(numbered(i), i));
    EXPECT_EQ(guard.size(), PhoneReplayGuard::maxEntries);
    // Ten more than the maximum went in, so numbers 0 to 9 are pushed out: 9 is the last one
    // dropped and 10 the oldest one kept.
    EXPECT_FALSE(guard.contains(numbered(9)));
    EXPECT_TRUE(guard.contains(numbered(10)));

    PhoneReplayGuard read;
    ASSERT_TRUE(fromJson(toJson(guard), read));
    EXPECT_EQ(read, guard);
    // This is the newest nonce, offered again with a clock of 0. The guard goes by the nonce, so a
    // time earlier than the stored one does not let it through.
    EXPECT_FALSE(read.take(numbered(PhoneReplayGuard::maxEntries + 9), 0));
    // Entries that are not nonces are left out; the rest still reads.
    PhoneReplayGuard partial;
    // "AAAA" decodes to three bytes, too few for a nonce, and "x" is not a pair at all. Neither
    // makes the whole read fail.
    ASSERT_TRUE(fromJson(QJsonArray{QJsonArray{QStringLiteral("AAAA"), 1}, QStringLiteral("x"),
                                    QJsonArray{QString::fromLatin1(nonce('a').toBase64()), 2}},
                         partial));
    EXPECT_EQ(partial.size(), 1);
    EXPECT_TRUE(partial.contains(nonce('a')));
}

// A damaged file can hold any number as a nonce's time: the nonce stays guarded, and its
// time writes back as the same bounded number, however often the file goes round.
TEST(PhoneReplayGuard, AnAbsurdTimeInTheFileKeepsItsNonceGuarded)
{
    const Instant now = 800'000'000;
    // The values sit at and beyond the edges of 64-bit integers: 9223372036854775808 is 2^63, one
    // more than the signed maximum, and 1.8e19 lies just under 2^64. A plain cast of such a double
    // to a signed integer is undefined in C++ when it does not fit.
    for (const double time : {9223372036854775808.0, 1e300, -1e300, 1.8e19, -9223372036854775808.0}) {
        SCOPED_TRACE(time);
        PhoneReplayGuard guard;
        ASSERT_TRUE(fromJson(QJsonArray{QJsonArray{QString::fromLatin1(nonce('a').toBase64()), time}}, guard));
        ASSERT_TRUE(guard.contains(nonce('a')));
        const QJsonValue written = toJson(guard);
        const double writtenTime = written.toArray()[0].toArray()[1].toDouble();
        // Bounding must keep the sign and a large size. A time folded to zero or flipped to
        // negative would look old and let its nonce be pruned.
        EXPECT_EQ(std::signbit(writtenTime), std::signbit(time));
        EXPECT_GE(std::abs(writtenTime), 1e10);
        PhoneReplayGuard again;
        ASSERT_TRUE(fromJson(written, again));
        // The first write may change the number, the second may not: the bounded value has to read
        // back as itself.
        EXPECT_EQ(toJson(again), written);
        // A hugely negative time is far past the age bound at now, so only the positive ones are
        // expected to outlast the next take.
        if (time > 0) {
            // Another envelope prunes what is past the age bound; this one is not.
            EXPECT_TRUE(again.take(nonce('b'), now));
            EXPECT_FALSE(again.take(nonce('a'), now)) << "the replay is refused";
        }
    }
}

// Within one session the answers rank notReady, locked, released. An answer is taken when it ranks
// no lower than the last one taken, so a repeat passes and a step back does not.
TEST(PhoneAnswerOrder, AnAnswerOnlyMovesForwardWithinItsSession)
{
    using K = PhoneStatus::Kind;
    const QUuid one = QUuid::createUuid();
    const QUuid two = QUuid::createUuid();
    struct Step {
        QUuid session;
        K kind;
        bool taken;
    };
    struct Case {
        const char *name;
        QList<Step> steps;
    };
    // The last case also shows that hello and thought leave no trace: both are refused, and
    // notReady, the lowest answer, is still taken afterwards.
    const Case cases[] = {
        {"the usual order", {{one, K::notReady, true}, {one, K::locked, true}, {one, K::released, true}}},
        {"locked after released", {{one, K::locked, true}, {one, K::released, true}, {one, K::locked, false}}},
        {"not ready after locked", {{one, K::locked, true}, {one, K::notReady, false}}},
        {"the same answer again", {{one, K::locked, true}, {one, K::locked, true}}},
        {"a released first", {{one, K::released, true}, {one, K::notReady, false}, {one, K::locked, false}}},
        {"another session starts over", {{one, K::released, true}, {two, K::locked, true}}},
        {"no lock answer", {{one, K::hello, false}, {one, K::thought, false}, {one, K::notReady, true}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PhoneAnswerOrder order;
        for (const Step &s : c.steps)
            EXPECT_EQ(order.take(s.session, s.kind), s.taken) << int(s.kind);
    }
    // After released, locked would be refused in the same session; it passes here only because
    // reset forgets what was taken.
    PhoneAnswerOrder order;
    order.take(one, K::released);
    order.reset();
    EXPECT_TRUE(order.take(one, K::locked));
}

TEST(ThoughtTombstones, ADeletedThoughtStaysDeletedAgainstOlderVersions)
{
    const Instant t0 = 800'000'000;
    Thought local(QStringLiteral("call the bank"), t0);
    local.updatedAt = t0 + 10;
    ThoughtTombstones tombstones;
    // The arguments are the thought's id, the time of the deletion and the current time, which the
    // age bound is measured against.
    ASSERT_TRUE(tombstones.note(local.id, t0 + 20, t0 + 20));

    struct Case {
        const char *name;
        Instant updatedAt;
        bool deleted;
        bool merges;
    };
    // The comparison is strict: with the deletion at t0 + 20, an edit at t0 + 20 loses and one at
    // t0 + 21 brings the thought back.
    const Case cases[] = {
        {"the version before the deletion", t0 + 10, false, false},
        {"an edit older than the deletion", t0 + 15, false, false},
        {"an edit at the deletion's time", t0 + 20, false, false},
        {"an edit after the deletion", t0 + 21, false, true},
        {"the deletion again", t0 + 20, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The thought is gone from the list; a late message would add it again.
        const auto merged = Thought::merging(local.message(c.updatedAt, c.deleted), {}, tombstones);
        EXPECT_EQ(merged.has_value(), c.merges);
        // Without tombstones every edit comes back.
        if (!c.deleted) {
            // The same message against the same empty list, now without tombstones, shows that the
            // refusals above come from the tombstone and nothing else.
            EXPECT_TRUE(Thought::merging(local.message(c.updatedAt, false), {}).has_value());
        }
    }
    // A thought that was never deleted merges as ever.
    const Thought other(QStringLiteral("other"), t0);
    EXPECT_TRUE(Thought::merging(other.message(t0, false), {}, tombstones).has_value());
}

TEST(ThoughtTombstones, KeepTheLaterDeletionAndStayWithinAgeAndCount)
{
    const Instant now = 800'000'000;
    ThoughtTombstones tombstones;
    const QUuid id = QUuid::createUuid();
    // The result tells whether the stored deletion time moved forward: yes for the first note, no
    // for one ten seconds older, yes for one five seconds newer.
    EXPECT_TRUE(tombstones.note(id, now - 10, now));
    EXPECT_FALSE(tombstones.note(id, now - 20, now));
    EXPECT_EQ(tombstones.deletedAt(id), now - 10);
    EXPECT_TRUE(tombstones.note(id, now - 5, now));
    EXPECT_EQ(tombstones.deletedAt(id), now - 5);
    // Three notes for one id still make one entry, so repeated deletions do not use up the count.
    EXPECT_EQ(tombstones.entries().size(), 1);

    // A month on, the old one is gone.
    const QUuid later = QUuid::createUuid();
    // Noting any deletion also prunes by age. The first entry is 31 days and 5 seconds old at this
    // point.
    tombstones.note(later, now + 31 * kDay, now + 31 * kDay);
    EXPECT_FALSE(tombstones.deletedAt(id));
    EXPECT_TRUE(tombstones.deletedAt(later));

    ThoughtTombstones many;
    QUuid first;
    // Each deletion is one second later than the one before, so the first id is the oldest and
    // must be among the five that the count bound drops.
    for (int i = 0; i < ThoughtTombstones::maxCount + 5; ++i) {
        const QUuid u = QUuid::createUuid();
        if (i == 0)
            first = u;
        many.note(u, now + i, now + i);
    }
    EXPECT_EQ(many.entries().size(), ThoughtTombstones::maxCount);
    EXPECT_FALSE(many.deletedAt(first));

    ThoughtTombstones read;
    ASSERT_TRUE(fromJson(toJson(many), read));
    EXPECT_EQ(read, many);
}

} // namespace
