/*
 * Checks that the application's font faces load from a folder, render under their own names and
 * give way to a system font one by one. Registered faces belong to the whole process, so the tests
 * that register folders here share them, and their fixture registers the standard folder again
 * afterwards. Registration ahead of the toolkit's start can't be repeated in one process, so those
 * cases prepare a folder, run the font_probe program on it and compare the lines it prints with a
 * table.
 */
#include "app/ui/app_fonts.h"
#include "tests/support/gui_setup.h"

#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <array>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Every test leaves the faces registered as the run started.
class AppFontsTest : public ::testing::Test {
protected:
    // Registering replaces the earlier set, so a test that ends with an absent or partial folder
    // would otherwise leave the next one without its faces.
    void TearDown() override { AppFonts::registerFonts(testsupport::fontDirectory()); }
};

// The style and weight that the font file itself must report for a face.
struct FaceCase {
    AppFontFace face;
    const char *style;
    int weight;
};

// Joins the fixture's clean-up with a parameter, so each face runs as a test of its own.
class AppFontsFaces : public AppFontsTest, public ::testing::WithParamInterface<FaceCase> {};

TEST_P(AppFontsFaces, EachFaceRendersInItsOwnFile)
{
    const FaceCase c = GetParam();
    ASSERT_TRUE(AppFonts::isAvailable(c.face));
    const QFont f = AppFonts::font(c.face, 15);
    // QFontInfo describes the font really matched, not the one requested, so a silent substitute
    // would show up in the checks below.
    const QFontInfo info(f);
    EXPECT_EQ(info.family(), QStringLiteral("Vazirmatn"));
    EXPECT_EQ(info.styleName(), QLatin1String(c.style));
    EXPECT_EQ(info.weight(), c.weight);
    EXPECT_EQ(info.pixelSize(), 15);
}

// The style doubles as the test's name suffix, such as "/SemiBold", so it has to stay unique and
// free of spaces and hyphens.
INSTANTIATE_TEST_SUITE_P(Faces, AppFontsFaces,
                         ::testing::Values(FaceCase{AppFontFace::regular, "Regular", 400},
                                           FaceCase{AppFontFace::medium, "Medium", 500},
                                           FaceCase{AppFontFace::semiBold, "SemiBold", 600},
                                           FaceCase{AppFontFace::bold, "Bold", 700}),
                         [](const auto &info) { return std::string(info.param.style); });

TEST_F(AppFontsTest, SizesArePixelsWhateverTheScreenDensity)
{
    EXPECT_EQ(AppFonts::font(AppFontFace::bold, 19).pixelSize(), 19);
    // Fractions round to the nearest whole pixel: 18.75 gives 19 and 23.75 gives 24.
    EXPECT_EQ(AppFonts::font(AppFontFace::regular, 18.75).pixelSize(), 19);
    EXPECT_EQ(AppFonts::font(AppFontFace::regular, 23.75).pixelSize(), 24);
    // Zero, negative and infinite sizes all come out as 1, because Qt accepts only pixel sizes
    // above zero.
    EXPECT_EQ(AppFonts::pixelSize(0), 1);
    EXPECT_EQ(AppFonts::pixelSize(-4), 1);
    EXPECT_EQ(AppFonts::pixelSize(std::numeric_limits<double>::infinity()), 1);
}

