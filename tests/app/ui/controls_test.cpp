/*
 * Checks the form controls and the scrolling page by their laid-out geometry, their signals and,
 * in a few places, their pixels. A typical test builds widgets, shows them, runs the event loop so
 * that layouts settle, and then compares rectangles, with geometryIn bringing nested widgets into
 * one coordinate system. Persian runs right to left and English left to right, so tests that
 * switch the language check the same layout on mirrored sides. The look is shared by the process,
 * and the fixture puts it back to Persian and dusk. The last test saves pictures of a whole form.
 */
#include "app/ui/app_layout.h"
#include "app/ui/app_toggle.h"
#include "app/ui/card.h"
#include "app/ui/card_surface.h"
#include "app/ui/chip_button.h"
#include "app/ui/icon_badge.h"
#include "app/ui/page.h"
#include "app/ui/setting_row.h"
#include "app/ui/soft_button_style.h"
#include "app/ui/theme_background.h"
#include "app/ui/theme_colors.h"
#include "app/ui/themed_label.h"
#include "tests/support/screenshots.h"

#include <QAccessible>
#include <QApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace {

class ControlsTest : public ::testing::Test {
protected:
    void TearDown() override { screenshots::applyLook(AppLanguage::persian, ColorTheme::dusk); }
};

// The rectangle of w in the coordinates of ancestor, which must be a parent of w at some level,
// because mapTo walks up the parents.
QRect geometryIn(const QWidget *w, const QWidget *ancestor)
{
    return QRect(w->mapTo(ancestor, QPoint(0, 0)), w->size());
}

// --- AppToggle ------------------------------------------------------------------------

