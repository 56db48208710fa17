/*
 * Checks that a top-level window's backing store shrinks to at most one pixel once the window
 * stays hidden, and returns at full size with a full repaint on the next show. Each test shows or
 * hides a window, runs the event loop through settle(), then reads the backing store's size. The
 * other tests cover the cases around that: a hidden child, a hide undone at once, and a hide
 * before the first paint.
 */
#include "app/ui/hidden_window_buffers.h"
#include "tests/support/window_picture.h"

#include <QApplication>
#include <QBackingStore>
#include <QPaintEvent>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Counts its paints and the area each one covered.
class PaintCounter : public QWidget {
public:
    int paints = 0;
    QRegion lastPainted;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        ++paints;
        // Overwritten by each paint, so after several paints only the latest region is left to
        // check.
        lastPainted = event->region();
        QWidget::paintEvent(event);
    }
};

class HiddenWindowBuffersTest : public ::testing::Test {
protected:
    void SetUp() override { HiddenWindowBuffers::install(); }

    static void settle()
    {
        // Several turns, because handling one event can post others that a single pass may leave
        // queued.
        for (int turn = 0; turn < 5; ++turn)
            QApplication::processEvents();
    }

    static QSize pictureSize(QWidget &window)
    {
        // Without a backing store this gives an invalid QSize (-1 x -1), which equals none of the
        // sizes expected here.
        return window.backingStore() ? window.backingStore()->size() : QSize();
    }
};

TEST_F(HiddenWindowBuffersTest, HiddenWindowGivesBackItsPictureAndPaintsWholeWhenShownAgain)
{
    PaintCounter window;
    window.resize(240, 160);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    settle();
    ASSERT_EQ(pictureSize(window), QSize(240, 160));

    window.hide();
    settle();
    EXPECT_LE(windowPicture::pixels(window), 1) << pictureSize(window).width() << "x" << pictureSize(window).height();
    // Its native side stays, so showing it again needs no new window.
    ASSERT_NE(window.windowHandle(), nullptr);
    EXPECT_NE(window.windowHandle()->handle(), nullptr);

    // The first show has already painted, so only a count above this one proves a new paint.
    const int paintsBefore = window.paints;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    settle();
    EXPECT_EQ(pictureSize(window), QSize(240, 160));
    EXPECT_GT(window.paints, paintsBefore);
    EXPECT_EQ(window.lastPainted.boundingRect(), window.rect());
}

TEST_F(HiddenWindowBuffersTest, OnlyWindowsThatStayHiddenGiveBackTheirPicture)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *child = new QWidget;
    child->setMinimumSize(50, 50);
    layout->addWidget(child);
    window.resize(200, 120);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    settle();
    ASSERT_EQ(pictureSize(window), QSize(200, 120));

    // A widget inside the window is not a window.
    child->hide();
    settle();
    EXPECT_EQ(pictureSize(window), QSize(200, 120));

    // Hidden and shown again before the program turns back to its events.
    window.hide();
    // No events run between the two calls, so work queued by the hide finds the window visible
    // again.
    window.show();
    settle();
    EXPECT_EQ(pictureSize(window), QSize(200, 120));
}

TEST_F(HiddenWindowBuffersTest, WindowHiddenBeforeItWasEverPaintedIsLeftAlone)
{
    QWidget window;
    window.resize(120, 80);
    window.show();
    // Comes before any event processing in this test, so no paint event has been delivered through
    // settle() yet.
    window.hide();
    settle();
    EXPECT_FALSE(window.isVisible());
    // Showing it afterwards still brings up a whole picture.
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    settle();
    EXPECT_EQ(pictureSize(window), QSize(120, 80));
}

} // namespace
