#include "core/phone_pairing.h"

// Drawing a pairing needs the encryption library's generator, which only the phone link's own
// module loads; the rest of the pairing is plain text and JSON.

#include <openssl/rand.h>

namespace {

// Each byte is the low eight bits of its own 64-bit draw from the system's generator.
// Without the generator there is no key at all, never a weaker one.
std::optional<QByteArray> randomBytes(int count)
{
    QByteArray out(count, Qt::Uninitialized);
    for (int i = 0; i < count; ++i) {
        quint64 word = 0;
        if (RAND_bytes(reinterpret_cast<unsigned char *>(&word), sizeof word) != 1)
            return std::nullopt;
        out[i] = char(word & 0xff);
    }
    return out;
}

} // namespace

std::optional<PhonePairing> PhonePairing::generate()
{
    const std::optional<QByteArray> id = randomBytes(16);
    const std::optional<QByteArray> key = id ? randomBytes(32) : std::nullopt;
    if (!key)
        return std::nullopt;
    return PhonePairing(*id, *key);
}
