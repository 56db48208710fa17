/*
 * Drives the window's small controls with simulated clicks, keys and screen reader presses, then
 * reads back geometry, painted pixels, bound values and accessible states. The bar fixture ties a
 * segmented bar to two fields of its own, the chosen value and a count of writes, so a test sees
 * what an input did by reading those. Language and theme are shared by the whole program: the
 * fixture, and the accessibility and rail title tests outside it, set English first and leave
 * Persian at the end.
 */
#include "app/main_window/mode_switch.h"
#include "app/main_window/plan_preview.h"
#include "app/main_window/rail_button.h"
#include "app/ui/app_fonts.h"
#include "app/ui/app_strings.h"
#include "app/ui/chip_button.h"
#include "app/ui/segmented_bar.h"
#include "app/ui/symbols.h"
#include "app/ui/theme.h"
#include "tests/support/screenshots.h"

#include <QAccessible>
#include <QFontMetricsF>
#include <QPainter>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>

namespace {

// The numbers matter: the fixture's titles are P plus the enumerator's value, so today, week and
// month read P0, P1 and P2.
enum class Period { today, week, month };

// Holds the state a bar is bound to. The choice starts on week, the middle of the three options,
// so an arrow key has somewhere to go in either direction.
class SegmentedBarTest : public ::testing::Test {
protected:
    void SetUp() override { screenshots::applyLook(AppLanguage::english, ColorTheme::dusk); }
    void TearDown() override { screenshots::applyLook(AppLanguage::persian, ColorTheme::dusk); }

    // Replaces and destroys the bar of an earlier call, so pointers from that call are dead. The
    // fixture keeps ownership of the result. Value and writes carry over from one bar to the next.
    SegmentedBar *make(QList<Period> options, int width)
    {
        bar.reset(SegmentedBar::make<Period>(options,
                                             Binding<Period>{[this] { return value; },
                                                             [this](const Period &p) {
                                                                 // Counts every write, also one that stores the value
                                                                 // already there; comparing values alone could not
                                                                 // tell such a write from no write.
                                                                 value = p;
                                                                 ++writes;
                                                             }},
                                             [](const Period &p) { return QStringLiteral("P%1").arg(int(p)); }));
        // The fixed width limits what adjustSize may do, so only the height follows the size hint.
        bar->setFixedWidth(width);
        bar->adjustSize();
        bar->show();
        return bar.get();
    }

    Period value = Period::week;
    int writes = 0;
    // Declared last and therefore destroyed first, while the value and writes its callbacks reach
    // through this still exist.
    std::unique_ptr<SegmentedBar> bar;
};

} // namespace

// A click on the statistics period switch leaves no focus ring; Tab, Shift+Tab or an arrow
// key shows one.
TEST_F(SegmentedBarTest, AFocusRingShowsOnlyFromTheKeyboard)
{
    make({Period::today, Period::week, Period::month}, 300);
    // A widget has keyboard focus only in the active window, so the focus checks below need this
    // wait.
    bar->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(bar.get()));
    // The ring runs on the selected segment's fill, in the colour of its label, along the
    // band just inside its edge where the label never reaches.
    const QRgb ring = Theme::current().inverse.rgb();
    // Counts pixels of exactly the ring's colour in the four rows from 2 to 5 below the segments'
    // top edge, across the whole width. Blended edge pixels do not match, hence a threshold of 40
    // and no exact count.
    const auto ringPixels = [&] {
        const QImage picture = bar->grab().toImage();
        const int top = int(bar->segmentRect(0).top());
        int count = 0;
        for (int y = top + 2; y < top + 6; ++y)
            for (int x = 0; x < picture.width(); ++x)
                count += picture.pixel(x, y) == ring;
        return count;
    };
    QTest::mouseClick(bar.get(), Qt::LeftButton, {}, bar->segmentRect(0).center().toPoint());
    ASSERT_TRUE(bar->hasFocus());
    EXPECT_EQ(ringPixels(), 0) << "after a click";
    // Qt sends no focus events when the focused widget is given focus again, so the focus must
    // leave before it can arrive with the Tab reason.
    bar->clearFocus();
    bar->setFocus(Qt::TabFocusReason);
    EXPECT_GT(ringPixels(), 40) << "after Tab";
    // The bar already has focus and shows its ring here, so the click itself must remove the ring
    // without any change of focus.
    QTest::mouseClick(bar.get(), Qt::LeftButton, {}, bar->segmentRect(1).center().toPoint());
    EXPECT_EQ(ringPixels(), 0) << "after a second click";
    QTest::keyClick(bar.get(), Qt::Key_Right);
    EXPECT_EQ(value, Period::month);
    EXPECT_GT(ringPixels(), 40) << "after an arrow key";
}

