#include "platform/x11/x11_hot_key.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

namespace {

bool xdotool(const QStringList &arguments)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), arguments);
    return p.waitForFinished(5000) && p.exitCode() == 0;
}

// Presses a key combination as it stands: lock states stay as they are.
void press(const QString &combo)
{
    ASSERT_TRUE(xdotool({QStringLiteral("key"), combo}));
}

class HotKeyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "run under scripts/with-x11";
        key_ = platform::X11HotKey::create();
        ASSERT_TRUE(key_);
    }
    std::unique_ptr<platform::X11HotKey> key_;
};

TEST_F(HotKeyTest, ControlAltTFiresOncePerPress)
{
    EXPECT_TRUE(key_->isRegistered());
    QSignalSpy pressed(key_.get(), &platform::HotKey::pressed);
    press(QStringLiteral("ctrl+alt+t"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return pressed.count() >= 1; }, 5000));
    press(QStringLiteral("ctrl+alt+t"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return pressed.count() >= 2; }, 5000));
    // Other combinations with the same key, or the same modifiers, do nothing.
    press(QStringLiteral("ctrl+t"));
    press(QStringLiteral("alt+t"));
    press(QStringLiteral("ctrl+alt+y"));
    press(QStringLiteral("ctrl+alt+t")); // a marker: everything before it has been handled
    ASSERT_TRUE(QTest::qWaitFor([&] { return pressed.count() >= 3; }, 5000));
    QCoreApplication::processEvents();
    EXPECT_EQ(pressed.count(), 3);
}

TEST_F(HotKeyTest, FiresWithCapsLockAndNumLockOn)
{
    QSignalSpy pressed(key_.get(), &platform::HotKey::pressed);
    for (const char *lock : {"Caps_Lock", "Num_Lock"}) {
        const int before = int(pressed.count());
        ASSERT_TRUE(xdotool({QStringLiteral("key"), QString::fromLatin1(lock)}));
        press(QStringLiteral("ctrl+alt+t"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return pressed.count() > before; }, 5000)) << lock;
        ASSERT_TRUE(xdotool({QStringLiteral("key"), QString::fromLatin1(lock)})); // back off
    }
}

TEST(HotKeyGrab, TakenByAnotherClientStaysQuiet)
{
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY"));
    // Another client holds the combination first.
    auto holder = platform::X11HotKey::create();
    ASSERT_TRUE(holder);
    ASSERT_TRUE(holder->isRegistered());
    EXPECT_FALSE(holder->isTakenByDesktop());
    auto second = platform::X11HotKey::create();
    ASSERT_TRUE(second);
    EXPECT_FALSE(second->isRegistered());
    // The refusal is seen for what it is: the key belongs to someone else.
    EXPECT_TRUE(second->isTakenByDesktop());
    QSignalSpy quiet(second.get(), &platform::HotKey::pressed);
    QSignalSpy heard(holder.get(), &platform::HotKey::pressed);
    press(QStringLiteral("ctrl+alt+t"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return heard.count() >= 1; }, 5000));
    EXPECT_EQ(quiet.count(), 0);
}

TEST(HotKeyGrab, NoDisplayGivesASilentKey)
{
    EXPECT_EQ(platform::X11HotKey::create(QByteArrayLiteral(":987")), nullptr);
}

} // namespace
