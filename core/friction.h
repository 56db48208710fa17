#pragma once

#include "core/instant.h"

#include <QString>

// The waits that slow a user down on the way to something blocked or out of a session.
struct Friction {
    // The shortest emergency-exit reason accepted, in user-perceived characters.
    static constexpr int minimumExitReasonLength = 10;

    // 5, 10, 20, 30, 45 seconds for attempts 1 to 5, then 60; numbers below 1 count as 1.
    static double warningPauseSeconds(qint64 attempt);
    // From `waitedUntil` on (inclusive), with a trimmed reason of at least the minimum length.
    static bool canConfirmExit(const QString &reason, Instant waitedUntil, Instant now);
    // User-perceived characters (grapheme clusters) of the text.
    static int characterCount(const QString &text);
};
