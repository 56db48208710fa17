/*
 * Checks how a flowing ThemedLabel wraps, balances, centres and measures its text. Some tests ask
 * the label for its heights and flow lines; others grab its picture and look for ink-coloured
 * pixels, so that what is painted is tested as well as what is calculated. The fixture sets
 * English and dawn first, because the ink colour searched for is read from the current theme, and
 * sets Persian and dusk again afterwards.
 */
#include "app/ui/app_fonts.h"
#include "app/ui/theme.h"
#include "app/ui/theme_colors.h"
#include "app/ui/themed_label.h"
#include "tests/support/screenshots.h"

#include <QFontMetricsF>
#include <QImage>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

class FlowingLabelTest : public ::testing::Test {
protected:
    void SetUp() override { screenshots::applyLook(AppLanguage::english, ColorTheme::dawn); }
    void TearDown() override { screenshots::applyLook(AppLanguage::persian, ColorTheme::dusk); }

    // A flowing label of the given text at a width, with its height for that width.
    static std::unique_ptr<ThemedLabel> label(const QString &text, double points, int width,
                                              Qt::LayoutDirection direction = Qt::LeftToRight)
    {
        auto l = std::make_unique<ThemedLabel>(text, AppFontFace::semiBold, points, &ThemeColors::ink);
        l->setLayoutDirection(direction);
        l->setLogicalAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        l->setFlowing(true);
        // The height is asked for last, when text, direction and flowing are set, so that it
        // belongs to the wrapped text at this width.
        l->resize(width, l->heightForWidth(width));
        return l;
    }

    // The left and right ink edges of each band of `bands` equal rows in the label's picture.
    static QList<std::pair<int, int>> inkEdges(ThemedLabel &l, int bands)
    {
        // Rows are shared out by whole-number division without gaps: 100 rows in 3 bands give 0 to
        // 32, 33 to 65 and 66 to 99. Both edges are pixel positions that hold ink. A band without
        // ink keeps the starting values, the picture's width on the left and -1 on the right, so
        // its right edge lies before its left.
        const QImage picture = l.grab().toImage();
        const QColor ink = Theme::current().ink;
        QList<std::pair<int, int>> out;
        for (int b = 0; b < bands; ++b) {
            int left = picture.width(), right = -1;
            for (int y = b * picture.height() / bands; y < (b + 1) * picture.height() / bands; ++y)
                for (int x = 0; x < picture.width(); ++x) {
                    const QColor c = picture.pixelColor(x, y);
                    // Smoothed letter edges blend ink with what lies behind them, so a pixel
                    // counts when it is fairly opaque and its three channel differences add up to
                    // less than 200.
                    if (c.alpha() > 100
                        && std::abs(c.red() - ink.red()) + std::abs(c.green() - ink.green())
                                   + std::abs(c.blue() - ink.blue())
                               < 200) {
                        left = std::min(left, x);
                        right = std::max(right, x);
                    }
                }
            out.append({left, right});
        }
        return out;
    }
};

TEST_F(FlowingLabelTest, LatinLinesAreNotDoubleSpacedAndPersianKeepsItsLeading)
{
    const QString latin = QStringLiteral("Take a deep breath before the next step.");
    auto english = label(latin, 30, 330);
    const double px = AppFonts::font(AppFontFace::semiBold, 30).pixelSize();
    ASSERT_GE(english->height(), 2 * english->flowLineHeight()) << "wraps";
    // The number of lines follows from the height. With a font of 40 pixels, for example, two
    // lines may take at most 2 × 1.35 × 40 = 108 pixels.
    const int lines = int(std::lround(english->height() / english->flowLineHeight()));
    EXPECT_LE(english->height(), lines * 1.35 * px);

    auto persian = label(QStringLiteral("نفسی عمیق بکش و بعد قدم بعدی را بردار."), 30, 330, Qt::RightToLeft);
    // For Persian the expected line height is the font's own line spacing, rounded up to a whole
    // pixel.
    EXPECT_EQ(persian->flowLineHeight(), std::ceil(QFontMetricsF(persian->font()).lineSpacing()));
}

TEST_F(FlowingLabelTest, AWrappedHeadlineIsBalancedSoTheLastWordDoesNotStandAlone)
{
    const QString text = QStringLiteral("Take a deep breath before the next step.");
    const QFont f = AppFonts::font(AppFontFace::semiBold, 30);
    // Just wide enough for all but the last word: filled greedily, "step." would be alone.
    const int width =
        int(std::ceil(QFontMetricsF(f).horizontalAdvance(QStringLiteral("Take a deep breath before the next")))) + 2;
    auto l = label(text, 30, width);
    const auto edges = inkEdges(*l, 2);
    // Each difference is the width of one line's ink. A lone "step." would be far shorter than
    // half of the first line.
    const int first = edges[0].second - edges[0].first, last = edges[1].second - edges[1].first;
    EXPECT_GT(last, first / 2) << first << " " << last;
    screenshots::save(l.get(), QStringLiteral("label-balanced"));
}

