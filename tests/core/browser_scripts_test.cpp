/*
 * Checks that a text listing of browser tabs is parsed into pairs of id and address, one pair for
 * each line that has a separator.
 */
#include "core/browser_scripts.h"
#include "core/browser_tab.h"

#include <gtest/gtest.h>

TEST(BrowserScripts, ParsesTheListing)
{
    using Tabs = QList<BrowserTab>;
    struct Case {
        QString output;
        Tabs tabs;
    } cases[] = {
        {QString(), {}},
        {QStringLiteral("no separator here\n"), {}},
        {QStringLiteral("12|||\n"), {{QStringLiteral("12"), QString()}}},
        {QStringLiteral("|||https://a.example/\n"), {{QString(), QStringLiteral("https://a.example/")}}},
        {QStringLiteral("7|||https://a.example/?x=|||y\n"),
         {{QStringLiteral("7"), QStringLiteral("https://a.example/?x=|||y")}}},
        {QStringLiteral("1|||u1\n2|||u2\n"),
         {{QStringLiteral("1"), QStringLiteral("u1")}, {QStringLiteral("2"), QStringLiteral("u2")}}},
        {QStringLiteral("1|||u1\r\n2|||u2\r\n"),
         {{QStringLiteral("1"), QStringLiteral("u1")}, {QStringLiteral("2"), QStringLiteral("u2")}}},
        {QStringLiteral("\n\n1|||u1\n\n\n2|||u2"),
         {{QStringLiteral("1"), QStringLiteral("u1")}, {QStringLiteral("2"), QStringLiteral("u2")}}},
        {QStringLiteral("1|||u1\u20282|||u2\u000b3|||u3"),
         {{QStringLiteral("1"), QStringLiteral("u1")},
          {QStringLiteral("2"), QStringLiteral("u2")},
          {QStringLiteral("3"), QStringLiteral("u3")}}},
        {QStringLiteral(" 5 ||| spaced \n"), {{QStringLiteral(" 5 "), QStringLiteral(" spaced ")}}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(BrowserScripts::parseTabs(c.output), c.tabs) << qPrintable(c.output);
}
