/*
 * Checks the text envelopes that carry messages to and from a phone, and the pairing data made for
 * it. PhoneWire::seal encrypts with AES-GCM, using a direction letter as associated data, then
 * writes nonce, ciphertext and tag as one base64url text; PhoneWire::open undoes this and gives
 * nothing when a step fails. A PhonePairing holds an id and a key, and builds its topics from the
 * id and its link from both. A fixed key and nonce are shared by the envelope tests, so that
 * sealed texts can be compared exactly.
 */
#include "core/phone_pairing.h"
#include "core/phone_wire.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <bitset>
#include <gtest/gtest.h>

namespace {

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}
// Gives count bytes that rise by one from the start value. They all differ, so a swapped or
// shifted byte would show.
QByteArray counting(int from, int count)
{
    QByteArray b;
    for (int i = 0; i < count; ++i)
        b.append(char(from + i));
    return b;
}

// --- base64url --------------------------------------------------------------------------

TEST(PhoneWireBase64, WritesTheUrlAlphabetWithoutPadding)
{
    // Standard base64 of these bytes is "+/8=" / "+/+/": plus, slash and padding.
    EXPECT_EQ(PhoneWire::base64URL(hex("fbff")), QStringLiteral("-_8"));
    // The 24 bits split into the six-bit values 62, 63, 63 and 59, which the URL alphabet writes
    // as "-", "_", "_" and "7".
    EXPECT_EQ(PhoneWire::base64URL(hex("fbfffb")), QStringLiteral("-__7"));
    EXPECT_EQ(PhoneWire::base64URL({}), QString());
    // Each character carries six bits and the last one may be partly filled: 128 bits need 22
    // characters and 256 bits need 43. The link and topic lengths below rest on these numbers.
    EXPECT_EQ(PhoneWire::base64URL(QByteArray(16, 0)).size(), 22);
    EXPECT_EQ(PhoneWire::base64URL(QByteArray(32, 0)).size(), 43);
}

