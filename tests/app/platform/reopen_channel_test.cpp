#include "platform/reopen_channel.h"
#include "platform/x11/x11_startup.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using platform::ReopenChannel;

TEST(ReopenChannel, RequestLinesCarryOnlyAPlainToken)
{
    EXPECT_EQ(ReopenChannel::requestFor({}), QByteArray("reopen\n"));
    EXPECT_EQ(ReopenChannel::requestFor("gnome-shell-1234_TIME5678"), QByteArray("reopen gnome-shell-1234_TIME5678\n"));
    // Anything that could break the line or flood it is left out, and the request still goes.
    EXPECT_EQ(ReopenChannel::requestFor("two words"), QByteArray("reopen\n"));
    EXPECT_EQ(ReopenChannel::requestFor("a\nreopen"), QByteArray("reopen\n"));
    EXPECT_EQ(ReopenChannel::requestFor(QByteArray(257, 'x')), QByteArray("reopen\n"));

    const struct {
        QByteArray line;
        std::optional<QByteArray> token;
    } cases[] = {
        {"reopen\n", QByteArray()},
        {"reopen abc_TIME1\n", QByteArray("abc_TIME1")},
        {"reopen\n\n", std::nullopt},
        {"reopen \n", std::nullopt},
        {"reopen a b\n", std::nullopt},
        {"reopen abc", std::nullopt},
        {"show everything\n", std::nullopt},
        {"reopenx\n", std::nullopt},
        {"reopen " + QByteArray(257, 'x') + "\n", std::nullopt},
        {"reopen caf\xc3\xa9\n", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ReopenChannel::parseRequest(c.line), c.token) << c.line.constData();
}

TEST(ReopenChannel, SocketLivesInTheRuntimeFolderOnePerDataFolder)
{
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    const QString a = ReopenChannel::socketPathFor(QStringLiteral("/home/u/.local/share/Sorvanel"));
    const QString b = ReopenChannel::socketPathFor(QStringLiteral("/tmp/other/Sorvanel"));
    EXPECT_TRUE(a.startsWith(runtime.path() + u'/')) << a.toStdString();
    EXPECT_NE(a, b);
    EXPECT_EQ(a, ReopenChannel::socketPathFor(QStringLiteral("/home/u/.local/share/Sorvanel/")));

    for (const char *unusable : {"", "relative/run", "/nonexistent/run"}) {
        qputenv("XDG_RUNTIME_DIR", unusable);
        EXPECT_EQ(ReopenChannel::socketPathFor(QStringLiteral("/data/Sorvanel")), QStringLiteral("/data/Sorvanel/instance.sock"))
            << unusable;
    }
    if (saved.isNull())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", saved);
}

TEST(ReopenChannel, TheRunningCopyHearsTheTokenOfTheSecondStart)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("s.sock"));
    ReopenChannel channel(path);
    ASSERT_TRUE(channel.listen());
    QSignalSpy heard(&channel, &ReopenChannel::reopenRequested);
    ASSERT_TRUE(ReopenChannel::ask(path, "desk-42_TIME99"));
    ASSERT_TRUE(heard.wait(2000));
    EXPECT_EQ(heard.first().first().toByteArray(), QByteArray("desk-42_TIME99"));
}

TEST(StartupTimestamp, ReadsTheTimeOfTheUsersAction)
{
    EXPECT_EQ(platform::startupTimestamp("xdg-open-1234-host_TIME987654"), 987654u);
    EXPECT_EQ(platform::startupTimestamp("plain-token"), std::nullopt);
    EXPECT_EQ(platform::startupTimestamp("x_TIME0"), std::nullopt);
    EXPECT_EQ(platform::startupTimestamp("x_TIME99999999999"), std::nullopt);
    EXPECT_EQ(platform::startupTimestamp("x_TIME12abc"), std::nullopt);
}
