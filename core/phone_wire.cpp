#include "core/phone_wire.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

namespace {

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// Fetched once: looking the cipher up again for every message costs more than the
// encryption of a short one.
const EVP_CIPHER *fetched(const char *name)
{
    return EVP_CIPHER_fetch(nullptr, name, nullptr);
}

const EVP_CIPHER *gcmFor(const QByteArray &key)
{
    static const EVP_CIPHER *const aes128 = fetched("AES-128-GCM");
    static const EVP_CIPHER *const aes192 = fetched("AES-192-GCM");
    static const EVP_CIPHER *const aes256 = fetched("AES-256-GCM");
    switch (key.size()) {
    case 16:
        return aes128;
    case 24:
        return aes192;
    case 32:
        return aes256;
    default:
        return nullptr;
    }
}

const unsigned char *bytes(const QByteArray &b) { return reinterpret_cast<const unsigned char *>(b.constData()); }
unsigned char *bytes(QByteArray &b) { return reinterpret_cast<unsigned char *>(b.data()); }

} // namespace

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
        acc = (acc << 6) | quint32(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            *o++ = char((acc >> bits) & 0xff);
        }
    }
    return out;
}

std::optional<QString> PhoneWire::seal(const QByteArray &message, const QByteArray &key, const QString &direction,
                                       const std::optional<QByteArray> &nonce)
{
    const EVP_CIPHER *cipher = gcmFor(key);
    if (!cipher)
        return std::nullopt;
    QByteArray iv;
    if (nonce && nonce->size() == nonceLength) {
        iv = *nonce;
    } else if (nonce) {
        // The layout has room for twelve nonce bytes only.
        return std::nullopt;
    } else {
        iv.resize(nonceLength);
        // Never a weaker source: without random bytes nothing is sealed.
        if (RAND_bytes(bytes(iv), nonceLength) != 1)
            return std::nullopt;
    }
    const QByteArray aad = direction.toUtf8();

    CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx)
        return std::nullopt;
    QByteArray out(nonceLength + message.size() + tagLength, Qt::Uninitialized);
    memcpy(out.data(), iv.constData(), nonceLength);
    int len = 0;
    if (EVP_EncryptInit_ex(ctx.get(), cipher, nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, nonceLength, nullptr) != 1
        || EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, bytes(key), bytes(iv)) != 1
        || EVP_EncryptUpdate(ctx.get(), nullptr, &len, bytes(aad), int(aad.size())) != 1)
        return std::nullopt;
    unsigned char *cipherText = bytes(out) + nonceLength;
    if (!message.isEmpty() && EVP_EncryptUpdate(ctx.get(), cipherText, &len, bytes(message), int(message.size())) != 1)
        return std::nullopt;
    if (EVP_EncryptFinal_ex(ctx.get(), cipherText + message.size(), &len) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, tagLength, cipherText + message.size()) != 1)
        return std::nullopt;
    return base64URL(out);
}

std::optional<QByteArray> PhoneWire::nonceOf(const QString &text)
{
    const std::optional<QByteArray> envelope = data(text);
    if (!envelope || envelope->size() < nonceLength + tagLength)
        return std::nullopt;
    return envelope->left(nonceLength);
}

std::optional<QByteArray> PhoneWire::open(const QString &text, const QByteArray &key, const QString &direction)
{
    const std::optional<QByteArray> envelope = data(text);
    if (!envelope || envelope->size() < nonceLength + tagLength)
        return std::nullopt;
    const EVP_CIPHER *cipher = gcmFor(key);
    if (!cipher)
        return std::nullopt;
    const QByteArray aad = direction.toUtf8();
    const qsizetype n = envelope->size() - nonceLength - tagLength;
    const unsigned char *iv = bytes(*envelope);
    const unsigned char *cipherText = iv + nonceLength;
    QByteArray tag = envelope->mid(nonceLength + n, tagLength);

    CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx)
        return std::nullopt;
    QByteArray plain(n, Qt::Uninitialized);
    int len = 0;
    if (EVP_DecryptInit_ex(ctx.get(), cipher, nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, nonceLength, nullptr) != 1
        || EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, bytes(key), iv) != 1
        || EVP_DecryptUpdate(ctx.get(), nullptr, &len, bytes(aad), int(aad.size())) != 1)
        return std::nullopt;
    if (n > 0 && EVP_DecryptUpdate(ctx.get(), bytes(plain), &len, cipherText, int(n)) != 1)
        return std::nullopt;
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, tagLength, tag.data()) != 1)
        return std::nullopt;
    // A failed tag check discards the decrypted bytes.
    if (EVP_DecryptFinal_ex(ctx.get(), bytes(plain) + n, &len) != 1)
        return std::nullopt;
    return plain;
}
