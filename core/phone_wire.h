#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The byte forms of the phone wire: base64url without padding, and the sealed envelope
// (12-byte nonce, AES-GCM ciphertext, 16-byte tag) with the direction as associated data.
class PhoneWire {
public:
    PhoneWire() = delete;

    // Desktop to phone, and phone to desktop.
    static inline const QString toPhone = QStringLiteral("c");
    static inline const QString fromPhone = QStringLiteral("s");

    static constexpr int nonceLength = 12;
    static constexpr int tagLength = 16;

    static QString base64URL(const QByteArray &bytes);
    // The length of the envelope text of a message of this many bytes: it is known without
    // sealing, as the cipher keeps the message's length.
    static constexpr qsizetype sealedLength(qsizetype messageBytes)
    {
        return ((messageBytes + nonceLength + tagLength) * 4 + 2) / 3;
    }
    // Also takes standard base64, padded or not; nothing for anything else.
    static std::optional<QByteArray> data(const QString &base64URL);

    // The envelope text, or nothing when the key does not suit AES, the nonce has the wrong
    // length or no random nonce could be drawn. A nonce is for tests only: without one a
    // fresh one comes from the system's generator.
    static std::optional<QString> seal(const QByteArray &message, const QByteArray &key, const QString &direction,
                                       const std::optional<QByteArray> &nonce = std::nullopt);
    // The message, or nothing for text that does not open under this key and direction.
    static std::optional<QByteArray> open(const QString &text, const QByteArray &key, const QString &direction);
    // The nonce at the head of an envelope text: what tells one sealing from every other,
    // and so a delivery from a repeat of it. Nothing for text too short to be an envelope.
    static std::optional<QByteArray> nonceOf(const QString &text);
};
