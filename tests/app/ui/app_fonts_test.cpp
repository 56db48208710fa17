#include "app/ui/app_fonts.h"
#include "tests/support/gui_setup.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFontInfo>
#include <QTemporaryDir>

namespace {

// Every test leaves the faces registered as the run started.
class AppFontsTest : public ::testing::Test {
protected:
    void TearDown() override { AppFonts::registerFonts(testsupport::fontDirectory()); }
};

struct FaceCase {
    AppFontFace face;
    const char *style;
    int weight;
};

class AppFontsFaces : public AppFontsTest, public ::testing::WithParamInterface<FaceCase> {};

TEST_P(AppFontsFaces, EachFaceRendersInItsOwnFile)
{
    const FaceCase c = GetParam();
    ASSERT_TRUE(AppFonts::isAvailable(c.face));
    const QFont f = AppFonts::font(c.face, 15);
    const QFontInfo info(f);
    EXPECT_EQ(info.family(), QStringLiteral("Vazirmatn"));
    EXPECT_EQ(info.styleName(), QLatin1String(c.style));
    EXPECT_EQ(info.weight(), c.weight);
    EXPECT_EQ(info.pixelSize(), 15);
}

INSTANTIATE_TEST_SUITE_P(Faces, AppFontsFaces,
                         ::testing::Values(FaceCase{AppFontFace::regular, "Regular", 400},
                                           FaceCase{AppFontFace::medium, "Medium", 500},
                                           FaceCase{AppFontFace::semiBold, "SemiBold", 600},
                                           FaceCase{AppFontFace::bold, "Bold", 700}),
                         [](const auto &info) { return std::string(info.param.style); });

TEST_F(AppFontsTest, SizesArePixelsWhateverTheScreenDensity)
{
    EXPECT_EQ(AppFonts::font(AppFontFace::bold, 19).pixelSize(), 19);
    EXPECT_EQ(AppFonts::font(AppFontFace::regular, 18.75).pixelSize(), 19);
    EXPECT_EQ(AppFonts::font(AppFontFace::regular, 23.75).pixelSize(), 24);
    EXPECT_EQ(AppFonts::pixelSize(0), 1);
    EXPECT_EQ(AppFonts::pixelSize(-4), 1);
    EXPECT_EQ(AppFonts::pixelSize(std::numeric_limits<double>::infinity()), 1);
}

TEST_F(AppFontsTest, WithoutTheFolderTheSystemFontStandsInAtTheSameSize)
{
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    EXPECT_EQ(AppFonts::registerFonts(empty.path() + QStringLiteral("/missing")), 0);
    for (AppFontFace face : {AppFontFace::regular, AppFontFace::semiBold}) {
        EXPECT_FALSE(AppFonts::isAvailable(face));
        const QFontInfo info(AppFonts::font(face, 15));
        EXPECT_NE(info.family(), QStringLiteral("Vazirmatn"));
        EXPECT_EQ(info.pixelSize(), 15);
    }
}

TEST_F(AppFontsTest, AMissingFaceFallsBackAloneAndABrokenFileIsSkipped)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QFile::copy(testsupport::fontDirectory() + QStringLiteral("/Vazirmatn-Regular.ttf"),
                            dir.filePath(QStringLiteral("Vazirmatn-Regular.ttf"))));
    QFile broken(dir.filePath(QStringLiteral("Vazirmatn-SemiBold.ttf")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a font");
    broken.close();

    EXPECT_EQ(AppFonts::registerFonts(dir.path()), 1);
    EXPECT_TRUE(AppFonts::isAvailable(AppFontFace::regular));
    EXPECT_FALSE(AppFonts::isAvailable(AppFontFace::semiBold));
    EXPECT_EQ(QFontInfo(AppFonts::font(AppFontFace::regular, 16)).family(), QStringLiteral("Vazirmatn"));
    const QFontInfo standIn(AppFonts::font(AppFontFace::semiBold, 16));
    EXPECT_NE(standIn.family(), QStringLiteral("Vazirmatn"));
    EXPECT_EQ(standIn.pixelSize(), 16);
}

TEST_F(AppFontsTest, RegisteringAgainDoesNotDuplicateFaces)
{
    EXPECT_EQ(AppFonts::registerFonts(testsupport::fontDirectory()), 4);
    EXPECT_EQ(AppFonts::registerFonts(testsupport::fontDirectory()), 4);
}

} // namespace
