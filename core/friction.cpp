/*
 * Works out warning pauses and decides whether an exit may be confirmed.
 */
#include "core/friction.h"

#include <QTextBoundaryFinder>
#include <algorithm>
#include <array>

double Friction::warningPauseSeconds(qint64 attempt)
{
    static constexpr std::array<double, 6> pauses{5, 10, 20, 30, 45, 60};
    // Attempt 0 gives index 0 (5 seconds); attempt 9 is clamped to 6 and gives index 5 (60
    // seconds).
    const qint64 index = std::clamp<qint64>(attempt, 1, 6) - 1;
    return pauses[size_t(index)];
}

bool Friction::canConfirmExit(const QString &reason, Instant waitedUntil, Instant now)
{
    return now >= waitedUntil && characterCount(reason.trimmed()) >= minimumExitReasonLength;
}

int Friction::characterCount(const QString &text)
{
    if (text.isEmpty())
        return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    // Each boundary found after the start closes one cluster.
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}