TEST_F(FlowingLabelTest, WrappedRightToLeftLinesAreCentredWithoutTheirTrailingSpace)
{
    const QString text = QStringLiteral(
        "امروز روی چه کاری تمرکز می‌کنی تا جلسهٔ کاری‌ات را آغاز کنی؟");
    for (int width : {220, 300, 360}) {
        auto l = label(text, 26, width, Qt::RightToLeft);
        const int bands = int(std::lround(l->height() / l->flowLineHeight()));
        ASSERT_GE(bands, 2) << width;
        // The left margin must match the right one: in a label 300 wide with its last ink at 279,
        // the right margin is 300 - 1 - 279 = 20. A trailing space counted into the line would
        // push the ink off centre by half its width, hence the small tolerance of 3.
        for (const auto &[left, right] : inkEdges(*l, bands))
            EXPECT_NEAR(left, l->width() - 1 - right, 3) << width;
    }
}

TEST_F(FlowingLabelTest, AWordWiderThanTheLineBreaksInsideItself)
{
    // Dots between letters offer no break: the address is one word.
    const QString address = QStringLiteral("www.averylongaddresswithnospacesorhyphensatall.example.com");
    auto l = label(address, 23, 200);
    EXPECT_GE(l->height(), 2 * l->flowLineHeight());
    EXPECT_LE(l->minimumSizeHint().width(), 200);
    for (const ThemedLabel::FlowLine &line : l->flowLines(200))
        EXPECT_LE(line.rect.right(), 200.5) << line.text.toStdString();
    // Every letter is drawn: the lines together hold the whole address.
    QString joined;
    for (const ThemedLabel::FlowLine &line : l->flowLines(200))
        joined += line.text;
    // The address holds no spaces, so the joined lines must equal it exactly; a letter lost or
    // repeated at a break, or an added hyphen, would show here.
    EXPECT_EQ(joined, address);
    const auto edges = inkEdges(*l, int(std::lround(l->height() / l->flowLineHeight())));
    for (const auto &[left, right] : edges) {
        EXPECT_GE(left, 0);
        EXPECT_LT(right, 200);
        EXPECT_GE(right, left) << "every line has letters";
    }
}

// The kept measures go when anything that shapes the text changes: each change gives the
// size a fresh label of the same kind asks for.
TEST_F(FlowingLabelTest, ItsSizeFollowsEveryChangeOfWhatShapesTheText)
{
    auto l = label(QStringLiteral("Back to work"), 18, 300);
    // Builds a label that has measured nothing yet from the current text, font and direction.
    // Copying the font matters: after the change to bold 30, a label left at semi-bold 18 would
    // give other sizes.
    const auto fresh = [&] {
        auto other = std::make_unique<ThemedLabel>(l->text(), AppFontFace::semiBold, 18, &ThemeColors::ink);
        other->setFont(l->font());
        other->setLayoutDirection(l->layoutDirection());
        other->setLogicalAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        other->setFlowing(true);
        return other;
    };
    // The changes build on one another, since they act on the same label; the right-to-left text
    // is still measured in bold 30.
    const struct {
        const char *change;
        std::function<void()> apply;
    } changes[] = {
        {"longer text",
         [&] { l->setText(QStringLiteral("Back to work, with the goal in sight and the chapter open")); }},
        {"larger face", [&] { l->setFace(AppFontFace::bold, 30); }},
        {"shorter text", [&] { l->setText(QStringLiteral("Done")); }},
        {"right to left",
         [&] {
             l->setText(QStringLiteral("برگرد سر کار، هدف هنوز پیش روست"));
             l->setLayoutDirection(Qt::RightToLeft);
         }},
    };
    for (const auto &c : changes) {
        // Asked once before, so there is something kept to go stale.
        l->sizeHint();
        l->minimumSizeHint();
        c.apply();
        const auto other = fresh();
        EXPECT_EQ(l->sizeHint(), other->sizeHint()) << c.change;
        EXPECT_EQ(l->minimumSizeHint(), other->minimumSizeHint()) << c.change;
        // 240 differs from the label's own width of 300, so the height has to be worked out for
        // the width asked about.
        EXPECT_EQ(l->heightForWidth(240), other->heightForWidth(240)) << c.change;
    }
}

} // namespace