TEST_F(SegmentedBarTest, SegmentsShareTheInnerWidth)
{
    struct Case {
        int options, width;
        double segment;
    };
    // The widths follow from a rim of 4 at each side and gaps of 2. Three options in 300 give (300
    // - 8 - 2 * 2) / 3 = 96, two in 280 give (280 - 8 - 2) / 2 = 135, and a single one takes 200 -
    // 8 = 192. The height loses the rim twice too: 48 - 8 = 40.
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
    // Month is already chosen, yet this click must write again, which makes two writes with the
    // one before.
    QTest::mouseClick(bar.get(), Qt::LeftButton, {}, bar->segmentRect(2).center().toPoint());
    EXPECT_EQ(writes, 2);
    // The rim and the gap between two segments.
    QTest::mouseClick(bar.get(), Qt::LeftButton, {}, QPoint(2, bar->height() / 2));
    const QRectF a = bar->segmentRect(0), b = bar->segmentRect(1);
    // At width 300 the first segment ends at 100 and the second begins at 102, so the click lands
    // at 101, inside neither.
    QTest::mouseClick(bar.get(), Qt::LeftButton, {}, QPoint(int((a.right() + b.left()) / 2), bar->height() / 2));
    EXPECT_EQ(writes, 2);
}

TEST_F(SegmentedBarTest, AValueOfNoOptionHighlightsNothingAndAnEmptyBarOffersNothing)
{
    make({Period::today, Period::week}, 280);
    // Set behind the bar's back, not through its binding, so refresh has to tell it to read the
    // value again.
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
    // From right to left the next option lies to the left, so Left moves from week, index 1, to
    // month, index 2.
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
                          Case{AppLanguage::german, u"Pomodoro", u"Volle Sperre"},
                          Case{AppLanguage::persian, u"پومودورو", u"قفل عمیق"}}) {
        // The same bar lives through all three languages: its titles must change in place while
        // the choice stays on index 1.
        screenshots::applyLook(c.language, ColorTheme::dusk);
        EXPECT_EQ(modes->title(0), QString::fromUtf16(c.pomodoro));
        EXPECT_EQ(modes->title(1), QString::fromUtf16(c.deep));
        EXPECT_EQ(modes->selectedIndex(), 1);
    }
    screenshots::saveAllLooks(modes.get(), QStringLiteral("mode-switch"));
}

TEST_F(SegmentedBarTest, TheSizeHintFollowsTheTitlesWhenTheyChange)
{
    QString suffix;
    std::unique_ptr<SegmentedBar> b(SegmentedBar::make<Period>(
        {Period::today, Period::week}, Binding<Period>{[this] { return value; }, [](const Period &) {}},
        [&suffix](const Period &p) { return QStringLiteral("P%1").arg(int(p)) + suffix; }));
    const QFontMetricsF fm(AppFonts::font(AppFontFace::semiBold, 15));
    const QSize shortTitles = b->sizeHint();
    EXPECT_EQ(b->sizeHint(), shortTitles);
    // Nothing tells the bar that its titles changed, so a hint remembered from the earlier calls
    // must not be returned here. Equal segments make the suffix count twice, and the tolerance of
    // 3 leaves room for rounding.
    suffix = QStringLiteral(" with a much longer title");
    const QSize longTitles = b->sizeHint();
    // Two segments: the widest title's growth, twice.
    EXPECT_NEAR(longTitles.width() - shortTitles.width(), 2 * fm.horizontalAdvance(suffix), 3);
    suffix.clear();
    EXPECT_EQ(b->sizeHint(), shortTitles);
}

