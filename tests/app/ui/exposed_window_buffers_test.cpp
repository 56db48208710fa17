#include "app/ui/exposed_window_buffers.h"
#include "app/ui/hidden_window_buffers.h"
#include "tests/support/picture_probe.h"
#include "tests/support/resident_pages.h"

#include <QApplication>
#include <QBackingStore>
#include <QTest>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <sys/mman.h>

namespace {

void settle()
{
    for (int turn = 0; turn < 5; ++turn)
        QApplication::processEvents();
}

class ExposedWindowBuffersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        HiddenWindowBuffers::install();
        ExposedWindowBuffers::install();
    }
};

// Each case readies the window for a show that paints into a new picture: never shown
// before, or shown and hidden again, its picture given back. Here a picture given back and
// made again may come from memory the process already used; on a real X server it is always
// fresh (the X test shows both cases there).
struct NewPicture {
    const char *name;
    std::function<void(PictureProbe &)> before;
};

TEST_F(ExposedWindowBuffersTest, TheNewPictureIsMappedInWholeBeforeThePaintAndThePaintCoversIt)
{
    const NewPicture cases[] = {
        {"first show", [](PictureProbe &) {}},
        {"shown again",
         [](PictureProbe &window) {
             window.show();
             ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
             settle();
             window.hide();
             settle();
             ASSERT_EQ(window.backingStore()->size(), QSize(1, 1));
         }},
    };
    for (const NewPicture &c : cases) {
        SCOPED_TRACE(c.name);
        PictureProbe window;
        window.resize(640, 480);
        c.before(window);
        const int paintsBefore = window.paints;
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        settle();
        ASSERT_GT(window.paints, paintsBefore);
        EXPECT_EQ(window.pictureAtPaint, window.size());
        EXPECT_EQ(window.residentAtPaint, 1.0);
        EXPECT_EQ(window.painted.boundingRect(), window.rect());
        const auto *shown = dynamic_cast<const QImage *>(window.backingStore()->paintDevice());
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->pixelColor(shown->width() / 2, shown->height() / 2), QColor::fromRgb(PictureProbe::kColour));
    }
}

TEST(ExposedWindowBuffersMapWhole, MapsEveryPageAndKeepsWhatWasWritten)
{
    // Memory fresh from the system, as a window's new picture is: no page mapped in yet.
    const std::size_t bytes = 64 * 4096;
    void *memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(memory, MAP_FAILED);
    // A picture that starts inside a page, as a picture may; a few of its pages written.
    auto *bytesIn = static_cast<uchar *>(memory) + 256;
    QImage picture(bytesIn, 256, 250, 1024, QImage::Format_ARGB32_Premultiplied);
    ASSERT_LT(picture.sizeInBytes(), qsizetype(bytes - 256));
    ASSERT_EQ(residentPages::share(picture), 0.0);
    picture.setPixel(0, 0, 0xff102030);
    picture.setPixel(255, 100, 0xff405060);
    picture.setPixel(255, 249, 0xff708090);

    EXPECT_TRUE(ExposedWindowBuffers::mapWhole(picture));
    EXPECT_EQ(residentPages::share(picture), 1.0);
    EXPECT_EQ(picture.pixel(0, 0), 0xff102030);
    EXPECT_EQ(picture.pixel(255, 100), 0xff405060);
    EXPECT_EQ(picture.pixel(255, 249), 0xff708090);
    EXPECT_EQ(picture.pixel(10, 10), 0u);
    EXPECT_FALSE(ExposedWindowBuffers::mapWhole(QImage()));
    munmap(memory, bytes);
}

} // namespace