TEST_F(AppFontsTest, WithoutTheFolderTheSystemFontStandsInAtTheSameSize)
{
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    // The result is the number of usable faces. With no folder it is 0, and faces registered
    // earlier stop being available.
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
    // The file carries the expected name but holds no font, so a check of the name alone would
    // count it.
    QFile broken(dir.filePath(QStringLiteral("Vazirmatn-SemiBold.ttf")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a font");
    broken.close();

    // Only the regular face counts: semi-bold is unreadable, and medium and bold are not in the
    // folder.
    EXPECT_EQ(AppFonts::registerFonts(dir.path()), 1);
    EXPECT_TRUE(AppFonts::isAvailable(AppFontFace::regular));
    EXPECT_FALSE(AppFonts::isAvailable(AppFontFace::semiBold));
    EXPECT_EQ(QFontInfo(AppFonts::font(AppFontFace::regular, 16)).family(), QStringLiteral("Vazirmatn"));
    const QFontInfo standIn(AppFonts::font(AppFontFace::semiBold, 16));
    // A missing weight goes to the system font even though the regular face of the same family is
    // registered; it is not imitated from that one.
    EXPECT_NE(standIn.family(), QStringLiteral("Vazirmatn"));
    EXPECT_EQ(standIn.pixelSize(), 16);
}

TEST_F(AppFontsTest, RegisteringAgainDoesNotDuplicateFaces)
{
    EXPECT_EQ(AppFonts::registerFonts(testsupport::fontDirectory()), 4);
    // The second call gives 4 again, not 8 or 0, so registering can be repeated freely.
    EXPECT_EQ(AppFonts::registerFonts(testsupport::fontDirectory()), 4);
}

// The program's start: the faces are added to the system's font configuration before the
// toolkit starts, and the toolkit finds them when it first lists the fonts. Each case is a
// process of its own, as the start is once per process.
struct AheadCase {
    // Used as the test's name suffix as well as in messages, so only letters and digits fit.
    const char *name;
    // Fills the prepared folder; returns the folder to register when it is another.
    std::function<QString(const QDir &)> fill;
    // How many of the four faces the probe must report as usable.
    int usable;
    // Per face: "Family|Style|Weight" when it is usable, "" when the system font stands in.
    std::array<const char *, 4> faces;
    // How many faces the toolkit had to load itself: 0 when those added ahead of its start
    // suffice, 4 when another folder is registered.
    int loadedByTheToolkit;
};

// GoogleTest finds this overload by the argument's type and prints the case's name instead of the
// raw bytes of the struct.
void PrintTo(const AheadCase &c, std::ostream *os)
{
    *os << c.name;
}

// Does without the clean-up of AppFontsTest, since registration takes place in the probe's process
// and this one's faces stay as they are.
class AppFontsAhead : public ::testing::TestWithParam<AheadCase> {};

// Copies a face under its own name, or under `as` when given: "Vazirmatn-Bold" with "heavy"
// becomes heavy.ttf. The assertion inside needs a void function, and a failure leaves only this
// function, not the test that called it.
void copyFace(const QDir &to, const char *face, const char *as = nullptr)
{
    const QString from = testsupport::fontDirectory() + QLatin1Char('/') + QLatin1String(face) + QStringLiteral(".ttf");
    ASSERT_TRUE(QFile::copy(from, to.filePath(QLatin1String(as ? as : face) + QStringLiteral(".ttf"))));
}

TEST_P(AppFontsAhead, TheToolkitFindsTheFacesAddedBeforeItStarted)
{
    const AheadCase c = GetParam();
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QDir prepared(work.filePath(QStringLiteral("fonts")));
    ASSERT_TRUE(QDir().mkpath(prepared.path()));
    // An empty result means the prepared folder is also the one to register.
    const QString registered = c.fill(prepared);

    QProcess probe;
    QStringList args{prepared.path()};
    // The probe gets the second argument only when the folder to register differs from the
    // prepared one.
    if (!registered.isEmpty())
        args << registered;
    probe.start(QStringLiteral(SORVANEL_TEST_BIN_DIR "/font_probe"), args);
    // A probe that hangs fails the test after 30 seconds.
    ASSERT_TRUE(probe.waitForFinished(30000));
    ASSERT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().toStdString();
    QMap<QString, QString> line;
    // Each useful output line is a key, a tab and a value. Lines with no tab, or with nothing
    // before it, are passed over.
    for (const QByteArray &l : probe.readAllStandardOutput().split('\n')) {
        const QString text = QString::fromUtf8(l);
        const int split = text.indexOf(QLatin1Char('\t'));
        if (split > 0)
            line[text.left(split)] = text.mid(split + 1);
    }
    EXPECT_EQ(line.value(QStringLiteral("usable")).toInt(), c.usable);
    EXPECT_EQ(line.value(QStringLiteral("loaded by the toolkit")).toInt(), c.loadedByTheToolkit);
    // The order must match the `faces` array of AheadCase, as the two are paired by index.
    const std::array faces{AppFontFace::regular, AppFontFace::medium, AppFontFace::semiBold, AppFontFace::bold};
    for (std::size_t i = 0; i < faces.size(); ++i) {
        const QString name = AppFonts::faceName(faces[i]);
        const QString wanted = QLatin1String(c.faces[i]);
        const QString got = line.value(QStringLiteral("face ") + name
                                       + (wanted.isEmpty() ? QStringLiteral(" 0") : QStringLiteral(" 1")));
        if (wanted.isEmpty()) {
            // The system font stands in at the same size.
            EXPECT_FALSE(got.isEmpty()) << name.toStdString();
            // The bar closes the family name, so only that exact family is ruled out.
            EXPECT_FALSE(got.startsWith(QStringLiteral("Vazirmatn|")))
                << name.toStdString() << " " << got.toStdString();
        } else {
            EXPECT_EQ(got, wanted) << name.toStdString();
        }
    }
}

// Each face in its own file, as shipped.
constexpr std::array<const char *, 4> kEveryFace{"Vazirmatn|Regular|400", "Vazirmatn|Medium|500",
                                                 "Vazirmatn|SemiBold|600", "Vazirmatn|Bold|700"};

INSTANTIATE_TEST_SUITE_P(
    Folders, AppFontsAhead,
    ::testing::Values(AheadCase{"AsShipped",
                                [](const QDir &dir) {
                                    for (const char *face : {"Vazirmatn-Regular", "Vazirmatn-Medium",
                                                             "Vazirmatn-SemiBold", "Vazirmatn-Bold"})
                                        copyFace(dir, face);
                                    return QString();
                                },
                                4, kEveryFace, 0},
                      // A renamed file counts by the font's own name; a file that is no font is skipped.
                      AheadCase{"RenamedAndBroken",
                                [](const QDir &dir) {
                                    copyFace(dir, "Vazirmatn-Regular");
                                    copyFace(dir, "Vazirmatn-Bold", "heavy");
                                    QFile broken(dir.filePath(QStringLiteral("Vazirmatn-SemiBold.ttf")));
                                    // EXPECT rather than ASSERT, because ASSERT returns without a
                                    // value and this lambda returns a QString.
                                    EXPECT_TRUE(broken.open(QIODevice::WriteOnly));
                                    broken.write("not a font");
                                    return QString();
                                },
                                2,
                                {"Vazirmatn|Regular|400", "", "", "Vazirmatn|Bold|700"},
                                0},
                      AheadCase{"NoFolder",
                                [](const QDir &dir) {
                                    // The test has already created the folder, so it is removed
                                    // again; the probe still receives its path.
                                    QDir(dir).removeRecursively();
                                    return QString();
                                },
                                0,
                                {"", "", "", ""},
                                0},
                      // Registering another folder than the one prepared loads that folder's files.
                      AheadCase{"AnotherFolderRegistered",
                                [](const QDir &dir) {
                                    copyFace(dir, "Vazirmatn-Regular");
                                    // One face is prepared but the folder registered holds all
                                    // four, so four are usable and the toolkit loads all four.
                                    return testsupport::fontDirectory();
                                },
                                4, kEveryFace, 4}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