TEST(PhoneWireBase64, ReadsUrlAndStandardFormsAndNothingElse)
{
    struct Case {
        const char *text;
        std::optional<QByteArray> bytes;
    };
    // Padding may be missing or short but never more than the group needs: "QQ" takes up to two
    // signs, and the full group "QUJD" takes none. Empty text is valid and gives empty bytes,
    // which is a different result from nullopt.
    const Case cases[] = {
        {"-_8", hex("fbff")},
        {"+/8=", hex("fbff")},
        {"+/8", hex("fbff")},
        {"QQ=", hex("41")}, // padding made up to a full group
        {"QQ", hex("41")},
        {"QQ==", hex("41")},
        {"QQ===", std::nullopt},
        {"QUJD=", std::nullopt},
        {"", QByteArray()},
        {"AAAAA", std::nullopt}, // 4k+1 characters never decode
        {"-_8 ", std::nullopt},  // white space
        {"-_8\n", std::nullopt}, // line break
        {"-_*8", std::nullopt},  // outside both alphabets
        {"A=AA", std::nullopt},  // misplaced padding
        {"\xd8\xa7\xd8\xa8", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(PhoneWire::data(QString::fromUtf8(c.text)), c.bytes);
    }
}

// --- envelope ---------------------------------------------------------------------------

const QByteArray kKey = counting(0, 32);
// These are the bytes 100 to 111, the letters "d" to "o", so every text sealed with this nonce
// begins with "ZGVmZ2hpamtsbW5v".
const QByteArray kNonce = counting(100, 12);

TEST(PhoneWireEnvelope, KnownAnswers)
{
    // AES-256-GCM with a zero key and nonce and no associated data: the published vectors.
    const QByteArray zeroKey(32, 0), zeroNonce(12, 0);
    // An empty message has no ciphertext, so only the 16-byte tag follows the nonce.
    EXPECT_EQ(PhoneWire::seal({}, zeroKey, QString(), zeroNonce),
              PhoneWire::base64URL(zeroNonce + hex("530f8afbc74536b9a963b4f1c4cb738b")));
    // The first 16 bytes after the nonce are the ciphertext, as long as the message, and the last
    // 16 are the tag.
    EXPECT_EQ(
        PhoneWire::seal(QByteArray(16, 0), zeroKey, QString(), zeroNonce),
        PhoneWire::base64URL(zeroNonce + hex("cea7403d4d606b6e074ec5d3baf39d18d0d1c8a799996bf0265b98b5d48ab919")));

    // The desktop's direction letter as associated data, checked against another AES-GCM.
    const QByteArray end = R"({"id":"6F2B3C4D-0000-4000-8000-00000000ABCD","seq":1700000000123,"type":"end","v":1})";
    EXPECT_EQ(PhoneWire::seal(end, kKey, PhoneWire::toPhone, kNonce),
              QStringLiteral("ZGVmZ2hpamtsbW5vMzm3AlvTdKh4UB3bmVEu0HLyNjqmWMNCl_yUeMuTiHik2XDwfCKrRb-wPB3RYLmqanmi1hd6"
                             "cRjKwZzm37CXuSSur3emLhk_qQqDJzOmE5BGQi5Jmdws7HXkQERWRCegZfDOQA"));
    // What a phone sends, in both text forms.
    const QByteArray hello = R"({"type":"hello"})";
    // The message has 16 bytes, so the envelope has 12 + 16 + 16 = 44. That makes 59 characters,
    // or 60 with the one padding sign of the second form.
    EXPECT_EQ(PhoneWire::open(QStringLiteral("ZGVmZ2hpamtsbW5vMzmqHwmMdKQcCjqEtgpIgPp4pTUx7GyYliQ6dN3MQdE"), kKey,
                              PhoneWire::fromPhone),
              hello);
    EXPECT_EQ(PhoneWire::open(QStringLiteral("ZGVmZ2hpamtsbW5vMzmqHwmMdKQcCjqEtgpIgPp4pTUx7GyYliQ6dN3MQdE="), kKey,
                              PhoneWire::fromPhone),
              hello);
}

// The direction is authenticated but not stored in the envelope, so the reader has to supply the
// one it expects. An envelope sent back to its own sender therefore fails to open.
TEST(PhoneWireEnvelope, OpensOnlyUnderTheSameKeyAndDirection)
{
    const QByteArray message = "{\"type\":\"start\"}";
    const std::optional<QString> sealed = PhoneWire::seal(message, kKey, PhoneWire::toPhone);
    ASSERT_TRUE(sealed);
    EXPECT_EQ(PhoneWire::open(*sealed, kKey, PhoneWire::toPhone), message);
    EXPECT_FALSE(PhoneWire::open(*sealed, kKey, PhoneWire::fromPhone));
    QByteArray otherKey = kKey;
    // A single changed bit in the key is enough for the tag check to fail.
    otherKey[0] = char(otherKey[0] ^ 1);
    EXPECT_FALSE(PhoneWire::open(*sealed, otherKey, PhoneWire::toPhone));

    // A fresh nonce each time: the same message never looks the same twice.
    const std::optional<QString> again = PhoneWire::seal(message, kKey, PhoneWire::toPhone);
    ASSERT_TRUE(again);
    EXPECT_NE(*sealed, *again);
    EXPECT_EQ(PhoneWire::open(*again, kKey, PhoneWire::toPhone), message);
}

TEST(PhoneWireEnvelope, AGivenNonceMakesTheTextRepeatable)
{
    const auto a = PhoneWire::seal("abc", kKey, PhoneWire::toPhone, kNonce);
    const auto b = PhoneWire::seal("abc", kKey, PhoneWire::toPhone, kNonce);
    ASSERT_TRUE(a);
    EXPECT_EQ(a, b);
    // The nonce leads the envelope, and its 12 bytes fill exactly four groups of three. Its 16
    // characters therefore share no bits with the ciphertext, which is what makes this prefix
    // check possible.
    EXPECT_TRUE(a->startsWith(PhoneWire::base64URL(kNonce)));
    EXPECT_EQ(PhoneWire::base64URL(kNonce).size(), 16);
    // Any other nonce length has no place in the layout.
    EXPECT_FALSE(PhoneWire::seal("abc", kKey, PhoneWire::toPhone, counting(0, 16)));
    // An empty nonce is refused like any other wrong length; it does not ask for a random one.
    // Leaving the argument out does that.
    EXPECT_FALSE(PhoneWire::seal("abc", kKey, PhoneWire::toPhone, QByteArray()));
}

TEST(PhoneWireEnvelope, EmptyMessageMakesTheShortestEnvelope)
{
    const auto sealed = PhoneWire::seal({}, kKey, PhoneWire::toPhone);
    ASSERT_TRUE(sealed);
    // Twelve bytes of nonce and sixteen of tag make 28 bytes, or 224 bits, which take 38
    // characters.
    EXPECT_EQ(sealed->size(), 38);
    const auto opened = PhoneWire::open(*sealed, kKey, PhoneWire::toPhone);
    // An opened empty message is a present but empty value, so callers must test the optional and
    // not the bytes to notice a failure.
    ASSERT_TRUE(opened);
    EXPECT_TRUE(opened->isEmpty());
}

TEST(PhoneWireEnvelope, RefusesDamagedOrForeignText)
{
    // The fixed nonce keeps the damaged bytes the same in every run, so a failure at a given index
    // can be repeated.
    const QString sealed = *PhoneWire::seal("a message", kKey, PhoneWire::toPhone, kNonce);
    const QByteArray bytes = *PhoneWire::data(sealed);
    // Every single flipped byte, in nonce, ciphertext and tag alike.
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        QByteArray damaged = bytes;
        damaged[i] = char(damaged[i] ^ 0x01);
        EXPECT_FALSE(PhoneWire::open(PhoneWire::base64URL(damaged), kKey, PhoneWire::toPhone)) << "byte " << i;
    }
    // Trailing white space is not trimmed: the base64 reader refuses it, so the envelope never
    // reaches decryption.
    EXPECT_FALSE(PhoneWire::open(sealed + QLatin1Char('\n'), kKey, PhoneWire::toPhone));
    EXPECT_FALSE(PhoneWire::open(sealed + QLatin1Char(' '), kKey, PhoneWire::toPhone));
    EXPECT_FALSE(PhoneWire::open(QString(), kKey, PhoneWire::toPhone));
    // One byte less than the 28 that nonce and tag need, so there is no room for a complete
    // envelope.
    EXPECT_FALSE(PhoneWire::open(PhoneWire::base64URL(QByteArray(27, 'x')), kKey, PhoneWire::toPhone));
    EXPECT_FALSE(PhoneWire::open(QStringLiteral("not base64!"), kKey, PhoneWire::toPhone));
    // The same envelope in standard base64 with padding still opens.
    EXPECT_EQ(PhoneWire::open(QString::fromLatin1(bytes.toBase64()), kKey, PhoneWire::toPhone), "a message");
}

