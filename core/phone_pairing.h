#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QString>
#include <optional>

// One pairing with a phone: the id that names its two relay topics and the key that
// seals every message. Lengths are fixed only when drawn.
struct PhonePairing {
    QByteArray id;
    QByteArray key;

    PhonePairing() = default;
    PhonePairing(const QByteArray &id, const QByteArray &key) : id(id), key(key) {}

    // A fresh random 16-byte id and 32-byte key from the system's generator; nothing
    // when the generator fails.
    static std::optional<PhonePairing> generate();

    // The link the phone scans: sorvanel://pair?v=1&id=…&k=…
    QString uri() const;
    // Messages from the desktop to the phone.
    QString commandTopic() const;
    // Messages from the phone to the desktop.
    QString statusTopic() const;

    bool operator==(const PhonePairing &) const = default;
};

// {"id": standard base64, "key": standard base64}
QJsonValue toJson(const PhonePairing &pairing);
bool fromJson(const QJsonValue &value, PhonePairing &out);