TEST_F(ControlsTest, ToggleFlipsOncePerClickAndReportsItsValue)
{
    QWidget window;
    auto *toggle = new AppToggle(QStringLiteral("Floating timer"), false, &window);
    window.show();
    // No layout and no resize here: the toggle brings its size itself.
    EXPECT_EQ(toggle->size(), QSize(46, 26));
    QSignalSpy changed(toggle, &AppToggle::isOnChanged);
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(toggle);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->text(QAccessible::Name), QStringLiteral("Floating timer"));
    EXPECT_EQ(a->text(QAccessible::Value), QStringLiteral("0"));

    QTest::mouseClick(toggle, Qt::LeftButton, {}, toggle->rect().center());
    EXPECT_TRUE(toggle->isOn());
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(a->text(QAccessible::Value), QStringLiteral("1"));
    EXPECT_TRUE(a->state().checked);

    QTest::mouseClick(toggle, Qt::LeftButton, {}, toggle->rect().center());
    EXPECT_FALSE(toggle->isOn());
    EXPECT_EQ(changed.count(), 2);

    // Setting the same state again notifies nobody.
    toggle->setOn(false);
    EXPECT_EQ(changed.count(), 2);

    // Outside the capsule's rounded end nothing happens.
    QTest::mouseClick(toggle, Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(ControlsTest, ToggleKnobSitsAtTheTrailingEndWhenOn)
{
    AppToggle toggle(QStringLiteral("x"), true);
    toggle.setLayoutDirection(Qt::LeftToRight);
    // The toggle is 46 wide and its knob 20, with 3 kept free at the edge, so the far end is 46 -
    // 3 - 20 = 23.
    EXPECT_EQ(toggle.knobRect(1), QRectF(23, 3, 20, 20)); // on: right
    EXPECT_EQ(toggle.knobRect(0), QRectF(3, 3, 20, 20));  // off: left
    toggle.setLayoutDirection(Qt::RightToLeft);
    EXPECT_EQ(toggle.knobRect(1), QRectF(3, 3, 20, 20)); // on: left in right-to-left
    EXPECT_EQ(toggle.knobRect(0), QRectF(23, 3, 20, 20));
    // Made in the on state, the toggle has its knob at the end at once, with no slide from the off
    // side.
    EXPECT_EQ(toggle.knobPosition(), 1);
}

// --- ChipButton -----------------------------------------------------------------------

TEST_F(ControlsTest, ChipRunsItsActionAndLeavesTheSelectionToItsUser)
{
    QWidget window;
    int runs = 0;
    auto *chip = new ChipButton(
        QStringLiteral("Deep"), false, [&runs] { ++runs; }, &window);
    chip->resize(chip->sizeHint());
    window.show();
    QTest::mouseClick(chip, Qt::LeftButton, {}, chip->rect().center());
    EXPECT_EQ(runs, 1);
    // A click leaves the chip unselected; whoever owns it has to change the selection.
    EXPECT_FALSE(chip->isSelected());
    // The capsule's corners take no clicks.
    QTest::mouseClick(chip, Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_EQ(runs, 1);
}

TEST_F(ControlsTest, SelectedAndUnselectedChipsShareHeightAndPadding)
{
    const QString title = QStringLiteral("پومودورو");
    ChipButton selected(title, true);
    ChipButton plain(title, false);
    EXPECT_EQ(selected.sizeHint().height(), plain.sizeHint().height());
    EXPECT_EQ(plain.sizeHint().height(), 44);
    // Each chip is measured in its own font, because a demi-bold title is usually wider than a
    // normal one. The result counts both sides together, and the tolerance of 1 covers rounding to
    // whole pixels.
    const auto padding = [&](const ChipButton &chip) {
        return chip.sizeHint().width() - QFontMetricsF(chip.labelFont()).horizontalAdvance(title);
    };
    EXPECT_NEAR(padding(selected), 44, 1);
    EXPECT_NEAR(padding(plain), 44, 1);
    EXPECT_EQ(selected.labelFont().weight(), QFont::DemiBold);
    EXPECT_EQ(plain.labelFont().weight(), QFont::Normal);
}

// --- SettingRow -----------------------------------------------------------------------

TEST_F(ControlsTest, SettingRowWrapsALongDetailAndKeepsTheTrailingControlAway)
{
    for (AppLanguage language : {AppLanguage::english, AppLanguage::persian}) {
        screenshots::applyLook(language, ColorTheme::dusk);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *toggle = new AppToggle(QStringLiteral("t"));
        const QString detail = QStringLiteral(
            "A long explanation of what this setting does, long enough to need several lines in a narrow row.");
        auto *row = new SettingRow(QStringLiteral("alarm"), QStringLiteral("Floating timer"), detail, toggle);
        layout->addWidget(row);
        // A height of 10 is only a start: the row is first laid out at the width of 360, and then
        // the window gets the height that width needs.
        window.resize(360, 10);
        window.show();
        QApplication::processEvents();
        // heightForWidth gives -1 where the layout has no such dependence, and the size hint then
        // serves instead.
        window.resize(360, window.heightForWidth(360) > 0 ? window.heightForWidth(360) : window.sizeHint().height());
        QApplication::processEvents();

        const QFontMetrics fm(row->detailLabel()->font());
        // One line is lineSpacing high, so a label taller than that by more than 2 must hold at
        // least two.
        EXPECT_GT(row->detailLabel()->height(), fm.lineSpacing() + 2) << "the detail wraps";
        const QRect badge = geometryIn(row->badge(), row);
        const QRect texts = geometryIn(row->detailLabel(), row).united(geometryIn(row->titleLabel(), row));
        const QRect trailing = geometryIn(toggle, row);
        EXPECT_EQ(row->badge()->size(), QSize(34, 34));
        if (language == AppLanguage::english) {
            EXPECT_LT(badge.right(), texts.left());
            // QRect::right() is the last pixel inside, hence the - 1: texts ending at 199 and a
            // control starting at 208 have 8 free pixels between them.
            EXPECT_GE(trailing.left() - texts.right() - 1, 8);
        } else {
            // Badge on the right, the trailing control on the left.
            EXPECT_GT(badge.left(), texts.right());
            EXPECT_GE(texts.left() - trailing.right() - 1, 8);
        }
        screenshots::save(&window, QStringLiteral("setting-row-") + appLanguage::rawValue(language));
    }
}

TEST_F(ControlsTest, SettingRowWithoutDetailShowsOnlyTheTitle)
{
    SettingRow row(QStringLiteral("alarm"), QStringLiteral("Title"), std::nullopt, nullptr);
    // isHidden rather than isVisible: the row is not shown, so isVisible would be false for the
    // label in both states.
    EXPECT_TRUE(row.detailLabel()->isHidden());
    row.setDetail(QStringLiteral("Now with a detail"));
    EXPECT_FALSE(row.detailLabel()->isHidden());
    EXPECT_EQ(row.titleLabel()->textFormat(), Qt::PlainText);
}

// --- Card -----------------------------------------------------------------------------

TEST_F(ControlsTest, CardTitleSitsTenAboveTheSurfaceInsetByFour)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *titled = new Card(QStringLiteral("Timing"), 12, new QLabel(QStringLiteral("content")));
    auto *untitled = new Card(std::nullopt, 12, new QLabel(QStringLiteral("content")));
    layout->addWidget(titled);
    layout->addWidget(untitled);
    window.resize(400, 300);
    window.show();
    QApplication::processEvents();

    EXPECT_EQ(untitled->surface()->y(), 0);
    const QRect title = geometryIn(titled->titleLabel(), titled);
    // bottom() is the last row inside the title: with 19 there, the first free row is 20 and the
    // surface starts at 30.
    EXPECT_EQ(titled->surface()->y(), title.bottom() + 1 + 10);
    EXPECT_EQ(title.left(), 4);
    // The content starts 18 in from the surface's leading edge (the right one in Persian).
    const QWidget *content = titled->bodyLayout()->itemAt(0)->widget();
    // The content lies in the surface's coordinates. With a surface 400 wide and a right edge at
    // 381, 400 - 381 - 1 = 18 stay free.
    EXPECT_EQ(titled->surface()->width() - content->geometry().right() - 1, 18);
    EXPECT_EQ(content->y(), 18);
    // The same card is turned to left-to-right while it is on screen; the event round lets the
    // layout move its content before it is measured.
    screenshots::applyLook(AppLanguage::english, ColorTheme::dusk);
    QApplication::processEvents();
    EXPECT_EQ(content->x(), 18);
    EXPECT_EQ(titled->surface()->cornerRadius(), 22);
}

TEST_F(ControlsTest, OutsideTextInTitlesIsShownAsPlainText)
{
    // A QLabel left to itself guesses the format and would show this as bold, so the format has to
    // be fixed as plain.
    Card card(QStringLiteral("<b>bold?</b>"), 8);
    EXPECT_EQ(card.titleLabel()->textFormat(), Qt::PlainText);
    Page page(QStringLiteral("<i>x</i>"), QStringLiteral("y"), nullptr);
    EXPECT_EQ(page.titleLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(page.subtitleLabel()->textFormat(), Qt::PlainText);
}

// --- Page -----------------------------------------------------------------------------

struct PageWidthCase {
    // Width of the page and width expected of its column. 32 stay free at both sides: 600 - 64 =
    // 536, 744 - 64 = 680 just reaches the limit, and 1000 is held at 680.
    int windowWidth;
    int columnWidth;
};

class PageWidths : public ControlsTest, public ::testing::WithParamInterface<PageWidthCase> {};

TEST_P(PageWidths, ColumnIsAtMost680WideAndCentred)
{
    const PageWidthCase c = GetParam();
    Page page(QStringLiteral("Settings"), QStringLiteral("Subtitle"), new QLabel(QStringLiteral("content")));
    page.resize(c.windowWidth, 500);
    page.show();
    QApplication::processEvents();
    const QRect column = geometryIn(page.column(), &page);
    EXPECT_EQ(column.width(), c.columnWidth);
    // Centred: 1000 leaves (1000 - 680) / 2 = 160 on the left, the two narrower pages leave 32.
    EXPECT_EQ(column.left(), (c.windowWidth - c.columnWidth) / 2);
    EXPECT_EQ(column.top(), 30);
}

INSTANTIATE_TEST_SUITE_P(Widths, PageWidths,
                         ::testing::Values(PageWidthCase{1000, 680}, PageWidthCase{744, 680}, PageWidthCase{600, 536}),
                         [](const auto &info) { return "Window" + std::to_string(info.param.windowWidth); });

// A page that scrolls puts its column where a page that does not puts it, whichever side
// the scroll bar stands on: the heading keeps its place when the tabs change.
TEST_F(ControlsTest, TheColumnKeepsItsPlaceWhenThePageScrolls)
{
    for (const AppLanguage language : {AppLanguage::english, AppLanguage::persian}) {
        screenshots::applyLook(language, ColorTheme::dusk);
        for (const int width : {1000, 760, 600}) {
            // Builds a page, measures it and lets it go; the rectangle is returned by value
            // because the page ends with the lambda. Whether it scrolled is written through
            // scrolls.
            auto place = [&](int contentHeight, bool *scrolls) {
                auto *content = new QWidget;
                content->setMinimumHeight(contentHeight);
                Page page(QStringLiteral("Title"), QStringLiteral("Subtitle"), content);
                page.setLayoutDirection(AppLayout::direction(language));
                page.resize(width, 600);
                page.show();
                QApplication::processEvents();
                *scrolls = page.scrollArea()->verticalScrollBar()->isVisible();
                return QRect(page.column()->mapTo(&page, QPoint()), page.column()->size());
            };
            // Both start at the wrong answer, so the assertions below pass only if place has
            // written them.
            bool shortScrolls = true, tallScrolls = false;
            const QRect still = place(100, &shortScrolls);
            const QRect scrolling = place(2000, &tallScrolls);
            const std::string what = appLanguage::rawValue(language).toStdString() + " " + std::to_string(width);
            // If both pages scrolled, or neither did, equal columns would prove nothing, so the
            // test stops here.
            ASSERT_FALSE(shortScrolls) << what;
            ASSERT_TRUE(tallScrolls) << what;
            EXPECT_EQ(scrolling.left(), still.left()) << what;
            EXPECT_EQ(scrolling.width(), still.width()) << what;
        }
    }
}

// A scrolling page whose text wraps is measured at the width its column stands at, so the
// column is as tall as its text there: no blank run below it at the end of the scroll.
TEST_F(ControlsTest, AScrollingPagesColumnIsAsTallAsItsWrappedText)
{
    QString text;
    for (int i = 0; i < 60; ++i)
        text += QStringLiteral("A sentence long enough to wrap more than once in the column of a page. ");
    for (const AppLanguage language : {AppLanguage::english, AppLanguage::persian}) {
        screenshots::applyLook(language, ColorTheme::dusk);
        for (const int width : {1000, 760, 600}) {
            auto *content = new QLabel(text);
            // With word wrap the label's height depends on the width it gets, which makes the
            // column depend on its width too.
            content->setWordWrap(true);
            Page page(QStringLiteral("Title"), QStringLiteral("Subtitle"), content);
            page.setLayoutDirection(AppLayout::direction(language));
            page.resize(width, 600);
            page.show();
            QApplication::processEvents();
            const std::string what = appLanguage::rawValue(language).toStdString() + " " + std::to_string(width);
            ASSERT_TRUE(page.scrollArea()->verticalScrollBar()->isVisible()) << what;
            QWidget *column = page.column();
            // Without this heightForWidth could answer -1, and the comparison below would mean
            // nothing.
            ASSERT_TRUE(column->hasHeightForWidth()) << what;
            // Measured at the column's real width. A height worked out for a narrower column would
            // be larger, since the text wraps more often, and leave the blank run.
            EXPECT_EQ(column->height(), column->heightForWidth(column->width())) << what;
        }
    }
}

TEST_F(ControlsTest, TallPageScrollsUnderAFixedFooter)
{
    auto *content = new QWidget;
    content->setMinimumHeight(1500);
    auto *footer = new QLabel(QStringLiteral("footer"));
    footer->setFixedHeight(40);
    Page page(QStringLiteral("Statistics"), QStringLiteral("All time"), content, footer);
    page.resize(800, 500);
    page.show();
    QApplication::processEvents();

    QScrollBar *bar = page.scrollArea()->verticalScrollBar();
    EXPECT_GT(bar->maximum(), 0);
    // bottom() is the last row inside, so in a page 500 high the footer ends at 499, and the
    // scroll area ends on the row above the footer.
    EXPECT_EQ(footer->geometry().bottom(), page.height() - 1);
    EXPECT_EQ(page.scrollArea()->geometry().bottom() + 1, footer->y());
    const QPoint footerBefore = footer->mapTo(&page, QPoint(0, 0));
    bar->setValue(bar->maximum());
    QApplication::processEvents();
    EXPECT_EQ(footer->mapTo(&page, QPoint(0, 0)), footerBefore);
    // The last of the content is reachable: 24 of padding below it.
    EXPECT_EQ(page.scrollArea()->widget()->height(), page.column()->height() + 30 + 24);
}

// A scroll position and the handle rectangle expected on a bar 10 by 350. The track is 350 - 8 =
// 342 high; with 500 to scroll and a page of 300 the handle is 342 * 300 / 800 = 128, which leaves
// 214 of travel. At value 100 the handle starts at 4 + 42.8, rounded to 47, and at 500 it starts
// at 218. A maximum of 100000 would give a handle about 1 high, so the least height of 40 applies.
struct ScrollBarCase {
    const char *name;
    int maximum;
    int pageStep;
    int value;
    QRect handle;
};

class PageScrollBars : public ControlsTest, public ::testing::WithParamInterface<ScrollBarCase> {};

// The bar is 10 wide with 2 beside the handle and 4 before and after its track, and no
// arrow buttons; the handle's share of the track is the page's share of the whole.
TEST_P(PageScrollBars, TheHandleTakesThePagesShareOfTheTrackAndAtLeastForty)
{
    const ScrollBarCase c = GetParam();
    QScrollBar bar(Qt::Vertical);
    Page::styleScrollBar(&bar);
    // Range first: setValue clamps to the range, and a new bar ends at 99.
    bar.setRange(0, c.maximum);
    bar.setPageStep(c.pageStep);
    bar.setValue(c.value);
    EXPECT_EQ(bar.sizeHint().width(), 10);
    bar.resize(10, 350);
    bar.show();
    QApplication::processEvents();
    // QScrollBar fills such an option in a protected method, so the test copies by hand the fields
    // that the handle's place depends on.
    QStyleOptionSlider option;
    option.initFrom(&bar);
    option.orientation = Qt::Vertical;
    option.minimum = bar.minimum();
    option.maximum = bar.maximum();
    option.sliderPosition = bar.sliderPosition();
    option.pageStep = bar.pageStep();
    EXPECT_EQ(bar.style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, &bar), c.handle);
    EXPECT_TRUE(
        bar.style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarAddLine, &bar).isEmpty());
    EXPECT_TRUE(
        bar.style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSubLine, &bar).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Ranges, PageScrollBars,
                         ::testing::Values(ScrollBarCase{"AThirdScrolled", 500, 300, 100, QRect(2, 47, 6, 128)},
                                           ScrollBarCase{"AtTheEnd", 500, 300, 500, QRect(2, 218, 6, 128)},
                                           ScrollBarCase{"ALongPage", 100000, 300, 0, QRect(2, 4, 6, 40)},
                                           ScrollBarCase{"NothingToScroll", 0, 300, 0, QRect(2, 4, 6, 342)}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(ControlsTest, APageScrollBarsHandleFollowsADragAndBrightensUnderThePointer)
{
    screenshots::applyLook(AppLanguage::english, ColorTheme::dawn);
    QWidget window;
    window.resize(10, 350);
    auto *bar = new QScrollBar(Qt::Vertical, &window);
    Page::styleScrollBar(bar);
    bar->setRange(0, 500);
    bar->setPageStep(300);
    bar->setGeometry(0, 0, 10, 350);
    window.show();
    QApplication::processEvents();
    // The handle is 128 high at the top of a 342-high track: 214 of travel for 500.
    const QImage resting = bar->grab().toImage();
    // y = 60 lies inside the handle, which covers 4 to 131; y = 300 further down lies on the bare
    // track.
    QTest::mouseMove(bar, QPoint(5, 60));
    QApplication::processEvents();
    const QImage hovered = bar->grab().toImage();
    EXPECT_NE(hovered.pixelColor(5, 60), resting.pixelColor(5, 60));
    // Outside the handle nothing is drawn, with or without the pointer.
    EXPECT_EQ(hovered.pixelColor(5, 300), resting.pixelColor(5, 300));

    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(5, 60));
    // Half of the 214 of travel is 107, so the value should become half of 500.
    QTest::mouseMove(bar, QPoint(5, 60 + 107));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(5, 60 + 107));
    EXPECT_EQ(bar->value(), 250);
}

