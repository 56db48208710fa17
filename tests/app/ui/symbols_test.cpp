/*
 * Compares symbol pictures drawn directly on the calling thread with the same pictures asked for
 * around a RenderAhead helper, and expects them to be identical. The fixture first draws the whole
 * case list with nothing kept and stores the results by index. Each test then starts a helper and
 * looks the cases up again in some order. What Symbols keeps is shared by the whole process, so it
 * is emptied before a helper starts and again at teardown.
 */
#include "app/ui/symbols.h"

#include <QColor>
#include <QImage>
#include <algorithm>
#include <gtest/gtest.h>
#include <string>

namespace {

struct Case {
    const char *name;
    int side;
    QColor color;
};

// Own pictures at the sides the main window draws them at and at odd ones, in several
// colours; one name drawn from the icon theme, which no helper draws.
const QList<Case> &cases()
{
    static const QList<Case> all{
        {"play.fill", 19, QColor(Qt::red)},
        {"square.stack.3d.up.fill", 19, QColor(20, 30, 40)},
        {"lightbulb.fill", 38, QColor(Qt::white)},
        {"chart.bar.fill", 19, QColor(0, 128, 255, 90)},
        {"slider.horizontal.3", 29, QColor(Qt::black)},
        {"iphone", 16, QColor(120, 120, 120)},
        {"arrow.counterclockwise", 16, QColor(200, 100, 0)},
        {"arrow.counterclockwise", 24, QColor(200, 100, 0)},
        {"qrcode", 57, QColor(Qt::darkGreen)},
        {"scope", 1, QColor(Qt::blue)},
        {"xmark", 16, QColor(Qt::magenta)},
    };
    return all;
}

// The helper is given a name and a side but no colour; the cases' colours come in only through
// imageOf().
QList<Symbols::Sized> sized(const QList<Case> &list)
{
    QList<Symbols::Sized> out;
    for (const Case &c : list)
        out.append({QString::fromLatin1(c.name), c.side});
    return out;
}

QImage imageOf(const Case &c)
{
    return Symbols::image(QString::fromLatin1(c.name), c.side, c.color);
}

std::string describe(const Case &c)
{
    // HexArgb keeps the opacity in the message: QColor(0, 128, 255, 90) prints as #5a0080ff.
    return std::string(c.name) + " at " + std::to_string(c.side) + " in " + c.color.name(QColor::HexArgb).toStdString();
}

std::string sizeOf(const QImage &image)
{
    return std::to_string(image.width()) + "x" + std::to_string(image.height()) + " in format "
           + std::to_string(int(image.format()));
}

// Every case's image drawn on this thread alone, with nothing drawn ahead.
QList<QImage> drawnHere()
{
    QList<QImage> images;
    for (const Case &c : cases()) {
        // Emptied before each case, so that the arrow at 16 cannot influence the same arrow at 24.
        Symbols::forgetDrawn();
        images.append(imageOf(c));
    }
    Symbols::forgetDrawn();
    return images;
}

class SymbolsAheadTest : public ::testing::Test {
protected:
    void SetUp() override { expected = drawnHere(); }
    void TearDown() override { Symbols::forgetDrawn(); }

    void expectAllAsDrawnHere(const QList<qsizetype> &order)
    {
        for (qsizetype i : order) {
            const QImage image = imageOf(cases()[i]);
            ASSERT_FALSE(image.isNull()) << describe(cases()[i]);
            // Image equality covers size and format as well as pixels, which is why the message
            // prints both.
            EXPECT_TRUE(image == expected[i])
                << describe(cases()[i]) << ": " << sizeOf(image) << " against " << sizeOf(expected[i]) << " drawn here";
        }
    }

    static QList<qsizetype> inOrder()
    {
        QList<qsizetype> order;
        for (qsizetype i = 0; i < cases().size(); ++i)
            order.append(i);
        return order;
    }

    QList<QImage> expected;
};

} // namespace

TEST_F(SymbolsAheadTest, ShapesDrawnAheadGiveTheSameImagesAsDrawnHere)
{
    Symbols::RenderAhead ahead(sized(cases()));
    ahead.finish();
    expectAllAsDrawnHere(inOrder());
}

TEST_F(SymbolsAheadTest, SymbolsAskedForWhileTheHelperDrawsComeOutRight)
{
    // The last are most likely not reached yet, the first drawn or being drawn.
    QList<qsizetype> backwards = inOrder();
    std::reverse(backwards.begin(), backwards.end());
    for (int round = 0; round < 5; ++round) {
        Symbols::forgetDrawn();
        // There is no finish() here: lookups begin right after construction, from index 10 down to
        // 0, and the helper lives until the round's comparisons are done.
        const Symbols::RenderAhead ahead(sized(cases()));
        expectAllAsDrawnHere(backwards);
    }
}

TEST_F(SymbolsAheadTest, DestroyingTheHelperEarlyLeavesEverySymbolRight)
{
    for (int round = 0; round < 20; ++round) {
        Symbols::forgetDrawn();
        {
            // The scope closes at once, so the destructor runs before any symbol is asked for.
            // Repeating it lets the helper be stopped at different points of its work.
            const Symbols::RenderAhead ahead(sized(cases()));
        }
        expectAllAsDrawnHere(inOrder());
    }
}
