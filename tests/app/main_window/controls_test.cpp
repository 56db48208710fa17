#include "app/main_window/mode_switch.h"
#include "app/main_window/plan_preview.h"
#include "app/main_window/tab_rail.h"
#include "app/ui/segmented_bar.h"
#include "app/ui/symbols.h"
#include "tests/support/screenshots.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QTest>

namespace {

enum class Period { today, week, month };

class SegmentedBarTest : public ::testing::Test {
protected:
    void SetUp() override { screenshots::applyLook(AppLanguage::english, ColorTheme::dusk); }
    void TearDown() override { screenshots::applyLook(AppLanguage::persian, ColorTheme::dusk); }

    SegmentedBar *make(QList<Period> options, int width)
    {
        bar.reset(SegmentedBar::make<Period>(
            options, Binding<Period>{[this] { return value; }, [this](const Period &p) { value = p; ++writes; }},
            [](const Period &p) { return QStringLiteral("P%1").arg(int(p)); }));
        bar->setFixedWidth(width);
        bar->adjustSize();
        bar->show();
        return bar.get();
    }

    Period value = Period::week;
    int writes = 0;
    std::unique_ptr<SegmentedBar> bar;
};

} // namespace

TEST_F(SegmentedBarTest, SegmentsShareTheInnerWidth)
{
    struct Case {
        int options, width;
        double segment;
    };
    for (const Case &c : {Case{2, 280, 135}, Case{3, 300, 96}, Case{1, 200, 192}}) {
        QList<Period> options = QList<Period>{Period::today, Period::week, Period::month}.mid(0, c.options);
        make(options, c.width);
        EXPECT_EQ(bar->height(), 48);
        for (int i = 0; i < c.options; ++i) {
            EXPECT_DOUBLE_EQ(bar->segmentRect(i).width(), c.segment);
            EXPECT_DOUBLE_EQ(bar->segmentRect(i).height(), 40);
        }
    }
}

TEST_F(SegmentedBarTest, ClicksWriteTheOptionAlsoWhenAlreadyChosenAndTheRimAnswersNothing)
{
    make({Period::today, Period::week, Period::month}, 300);
    EXPECT_EQ(bar->selectedIndex(), 1);
    QTest::mouseClick(bar.get(), Qt::LeftButton, {}, bar->segmentRect(2).center().toPoint());
    EXPECT_EQ(value, Period::month);
    EXPECT_EQ(bar->selectedIndex(), 2);
    QTest::mouseClick(bar.get(), Qt::LeftButton, {}, bar->segmentRect(2).center().toPoint());
    EXPECT_EQ(writes, 2);
    // The rim and the gap between two segments.
    QTest::mouseClick(bar.get(), Qt::LeftButton, {}, QPoint(2, bar->height() / 2));
    const QRectF a = bar->segmentRect(0), b = bar->segmentRect(1);
    QTest::mouseClick(bar.get(), Qt::LeftButton, {}, QPoint(int((a.right() + b.left()) / 2), bar->height() / 2));
    EXPECT_EQ(writes, 2);
}

TEST_F(SegmentedBarTest, AValueOfNoOptionHighlightsNothingAndAnEmptyBarOffersNothing)
{
    make({Period::today, Period::week}, 280);
    value = Period::month;
    bar->refresh();
    EXPECT_EQ(bar->selectedIndex(), -1);
    make({}, 280);
    EXPECT_EQ(bar->count(), 0);
    QTest::mouseClick(bar.get(), Qt::LeftButton, {}, bar->rect().center());
    EXPECT_EQ(writes, 0);
}

TEST_F(SegmentedBarTest, OptionsRunWithTheReadingDirection)
{
    make({Period::today, Period::week, Period::month}, 300);
    EXPECT_LT(bar->segmentRect(0).left(), bar->segmentRect(2).left());
    bar->setLayoutDirection(Qt::RightToLeft);
    EXPECT_GT(bar->segmentRect(0).left(), bar->segmentRect(2).left());
    // The arrow keys point where they go.
    bar->setFocus();
    QTest::keyClick(bar.get(), Qt::Key_Left);
    EXPECT_EQ(value, Period::month);
}

TEST_F(SegmentedBarTest, ModeSwitchTitlesFollowTheLanguage)
{
    SessionMode mode = SessionMode::deep;
    std::unique_ptr<SegmentedBar> modes(
        modeSwitch::make({[&] { return mode; }, [&](const SessionMode &m) { mode = m; }}));
    EXPECT_EQ(modes->width(), 280);
    struct Case {
        AppLanguage language;
        const char16_t *pomodoro, *deep;
    };
    for (const Case &c : {Case{AppLanguage::english, u"Pomodoro", u"Deep lock"},
                          Case{AppLanguage::german, u"Pomodoro", u"Tiefe Sperre"},
                          Case{AppLanguage::persian, u"پومودورو", u"قفل عمیق"}}) {
        screenshots::applyLook(c.language, ColorTheme::dusk);
        EXPECT_EQ(modes->title(0), QString::fromUtf16(c.pomodoro));
        EXPECT_EQ(modes->title(1), QString::fromUtf16(c.deep));
        EXPECT_EQ(modes->selectedIndex(), 1);
    }
    screenshots::saveAllLooks(modes.get(), QStringLiteral("mode-switch"));
}

TEST(PlanRing, ReadoutShrinksOnlyWhenItMustAndTheRingKeepsItsSize)
{
    PlanRing ring;
    EXPECT_EQ(ring.size(), QSize(324, 324));
    ring.setTexts(QStringLiteral("2:10"), QStringLiteral("Whole session"));
    EXPECT_DOUBLE_EQ(ring.lengthPointSize(), 68);
    EXPECT_EQ(ring.accessibleName(), QStringLiteral("2:10, Whole session"));
    ring.setTexts(QString::fromUtf16(u"۳ ساعت و ۱۵ دقیقه و بیشتر"), QStringLiteral("x"));
    EXPECT_LT(ring.lengthPointSize(), 68);
    EXPECT_GE(ring.lengthPointSize(), 34);
    EXPECT_DOUBLE_EQ(PlanRing::kArcFraction, 0.8);
}

TEST(Symbols, EveryNamedSymbolDrawsSomething)
{
    // Nothing may come out as an empty box: each symbol leaves opaque pixels.
    for (const Symbols::Entry &e : Symbols::table()) {
        const QImage img = Symbols::image(QString::fromLatin1(e.name), 32, Qt::red);
        ASSERT_FALSE(img.isNull()) << e.name;
        int opaque = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                opaque += qAlpha(img.pixel(x, y)) > 128 ? 1 : 0;
        EXPECT_GT(opaque, 20) << e.name;
        EXPECT_LT(opaque, 32 * 32) << e.name << " is not a filled square";
    }
    // The tabs' symbols are our own pictures, the same on every desktop.
    for (MainTab tab : mainTab::allCases())
        EXPECT_TRUE(Symbols::hasOwnPicture(mainTab::symbol(tab))) << mainTab::symbol(tab).toStdString();
    EXPECT_TRUE(Symbols::hasOwnPicture(QStringLiteral("iphone")));
    EXPECT_TRUE(Symbols::hasOwnPicture(QStringLiteral("arrow.counterclockwise")));
}

TEST(Symbols, AnUnknownNameDrawsADotNotNothing)
{
    QImage canvas(32, 32, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter p(&canvas);
    Symbols::paint(p, QRectF(0, 0, 32, 32), QStringLiteral("no.such.symbol.anywhere"), Qt::black);
    p.end();
    EXPECT_GT(qAlpha(canvas.pixel(16, 16)), 0);
}