TEST_F(ControlsTest, PageContentThatGrowsLaterStillScrolls)
{
    auto *content = new QWidget;
    // The content starts empty, so the page has nothing to scroll at first, and the labels are
    // added to a page already on screen.
    auto *layout = new QVBoxLayout(content);
    Page page(QStringLiteral("Thoughts"), QStringLiteral("Parked"), content);
    page.resize(600, 400);
    page.show();
    QApplication::processEvents();
    EXPECT_EQ(page.scrollArea()->verticalScrollBar()->maximum(), 0);
    for (int i = 0; i < 30; ++i)
        layout->addWidget(new QLabel(QStringLiteral("Thought %1").arg(i)));
    // The change travels up one posted layout request per level.
    for (int i = 0; i < 6; ++i)
        QApplication::processEvents();
    EXPECT_GT(page.scrollArea()->verticalScrollBar()->maximum(), 0);
}

TEST_F(ControlsTest, PersianPagesAlignToTheRight)
{
    Page page(QStringLiteral("تنظیمات"), QStringLiteral("زبان و پوسته"), nullptr);
    page.resize(800, 300);
    page.show();
    QApplication::processEvents();
    EXPECT_EQ(page.layoutDirection(), Qt::RightToLeft);
    // A label may store a leading alignment that names no side; visualAlignment resolves it with
    // the label's direction into left or right.
    const Qt::Alignment visual =
        QStyle::visualAlignment(page.titleLabel()->layoutDirection(), page.titleLabel()->alignment());
    EXPECT_TRUE(visual & Qt::AlignRight);
    screenshots::applyLook(AppLanguage::english, ColorTheme::dusk);
    const Qt::Alignment english =
        QStyle::visualAlignment(page.titleLabel()->layoutDirection(), page.titleLabel()->alignment());
    EXPECT_TRUE(english & Qt::AlignLeft);
}

