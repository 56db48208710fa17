/*
 * Turns bytes into unpadded base64url text and back, and reads the nonce from the head of an
 * envelope. Decoding is wider than encoding: it accepts both alphabets, with or without padding,
 * through one table built at compile time.
 */
#include "core/phone_wire.h"

namespace {

constexpr char kUrlAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// Six-bit values of both alphabets; -1 for everything else, padding included.
struct DecodeTable {
    signed char value[256];
    constexpr DecodeTable() : value()
    {
        for (int i = 0; i < 256; ++i)
            value[i] = -1;
        for (int i = 0; i < 64; ++i)
            value[static_cast<unsigned char>(kUrlAlphabet[i])] = static_cast<signed char>(i);
        // The URL alphabet has already given "-" and "_" the values 62 and 63; these two share
        // them, so both alphabets decode through one lookup.
        value[static_cast<unsigned char>('+')] = 62;
        value[static_cast<unsigned char>('/')] = 63;
    }
};
constexpr DecodeTable kDecode;

} // namespace

// Hand-written rather than through the general converters: every message on the wire
// passes here twice, and they cost more than the encryption.
QString PhoneWire::base64URL(const QByteArray &bytes)
{
    const auto *in = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype n = bytes.size();
    // Four characters for three bytes, rounded up without padding: 1 byte gives 2, 2 give 3, 3
    // give 4. The buffer starts uninitialized, so the writes below must fill exactly this many.
    QString out((n * 4 + 2) / 3, Qt::Uninitialized);
    QChar *o = out.data();
    qsizetype i = 0;
    for (; i + 3 <= n; i += 3) {
        const quint32 v = (quint32(in[i]) << 16) | (quint32(in[i + 1]) << 8) | in[i + 2];
        *o++ = QLatin1Char(kUrlAlphabet[v >> 18]);
        *o++ = QLatin1Char(kUrlAlphabet[(v >> 12) & 63]);
        *o++ = QLatin1Char(kUrlAlphabet[(v >> 6) & 63]);
        *o++ = QLatin1Char(kUrlAlphabet[v & 63]);
    }
    // A lone byte fills two characters, the last four bits being zero: "M" (77) gives 19 and 16,
    // "TQ".
    if (n - i == 1) {
        const quint32 v = quint32(in[i]) << 16;
        *o++ = QLatin1Char(kUrlAlphabet[v >> 18]);
        *o++ = QLatin1Char(kUrlAlphabet[(v >> 12) & 63]);
    } else if (n - i == 2) {
        const quint32 v = (quint32(in[i]) << 16) | (quint32(in[i + 1]) << 8);
        *o++ = QLatin1Char(kUrlAlphabet[v >> 18]);
        *o++ = QLatin1Char(kUrlAlphabet[(v >> 12) & 63]);
        *o++ = QLatin1Char(kUrlAlphabet[(v >> 6) & 63]);
    }
    return out;
}

std::optional<QByteArray> PhoneWire::data(const QString &text)
{
    const QChar *in = text.constData();
    const qsizetype n = text.size();
    qsizetype padding = 0;
    while (padding < n && in[n - 1 - padding] == QLatin1Char('='))
        ++padding;
    const qsizetype digits = n - padding;
    // Missing padding is made up; in all, padding may only complete the last group of
    // four, with at most two characters.
    const qsizetype totalPadding = padding + (4 - n % 4) % 4;
    // One digit over a group holds six bits, too few for a byte. "TQ", "TQ=" and "TQ==" each come
    // to a total padding of 2 and pass; "TWFu=" comes to 1 + 3 = 4 and is refused.
    if (digits % 4 == 1 || totalPadding > 2)
        return std::nullopt;
    QByteArray out(digits * 3 / 4, Qt::Uninitialized);
    char *o = out.data();
    quint32 acc = 0;
    int bits = 0;
    for (qsizetype i = 0; i < digits; ++i) {
        const char16_t u = in[i].unicode();
        const int v = u < 256 ? kDecode.value[u] : -1;
        if (v < 0)
            return std::nullopt;
        // Old bits shifted out at the top were written long before. For "TQ" the value is 19 * 64
        // + 16 = 1232 with 12 bits; dropping the lower 4 gives 77, "M".
        acc = (acc << 6) | quint32(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            *o++ = char((acc >> bits) & 0xff);
        }
    }
    return out;
}

std::optional<QByteArray> PhoneWire::nonceOf(const QString &text)
{
    // Taken from the decoded bytes, so the same envelope in another alphabet or padding gives the
    // same nonce. The smallest envelope, of an empty message, has 12 + 16 = 28 bytes.
    const std::optional<QByteArray> envelope = data(text);
    if (!envelope || envelope->size() < nonceLength + tagLength)
        return std::nullopt;
    return envelope->left(nonceLength);
}
