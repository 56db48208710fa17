#pragma once

#include "core/phone_thought.h"

#include <QByteArray>
#include <QUuid>
#include <optional>

// What the phone tells the desktop.
struct PhoneStatus {
    enum class Kind { locked, released, notReady, thought, hello };

    Kind kind = Kind::hello;
    QUuid session;        // locked, released, notReady
    PhoneThought thought; // thought

    // The status in opened message bytes; nothing when they hold none.
    static std::optional<PhoneStatus> decoding(const QByteArray &bytes);

    bool operator==(const PhoneStatus &) const = default;
};