// --- IconBadge and labels -------------------------------------------------------------

TEST_F(ControlsTest, BadgeIsSquareAndFindsThemeSymbolsOrDrawsADot)
{
    EXPECT_FALSE(IconBadge::symbol(QStringLiteral("alarm")).isNull());
    IconBadge known(QStringLiteral("alarm"), 34);
    EXPECT_EQ(known.size(), QSize(34, 34));
    // A name that no theme is expected to have: the badge still takes its 40 by 40.
    IconBadge unknown(QStringLiteral("no-such-symbol-anywhere"), 40);
    EXPECT_TRUE(IconBadge::symbol(QStringLiteral("no-such-symbol-anywhere")).isNull());
    EXPECT_EQ(unknown.size(), QSize(40, 40));
    screenshots::save(&unknown, QStringLiteral("icon-badge-unknown"));
}

TEST_F(ControlsTest, BadgeFindsThemeSymbolsWhereTheSessionNamesOnlyTheBaseTheme)
{
    // What a bare X session without a desktop reports.
    const QString before = QIcon::themeName();
    // The icon theme belongs to the whole application, so the old name is put back below; the
    // checks in between use EXPECT, which lets the test go on to that line after a failure.
    QIcon::setThemeName(QStringLiteral("hicolor"));
    for (const char *name : {"alarm", "phone", "system-lock-screen", "format-justify-left", "weather-clear-night"})
        EXPECT_FALSE(IconBadge::symbol(QString::fromLatin1(name)).isNull()) << name;
    QIcon::setThemeName(before);
}

