/*
 * Seals a message with AES-GCM into envelope text and opens it again. Both ways pick the cipher by
 * key length, bind the direction as associated data and use the byte layout nonce, ciphertext,
 * tag. The text form comes from base64URL and data. Each failing step ends in an empty result, and
 * the context frees itself on every path.
 */
#include "core/phone_wire.h"

// The sealed envelope, apart from the byte forms: only the phone link's own module draws the
// encryption library in, when a phone is paired or pairing starts.

#include <cstring>
#include <memory>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace {

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// Fetched once: looking the cipher up again for every message costs more than the
// encryption of a short one.
const EVP_CIPHER *fetched(const char *name)
{
    // The caller owns what is fetched; the statics in gcmFor hold it for the life of the process,
    // so it is not freed.
    return EVP_CIPHER_fetch(nullptr, name, nullptr);
}

const EVP_CIPHER *gcmFor(const QByteArray &key)
{
    // Local statics are initialized once, even with several threads. A fetch that failed stays
    // null, and keys of that length are then refused like keys of a wrong length.
    static const EVP_CIPHER *const aes128 = fetched("AES-128-GCM");
    static const EVP_CIPHER *const aes192 = fetched("AES-192-GCM");
    static const EVP_CIPHER *const aes256 = fetched("AES-256-GCM");
    switch (key.size()) {
    case 16: return aes128;
    case 24: return aes192;
    case 32: return aes256;
    default: return nullptr;
    }
}

const unsigned char *bytes(const QByteArray &b)
{
    return reinterpret_cast<const unsigned char *>(b.constData());
}
unsigned char *bytes(QByteArray &b)
{
    // The non-const data() detaches a shared array first, so writing through this pointer leaves
    // other copies alone.
    return reinterpret_cast<unsigned char *>(b.data());
}

} // namespace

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
    // A 5-byte message makes 12 + 5 + 16 = 33 bytes, and so 44 characters of text, the same as
    // sealedLength(5).
    QByteArray out(nonceLength + message.size() + tagLength, Qt::Uninitialized);
    memcpy(out.data(), iv.constData(), nonceLength);
    int len = 0;
    // The order matters: the cipher is chosen first, then the nonce length, and after that the key
    // and nonce are set. The update with a null output feeds in the associated data, which must
    // come before any message bytes.
    if (EVP_EncryptInit_ex(ctx.get(), cipher, nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, nonceLength, nullptr) != 1
        || EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, bytes(key), bytes(iv)) != 1
        || EVP_EncryptUpdate(ctx.get(), nullptr, &len, bytes(aad), int(aad.size())) != 1)
        return std::nullopt;
    unsigned char *cipherText = bytes(out) + nonceLength;
    // GCM keeps the length, so the ciphertext fits exactly between nonce and tag. An empty message
    // skips this step, and its tag still covers the direction.
    if (!message.isEmpty() && EVP_EncryptUpdate(ctx.get(), cipherText, &len, bytes(message), int(message.size())) != 1)
        return std::nullopt;
    // The tag can be read only once the encryption is finished; finishing itself adds no bytes in
    // GCM.
    if (EVP_EncryptFinal_ex(ctx.get(), cipherText + message.size(), &len) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, tagLength, cipherText + message.size()) != 1)
        return std::nullopt;
    return base64URL(out);
}

std::optional<QByteArray> PhoneWire::open(const QString &text, const QByteArray &key, const QString &direction)
{
    const std::optional<QByteArray> envelope = data(text);
    if (!envelope || envelope->size() < nonceLength + tagLength)
        return std::nullopt;
    const EVP_CIPHER *cipher = gcmFor(key);
    if (!cipher)
        return std::nullopt;
    // The direction is not part of the envelope, so the caller must name it: text sealed with
    // toPhone does not open with fromPhone.
    const QByteArray aad = direction.toUtf8();
    const qsizetype n = envelope->size() - nonceLength - tagLength;
    const unsigned char *iv = bytes(*envelope);
    const unsigned char *cipherText = iv + nonceLength;
    // A copy of its own, since the control call below takes a pointer to writable bytes and the
    // envelope is const.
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
    // The bytes written here are not yet authenticated and must not leave this method before the
    // final call has checked the tag.
    if (n > 0 && EVP_DecryptUpdate(ctx.get(), bytes(plain), &len, cipherText, int(n)) != 1)
        return std::nullopt;
    // The expected tag has to be set before the final call, which compares it with the computed
    // one.
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, tagLength, tag.data()) != 1)
        return std::nullopt;
    // A failed tag check discards the decrypted bytes.
    if (EVP_DecryptFinal_ex(ctx.get(), bytes(plain) + n, &len) != 1)
        return std::nullopt;
    return plain;
}
