#include "core/friction.h"

#include <gtest/gtest.h>

TEST(Friction, WarningPauseGrowsWithAttempts)
{
    const std::pair<qint64, double> table[] = {
        {-3, 5}, {0, 5}, {1, 5}, {2, 10}, {3, 20}, {4, 30}, {5, 45}, {6, 60}, {7, 60}, {100, 60},
    };
    for (const auto &[attempt, pause] : table)
        EXPECT_EQ(Friction::warningPauseSeconds(attempt), pause) << attempt;
}

TEST(Friction, ExitNeedsTheWaitAndAReason)
{
    const Instant until = 1000;
    struct Case {
        QString reason;
        Instant now;
        bool ok;
    } cases[] = {
        {QStringLiteral("123456789"), until + 100, false}, // nine characters
        {QStringLiteral("1234567890"), until, true},       // the moment itself counts
        {QStringLiteral("1234567890"), until - 0.001, false},
        {QStringLiteral("   1234567890 \n"), until, true}, // trimmed first
        {QStringLiteral("  12345678  \n\t"), until, false},
        {QStringLiteral("twenty characters!!!"), until - 1, false},
        // User-perceived characters, not code units: ten Persian letters pass, nine do not,
        // and vowel marks over a letter add nothing.
        {QStringLiteral("خستهامزیاد"), until, true},
        {QStringLiteral("خستهامزیا"), until, false},
        {QStringLiteral("خَستهامزیاًّ"), until, false},
        // ...and nine family emoji (many code units each) are still nine.
        {QString::fromUtf8(
             "👨‍👩‍👧👨‍👩‍👧👨‍👩‍👧👨‍👩‍👧👨‍👩‍👧👨‍👩‍👧👨‍👩‍👧👨‍👩‍👧👨‍👩‍👧"),
         until, false},
    };
    ASSERT_EQ(cases[6].reason.size(), 10);
    ASSERT_EQ(cases[7].reason.size(), 9);
    ASSERT_EQ(cases[8].reason.size(), 12);
    for (const Case &c : cases)
        EXPECT_EQ(Friction::canConfirmExit(c.reason, until, c.now), c.ok) << qPrintable(c.reason);
}