TEST(PlanRing, ReadoutShrinksOnlyWhenItMustAndTheRingKeepsItsSize)
{
    PlanRing ring;
    EXPECT_EQ(ring.size(), QSize(324, 324));
    ring.setTexts(QStringLiteral("2:10"), QStringLiteral("Whole session"));
    EXPECT_DOUBLE_EQ(ring.lengthPointSize(), 68);
    EXPECT_EQ(ring.accessibleName(),
              QStringLiteral("2:10") + AppStrings::current().listSeparator + QStringLiteral("Whole session"));
    // Too long for the full 68 points, this readout must shrink, but to no less than half of that,
    // 34.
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
        // A pixel counts when its alpha is above 128, so faint smoothed edges do not. The total
        // must lie strictly between 20 and 32 * 32 = 1024, which rules out both a blank picture
        // and a filled square.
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
    // Starting from alpha 0 everywhere, any alpha at the centre must come from the painted dot.
    canvas.fill(Qt::transparent);
    QPainter p(&canvas);
    Symbols::paint(p, QRectF(0, 0, 32, 32), QStringLiteral("no.such.symbol.anywhere"), Qt::black);
    p.end();
    EXPECT_GT(qAlpha(canvas.pixel(16, 16)), 0);
}

// --- Choices for screen readers ---------------------------------------------------------

namespace {

// Where a screen reader finds a button: its role, name and checked state.
struct Heard {
    QAccessible::Role role;
    QString name;
    bool checkable;
    bool checked;

    // Compares all four fields, so one expectation covers role, name and both states.
    bool operator==(const Heard &) const = default;
};

Heard heard(QAccessibleInterface *i)
{
    // The state flags are one-bit integer fields, which braces refuse to narrow to bool without a
    // cast.
    return {i->role(), i->text(QAccessible::Name), bool(i->state().checkable), bool(i->state().checked)};
}

// GoogleTest finds this through the type's namespace and prints readable values when a comparison
// fails.
std::ostream &operator<<(std::ostream &out, const Heard &h)
{
    return out << int(h.role) << " '" << h.name.toStdString() << "' checkable=" << h.checkable
               << " checked=" << h.checked;
}

} // namespace

TEST_F(SegmentedBarTest, EachSegmentIsAnAccessibleButtonWithItsChosenState)
{
    make({Period::today, Period::week, Period::month}, 300);
    QAccessibleInterface *whole = QAccessible::queryAccessibleInterface(bar.get());
    ASSERT_NE(whole, nullptr);
    ASSERT_EQ(whole->childCount(), 3);
    const auto segments = [&] {
        QList<Heard> out;
        for (int i = 0; i < whole->childCount(); ++i)
            out << heard(whole->child(i));
        return out;
    };
    EXPECT_EQ(segments(), (QList<Heard>{{QAccessible::Button, QStringLiteral("P0"), true, false},
                                        {QAccessible::Button, QStringLiteral("P1"), true, true},
                                        {QAccessible::Button, QStringLiteral("P2"), true, false}}));
    // Each segment stands where it is drawn.
    EXPECT_TRUE(whole->child(2)->rect().contains(bar->mapToGlobal(bar->segmentRect(2).center().toPoint())));

    // Pressed through the screen reader, a segment chooses its option.
    QAccessibleInterface *last = whole->child(2);
    // An accessible object without actions returns null here, so the test stops before the press.
    ASSERT_NE(last->actionInterface(), nullptr);
    last->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(value, Period::month);
    EXPECT_EQ(writes, 1);
    EXPECT_TRUE(whole->child(2)->state().checked);
    EXPECT_FALSE(whole->child(1)->state().checked);
    // The bar alone takes the keyboard focus.
    EXPECT_FALSE(whole->child(0)->state().focusable);
}