TEST(PhoneWireEnvelope, KeysThatAesDoesNotTakeSealAndOpenNothing)
{
    // AES takes keys of 16, 24 or 32 bytes. The lengths here include both neighbours of 32, and
    // each must fail on sealing and on opening alike.
    for (int length : {0, 15, 31, 33, 64}) {
        SCOPED_TRACE(length);
        EXPECT_FALSE(PhoneWire::seal("x", counting(0, length), PhoneWire::toPhone));
        EXPECT_FALSE(
            PhoneWire::open(*PhoneWire::seal("x", kKey, PhoneWire::toPhone), counting(0, length), PhoneWire::toPhone));
    }
    // The shorter AES keys work too, although a generated pairing holds a key of 32 bytes.
    for (int length : {16, 24}) {
        const auto sealed = PhoneWire::seal("x", counting(0, length), PhoneWire::toPhone);
        ASSERT_TRUE(sealed);
        EXPECT_EQ(PhoneWire::open(*sealed, counting(0, length), PhoneWire::toPhone), "x");
    }
}

// --- pairing ----------------------------------------------------------------------------

TEST(PhonePairing, DrawsFreshIdsAndKeys)
{
    const PhonePairing a = *PhonePairing::generate();
    const PhonePairing b = *PhonePairing::generate();
    EXPECT_EQ(a.id.size(), 16);
    EXPECT_EQ(a.key.size(), 32);
    EXPECT_NE(a.id, b.id);
    EXPECT_NE(a.key, b.key);
    EXPECT_FALSE(a == b);
}

// Every bit of a fresh id and key takes both values across a few pairings: a byte that
// carries fewer random bits, or a position that never changes, shows at once. With 64
// pairings a sound generator leaves some bit unchanged about once in 2^54 runs.
TEST(PhonePairing, EveryBitOfAFreshIdAndKeyVaries)
{
    // Key and id have 384 bits together. Each misses one of its two values with a chance of 2 /
    // 2^64, so all of them together come to 768 / 2^64, about 1 in 2^54.
    constexpr int kPairings = 64;
    // One set collects the bits seen as one, the other those seen as zero. A bit that varies ends
    // up in both.
    std::bitset<32 * 8> keyOnes, keyZeros;
    std::bitset<16 * 8> idOnes, idZeros;
    const auto note = [](const QByteArray &bytes, auto &ones, auto &zeros) {
        // Bit i sits in byte i / 8 at position i % 8, so bit 13 is bit 5 of byte 1. The loop
        // length comes from the bitset, so the bytes passed in must be at least that long.
        for (size_t i = 0; i < ones.size(); ++i)
            (((uchar(bytes[qsizetype(i / 8)]) >> (i % 8)) & 1) ? ones : zeros).set(i);
    };
    QSet<QByteArray> keys;
    for (int n = 0; n < kPairings; ++n) {
        const std::optional<PhonePairing> p = PhonePairing::generate();
        ASSERT_TRUE(p);
        // The sizes are asserted before the bits are read, because note indexes by the bitset's
        // length and would run past a shorter array.
        ASSERT_EQ(p->key.size(), 32);
        ASSERT_EQ(p->id.size(), 16);
        keys.insert(p->key);
        note(p->key, keyOnes, keyZeros);
        note(p->id, idOnes, idZeros);
    }
    // The set drops duplicates, so a full count means that no key was drawn twice.
    EXPECT_EQ(keys.size(), kPairings);
    EXPECT_TRUE(keyOnes.all()) << keyOnes.to_string();
    EXPECT_TRUE(keyZeros.all()) << keyZeros.to_string();
    EXPECT_TRUE(idOnes.all()) << idOnes.to_string();
    EXPECT_TRUE(idZeros.all()) << idZeros.to_string();
}