TEST_F(ControlsTest, LabelsStartAtTheLeadingEdgeWhateverTheirScript)
{
    QWidget window;
    auto *persianName =
        new ThemedLabel(QStringLiteral("پروژهٔ نوشتن"), AppFontFace::regular, 15, &ThemeColors::ink, &window);
    screenshots::applyLook(AppLanguage::english, ColorTheme::dusk);
    // Persian text in an English window still starts on the left: the side comes from the look and
    // not from the script. AlignAbsolute keeps Qt from mirroring it again, and the mask includes
    // that flag.
    EXPECT_EQ(persianName->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft | Qt::AlignAbsolute);
    screenshots::applyLook(AppLanguage::persian, ColorTheme::dusk);
    EXPECT_EQ(persianName->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight | Qt::AlignAbsolute);
    persianName->setLogicalAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    // Equal to AlignHCenter alone, so the absolute flag from the sides is gone.
    EXPECT_EQ(persianName->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
}

TEST_F(ControlsTest, ThemedLabelsRecolourInPlace)
{
    // The label is given a pointer to a member of ThemeColors, a role and not a fixed colour, so
    // it can look the colour up again in each new theme.
    ThemedLabel label(QStringLiteral("x"), AppFontFace::regular, 15, &ThemeColors::muted);
    for (ColorTheme theme : colorTheme::allCases()) {
        screenshots::applyLook(AppLanguage::persian, theme);
        EXPECT_EQ(label.palette().color(QPalette::WindowText), Theme::colors(theme).muted);
    }
}

// --- Everything together, in every look -----------------------------------------------

TEST_F(ControlsTest, WrappedLabelHeightsFollowEveryChangeOfTextFontAndMargins)
{
    // Each step asks again for a width asked before, so a height kept too long shows.
    const QString longText =
        QStringLiteral("A goal long enough to wrap onto a few lines in a narrow column of the form");
    ThemedLabel label(QStringLiteral("Short"), AppFontFace::regular, 15, &ThemeColors::ink);
    label.setWordWrap(true);
    const int oneLine = label.heightForWidth(200);
    EXPECT_EQ(label.heightForWidth(200), oneLine);

    struct Step {
        const char *name;
        std::function<void()> change;
        std::function<bool(int before, int after)> expected;
    };
    const auto taller = [](int before, int after) { return after > before; };
    const auto shorter = [](int before, int after) { return after < before; };
    // The order matters, since each step starts from what the last one left: the first four make
    // the label taller, the last three undo them, and the state ends where it began.
    const std::vector<Step> steps{
        {"longer text", [&] { label.setText(longText); }, taller},
        {"larger face", [&] { label.setFace(AppFontFace::bold, 22); }, taller},
        {"margins", [&] { label.setContentsMargins(0, 10, 0, 10); }, taller},
        {"margin", [&] { label.setMargin(6); }, taller},
        {"no margins",
         [&] {
             label.setContentsMargins(0, 0, 0, 0);
             label.setMargin(0);
         },
         shorter},
        {"smaller face", [&] { label.setFace(AppFontFace::regular, 15); }, shorter},
        {"short text", [&] { label.setText(QStringLiteral("Short")); }, shorter},
    };
    for (const Step &step : steps) {
        const int before = label.heightForWidth(200);
        step.change();
        const int after = label.heightForWidth(200);
        EXPECT_TRUE(step.expected(before, after)) << step.name << ": " << before << " -> " << after;
        // The same answer as a fresh label of that state gives.
        ThemedLabel fresh(label.text(), AppFontFace::regular, 15, &ThemeColors::ink);
        // setFont comes after the constructor to replace its regular face at 15, which would be
        // wrong for the steps in bold 22.
        fresh.setFont(label.font());
        fresh.setWordWrap(true);
        fresh.setContentsMargins(label.contentsMargins());
        fresh.setMargin(label.margin());
        EXPECT_EQ(after, fresh.heightForWidth(200)) << step.name;
    }
    // The last step leaves the short text, the first face and no margins, so the first height must
    // be back.
    EXPECT_EQ(label.heightForWidth(200), oneLine);
}

TEST_F(ControlsTest, ScreenshotsOfAFormPage)
{
    ThemeBackground window;
    auto *root = new QVBoxLayout(&window);
    // No margins here, because the page keeps its own 32 at the sides.
    root->setContentsMargins(0, 0, 0, 0);

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(18);

    auto *languageCard = new Card(QStringLiteral("زبان"), 12);
    auto *chips = new QHBoxLayout;
    chips->setSpacing(8);
    chips->addWidget(new ChipButton(QStringLiteral("فارسی"), true));
    chips->addWidget(new ChipButton(QStringLiteral("English"), false));
    chips->addWidget(new ChipButton(QStringLiteral("Deutsch"), false));
    // The stretch takes the free width, so the chips stand together at the leading edge.
    chips->addStretch();
    languageCard->bodyLayout()->addLayout(chips);
    column->addWidget(languageCard);

    auto *panelsCard = new Card(std::nullopt, 14);
    panelsCard->bodyLayout()->addWidget(new SettingRow(
        QStringLiteral("alarm"), QStringLiteral("زمان‌سنج شناور"),
        QStringLiteral("یک پنل کوچک که زمان باقی‌مانده را نشان می‌دهد."),
        new AppToggle(QStringLiteral("timer"), true)));
    panelsCard->bodyLayout()->addWidget(new SettingRow(QStringLiteral("weather-clear-night"),
                                                       QStringLiteral("پس‌زمینهٔ نقل‌قول"),
                                                       std::nullopt, new AppToggle(QStringLiteral("backdrop"), false)));
    column->addWidget(panelsCard);

    auto *footer = new QWidget;
    auto *footerRow = new QHBoxLayout(footer);
    footerRow->setContentsMargins(32, 12, 32, 16);
    // The stretch stands before the button and pushes it to the trailing end, the left one in
    // Persian.
    footerRow->addStretch();
    footerRow->addWidget(new SoftButtonStyle(QStringLiteral("بازنشانی")));

    root->addWidget(
        new Page(QStringLiteral("تنظیمات"), QStringLiteral("زبان، پوسته و پنل‌ها"), content, footer));
    window.resize(760, 620);
    window.show();
    screenshots::saveAllLooks(&window, QStringLiteral("form-page"));
}

} // namespace
