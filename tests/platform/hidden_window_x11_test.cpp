// A hidden window's picture given back on a real X server, where the window system's
// backing store keeps its own image of the window.
#include "app/ui/exposed_window_buffers.h"
#include "app/ui/hidden_window_buffers.h"
#include "tests/support/picture_probe.h"
#include "tests/support/window_picture.h"

#include <QApplication>
#include <QFile>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

void settle()
{
    for (int turn = 0; turn < 5; ++turn)
        QApplication::processEvents();
}

// The address space the process has mapped, in kilobytes.
qint64 mappedKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmSize:"))
            return line.mid(7).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

TEST(HiddenWindowX11, GivenBackPictureIsOnePixelAndTheWindowPaintsWholeWhenShownAgain)
{
    HiddenWindowBuffers::install();
    QWidget window;
    window.resize(400, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    settle();
    const qint64 shownPixels = windowPicture::pixels(window);
    ASSERT_GE(shownPixels, 400 * 300);

    const qint64 before = mappedKilobytes();
    window.hide();
    settle();
    EXPECT_LE(windowPicture::pixels(window), 1);
    // No giant picture hides behind the small one (an empty size once asked the X
    // backing store for 65535 by 65535 pixels, 16 GB of address space).
    EXPECT_LT(mappedKilobytes() - before, 64 * 1024);

    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    settle();
    EXPECT_EQ(windowPicture::pixels(window), shownPixels);
}

// Shown for the first time, and shown again after its picture was given back: each time the
// paint finds the server's new shared memory mapped in whole.
TEST(ExposedWindowX11, EachNewPictureIsMappedInWholeBeforeItsPaint)
{
    HiddenWindowBuffers::install();
    ExposedWindowBuffers::install();
    PictureProbe window;
    window.resize(500, 400);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    settle();
    EXPECT_EQ(window.residentAtFirstPaint, 1.0);
    EXPECT_GE(windowPicture::pixels(window), 500 * 400);

    window.hide();
    settle();
    ASSERT_LE(windowPicture::pixels(window), 1);
    const int paintsBefore = window.paints;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    settle();
    ASSERT_GT(window.paints, paintsBefore);
    EXPECT_EQ(window.residentAtPaint, 1.0);
    EXPECT_GE(windowPicture::pixels(window), 500 * 400);
}

} // namespace
