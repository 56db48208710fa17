#include "core/browser_scripts.h"

#include <gtest/gtest.h>

TEST(BrowserScripts, ListingScriptForEachBrowser)
{
    const QString chrome = BrowserScripts::listTabs(BrowserKind::chrome);
    EXPECT_EQ(chrome,
              QStringLiteral("set sep to \"|||\"\n"
                             "set nl to linefeed\n"
                             "tell application id \"com.google.Chrome\"\n"
                             "    set out to \"\"\n"
                             "    repeat with w in windows\n"
                             "        try\n"
                             "            set out to out & (id of w as text) & sep & (URL of active tab of w) & nl\n"
                             "        end try\n"
                             "    end repeat\n"
                             "    return out\n"
                             "end tell"));
    QString safari = chrome;
    safari.replace(QStringLiteral("com.google.Chrome"), QStringLiteral("com.apple.Safari"));
    safari.replace(QStringLiteral("active tab"), QStringLiteral("current tab"));
    EXPECT_EQ(BrowserScripts::listTabs(BrowserKind::safari), safari);
}

TEST(BrowserScripts, BlankScriptKeepsOnlyTheDigitsOfTheWindowID)
{
    EXPECT_EQ(BrowserScripts::blankTab(BrowserKind::chrome, QStringLiteral("1234")),
              QStringLiteral("tell application id \"com.google.Chrome\"\n"
                             "    repeat with w in windows\n"
                             "        if (id of w as text) is \"1234\" then\n"
                             "            set URL of active tab of w to \"about:blank\"\n"
                             "        end if\n"
                             "    end repeat\n"
                             "end tell"));
    const QString hostile = BrowserScripts::blankTab(BrowserKind::safari,
                                                     QStringLiteral("12\" then\ndo shell script \"rm\" --34"));
    EXPECT_TRUE(hostile.contains(QStringLiteral("is \"1234\" then"))) << qPrintable(hostile);
    EXPECT_FALSE(hostile.contains(QStringLiteral("shell")));
    EXPECT_TRUE(hostile.contains(QStringLiteral("set URL of current tab of w to \"about:blank\"")));
    EXPECT_TRUE(hostile.startsWith(QStringLiteral("tell application id \"com.apple.Safari\"")));
    EXPECT_TRUE(BrowserScripts::blankTab(BrowserKind::chrome, QStringLiteral("abc"))
                    .contains(QStringLiteral("is \"\" then")));
}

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
        {QStringLiteral("7|||https://a.example/?x=|||y\n"), {{QStringLiteral("7"), QStringLiteral("https://a.example/?x=|||y")}}},
        {QStringLiteral("1|||u1\n2|||u2\n"), {{QStringLiteral("1"), QStringLiteral("u1")}, {QStringLiteral("2"), QStringLiteral("u2")}}},
        {QStringLiteral("1|||u1\r\n2|||u2\r\n"), {{QStringLiteral("1"), QStringLiteral("u1")}, {QStringLiteral("2"), QStringLiteral("u2")}}},
        {QStringLiteral("\n\n1|||u1\n\n\n2|||u2"), {{QStringLiteral("1"), QStringLiteral("u1")}, {QStringLiteral("2"), QStringLiteral("u2")}}},
        {QStringLiteral("1|||u1\u20282|||u2\u000b3|||u3"),
         {{QStringLiteral("1"), QStringLiteral("u1")}, {QStringLiteral("2"), QStringLiteral("u2")}, {QStringLiteral("3"), QStringLiteral("u3")}}},
        {QStringLiteral(" 5 ||| spaced \n"), {{QStringLiteral(" 5 "), QStringLiteral(" spaced ")}}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(BrowserScripts::parseTabs(c.output), c.tabs) << qPrintable(c.output);
}

TEST(BrowserScripts, RecognisesThePermissionError)
{
    const std::pair<const char *, bool> cases[] = {
        {"execution error: Not authorized to send Apple events to Google Chrome. (-1743)", true},
        {"-1743", true},
        {"error 1743", false},
        {"(-1744)", false},
        {"", false},
    };
    for (const auto &[text, denied] : cases)
        EXPECT_EQ(BrowserScripts::isPermissionDenied(QString::fromUtf8(text)), denied) << text;
}