// The offsets follow from the parts: 23 characters of prefix, 22 of id, 3 for the key's parameter
// name and 43 of key, which makes 91.
TEST(PhonePairing, LinkOfADrawnPairing)
{
    const PhonePairing p = *PhonePairing::generate();
    const QString uri = p.uri();
    EXPECT_EQ(uri.size(), 91);
    EXPECT_TRUE(uri.startsWith(QStringLiteral("sorvanel://pair?v=1&id=")));
    EXPECT_EQ(uri.mid(45, 3), QStringLiteral("&k="));
    EXPECT_EQ(uri.mid(23, 22), PhoneWire::base64URL(p.id));
    EXPECT_EQ(uri.mid(48), PhoneWire::base64URL(p.key));
    // In a query string a plus sign may be read as a space, and the others have a meaning of their
    // own or need escaping, so the id and key must contain none of them.
    for (const QChar c : uri.mid(23, 22) + uri.mid(48))
        EXPECT_FALSE(c == '+' || c == '/' || c == '=' || c == '%') << uri.toStdString();
}

TEST(PhonePairing, TopicsComeFromTheIdAlone)
{
    // Sixteen zero bytes give 22 times the letter "A". The key is not zero, so any trace of it in
    // a topic would break these comparisons.
    const PhonePairing p(QByteArray(16, 0), counting(1, 32));
    EXPECT_EQ(p.commandTopic(), QStringLiteral("srvl-AAAAAAAAAAAAAAAAAAAAAA-c"));
    EXPECT_EQ(p.statusTopic(), QStringLiteral("srvl-AAAAAAAAAAAAAAAAAAAAAA-s"));
    EXPECT_EQ(p.uri(),
              QStringLiteral("sorvanel://pair?v=1&id=AAAAAAAAAAAAAAAAAAAAAA&k=") + PhoneWire::base64URL(p.key));
    // An id of another length is taken as it is.
    const PhonePairing shortId(hex("fbff"), kKey);
    // The two bytes encode as "-_8", and the first dash of the id follows the dash of the prefix,
    // hence the double dash.
    EXPECT_EQ(shortId.commandTopic(), QStringLiteral("srvl--_8-c"));
}

// The id starts with the bytes fb ff, so its standard form contains both a plus and a slash and
// cannot be mistaken for the alphabet of the link.
TEST(PhonePairing, JsonFormUsesStandardBase64)
{
    const PhonePairing p(hex("fbff00112233445566778899aabbccdd"), kKey);
    const QJsonValue v = toJson(p);
    EXPECT_EQ(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact),
              QByteArray(R"({"id":"+/8AESIzRFVmd4iZqrvM3Q==","key":")") + kKey.toBase64() + R"("})");

    struct Case {
        const char *json;
        bool reads;
    };
    // Key order and extra keys do not matter, but both values must be strings in padded standard
    // base64, with no white space. Lengths are not checked on reading: an id of two bytes and a
    // key of four are accepted.
    const Case cases[] = {
        {R"({"key":"AAECAw==","id":"+/8="})", true},           // other order
        {R"({"id":"+/8=","key":"AAECAw==","extra":1})", true}, // extra key
        {R"({"id":"+/8="})", false},                           // no key
        {R"({"id":"-_8","key":"AAECAw=="})", false},           // the wire's alphabet
        {R"({"id":5,"key":"AAECAw=="})", false},
        {R"({"id":"+/8=","key":"AAEC Aw=="})", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.json);
        PhonePairing out;
        EXPECT_EQ(fromJson(QJsonDocument::fromJson(c.json).object(), out), c.reads);
        if (c.reads) {
            EXPECT_EQ(out.id, hex("fbff"));
        }
    }
    PhonePairing back;
    ASSERT_TRUE(fromJson(v, back));
    EXPECT_EQ(back, p);
    // The id is the same and only the key differs, so equality has to look at both.
    EXPECT_FALSE(PhonePairing(p.id, counting(1, 32)) == p);
}

} // namespace