TEST(AccessibleChoices, ChipsAndTabsAreButtonsNamedByTheirTitleWithTheirChosenState)
{
    screenshots::applyLook(AppLanguage::english, ColorTheme::dusk);
    // In button text an ampersand usually marks a shortcut letter and is dropped from the spoken
    // name. This title must be heard whole, as R&D and not RD.
    ChipButton chip(QStringLiteral("R&D"), false);
    RailButton tab(MainTab::stats);
    struct Case {
        QAbstractButton *button;
        // setSelected is not part of QAbstractButton, so each case brings its own call.
        std::function<void(bool)> choose;
        QString name;
    };
    const QList<Case> cases{
        {&chip, [&](bool on) { chip.setSelected(on); }, QStringLiteral("R&D")},
        {&tab, [&](bool on) { tab.setSelected(on); }, mainTab::title(MainTab::stats)},
    };
    for (const Case &c : cases) {
        QAccessibleInterface *i = QAccessible::queryAccessibleInterface(c.button);
        ASSERT_NE(i, nullptr);
        EXPECT_EQ(heard(i), (Heard{QAccessible::Button, c.name, true, false}));
        c.choose(true);
        EXPECT_EQ(heard(i), (Heard{QAccessible::Button, c.name, true, true}));
        // Its owner decides the choice: a press through the screen reader only clicks.
        int clicks = 0;
        QObject::connect(c.button, &QAbstractButton::clicked, [&] { ++clicks; });
        i->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        EXPECT_EQ(clicks, 1);
        // The button was selected before the press, so one that toggled itself would now read
        // unchecked.
        EXPECT_TRUE(i->state().checked);
    }
    screenshots::applyLook(AppLanguage::persian, ColorTheme::dusk);
}

TEST(RailTitle, ALongTitleShrinksJustEnoughToFitDownToSeventyPercent)
{
    screenshots::applyLook(AppLanguage::english, ColorTheme::dusk);
    RailButton button(MainTab::stats);
    const double room = RailButton::kWidth - 2 * RailButton::kTitleInset;
    const QFont full = AppFonts::font(AppFontFace::regular, 13);
    int shrunk = 0;
    for (int length = 4; length <= 22; ++length) {
        // The word has 20 letters and left returns all of it for larger numbers, so lengths 20 to
        // 22 test the same title.
        const QString title = QStringLiteral("Statistikenübersicht").left(length);
        button.setLabel(title);
        const double width = QFontMetricsF(full).horizontalAdvance(title);
        // Width scales with point size. With a room of 60, a title 75 wide at 13 points needs 13 *
        // 60 / 75 = 10.4 points and is then drawn 60 wide. One 90 wide would still take 63 at
        // seventy percent, so it stays at the floor of 9.1 points.
        const double drawn = width * button.titlePointSize() / 13;
        if (width <= room) {
            EXPECT_DOUBLE_EQ(button.titlePointSize(), 13) << title.toStdString();
        } else if (width * 0.7 <= room) {
            // Not a whole step smaller than it must be: the title fills its room.
            EXPECT_NEAR(drawn, room, 0.5) << title.toStdString();
            ++shrunk;
        } else {
            EXPECT_DOUBLE_EQ(button.titlePointSize(), 13 * 0.7) << title.toStdString();
        }
    }
    // Makes sure the middle branch really ran, for at least three lengths; otherwise the loop
    // could pass without testing a fitted title.
    EXPECT_GT(shrunk, 2);
    screenshots::applyLook(AppLanguage::persian, ColorTheme::dusk);
}
