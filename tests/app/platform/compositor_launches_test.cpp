#include "platform/wayland/compositor_launches.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using platform::CompositorLaunches;

class CompositorLaunchesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp_.isValid());
        apps_ = tmp_.filePath(QStringLiteral("applications"));
        ASSERT_TRUE(QDir().mkpath(apps_));
        write(QStringLiteral("org.example.Slow"), QStringLiteral("/bin/sleep 30"));
        write(QStringLiteral("org.example.Quick"), QStringLiteral("/bin/true"));
    }

    void write(const QString &id, const QString &exec)
    {
        QFile f(apps_ + u'/' + id + QStringLiteral(".desktop"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2\n").arg(id, exec).toUtf8());
    }

    QTemporaryDir tmp_;
    QString apps_;
};

// A start counts as running while its process runs and no window of it shows; a second
// start of the same application is then not wanted.
TEST_F(CompositorLaunchesTest, AStartIsUnderWayUntilItsFirstWindowShows)
{
    CompositorLaunches launches({apps_});
    const QString slow = QStringLiteral("org.example.Slow");
    EXPECT_FALSE(launches.isLaunching(slow, false));
    ASSERT_TRUE(launches.open(slow));
    EXPECT_TRUE(launches.isLaunching(slow, false));
    EXPECT_FALSE(launches.isLaunching(slow, true));
    launches.windowShown(slow);
    EXPECT_FALSE(launches.isLaunching(slow, false));
    EXPECT_FALSE(launches.open(QStringLiteral("org.example.Missing")));
    EXPECT_FALSE(launches.isLaunching(QStringLiteral("org.example.Missing"), false));
}

// A start whose process ends without a window is over: the application may be started again.
TEST_F(CompositorLaunchesTest, AStartWhoseProcessEndedIsOver)
{
    CompositorLaunches launches({apps_});
    const QString quick = QStringLiteral("org.example.Quick");
    ASSERT_TRUE(launches.open(quick));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !launches.isLaunching(quick, false); }, 30'000));
}

} // namespace
