#pragma once

#include "core/instant.h"

#include <QString>

// A thought as exchanged with the phone. `id` is a UUID text, lower case when sent.
struct PhoneThought {
    QString id;
    QString text;
    Instant createdAt = 0;
    Instant updatedAt = 0;
    bool done = false;
    bool deleted = false;

    bool operator==(const PhoneThought &) const = default;
};
