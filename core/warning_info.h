#pragma once

#include "core/instant.h"

#include <QString>
#include <QtGlobal>

// What the warning shield shows after a blocked application or site was reached.
struct WarningInfo {
    // The application's display name or the blocked site's host.
    QString target;
    // The session's attempt count including this one (1 for the first).
    qint64 attempt = 0;
    Instant startedAt = 0;
    // The return button stays disabled until then.
    Instant pauseEndsAt = 0;

    bool operator==(const WarningInfo &) const = default;
};
