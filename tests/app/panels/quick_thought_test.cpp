// The quick thought panel: parking, giving up, giving the keyboard back.
#include "app/panels/movable_panel.h"
#include "app/panels/quick_thought_panel.h"
#include "app/ui/app_strings.h"
#include "app/ui/app_text_field.h"
#include "tests/app/panels/panel_fixture.h"

#include <QTest>

namespace panels_test {
namespace {

// Drives one quick thought panel with key clicks on its field and checks what is stored, whether
// the panel closes and which foreign window gets the keyboard back. The fake window layer says
// which window is active when the panel opens and which windows still exist when it closes, and it
// records activations and windows given back. Each test opens the panel before typing. After a
// closing key it runs settle(), so that work left to the event loop is done before the results are
// read.
const platform::ForeignWindow kEditor{0x2a00007, 1777};

class QuickThoughtTest : public PanelTest {
protected:
    // The base class's members are built before the panel and destroyed after it, so the
    // references passed here stay valid for the panel's whole life.
    QuickThoughtTest() : panel(*data, stack, *settings, windows) {}

    void type(const QString &text) { QTest::keyClicks(panel.field(), text); }
    void press(Qt::Key key) { QTest::keyClick(panel.field(), key); }

    QuickThoughtPanel panel;
};

TEST_F(QuickThoughtTest, ReturnParksTheThoughtAndGivesTheKeyboardBack)
{
    // Set before show(), which has to remember this window as the place to return to; the entry in
    // `existing` matches it in both id and process, so the return goes through.
    windows.active = kEditor;
    windows.existing = {kEditor};
    panel.show(31337);
    ASSERT_TRUE(panel.isOpen());
    EXPECT_TRUE(panel.window()->isVisible());
    // The number given to show() must reach the window activation unchanged, as its time.
    EXPECT_EQ(windows.activationTimes, QList<quint32>{31337});
    EXPECT_EQ(panel.previousWindow(), std::optional<platform::ForeignWindow>(kEditor));

    type(QStringLiteral("  call the bank  "));
    press(Qt::Key_Return);
    settle();
    EXPECT_FALSE(panel.isOpen());
    ASSERT_FALSE(data->thoughts().isEmpty());
    // Only the spaces at both ends go; those between the words stay.
    EXPECT_EQ(data->thoughts().first().text, QStringLiteral("call the bank"));
    EXPECT_EQ(windows.givenBack, QList<platform::ForeignWindow>{kEditor});
}

TEST_F(QuickThoughtTest, AWindowThatIsGoneOrReusedIsNotActivated)
{
    windows.active = kEditor;
    // The same window id now belongs to another process.
    windows.existing = {platform::ForeignWindow{kEditor.window, 999}};
    panel.show();
    press(Qt::Key_Escape);
    settle();
    // A match on the id alone would find 0x2a00007 and hand the keyboard to process 999; the
    // remembered window belongs to process 1777, so both parts have to agree.
    EXPECT_TRUE(windows.givenBack.isEmpty());
}

TEST_F(QuickThoughtTest, OpenedFromTheProgramItselfNothingIsGivenBack)
{
    panel.show();
    EXPECT_FALSE(panel.previousWindow().has_value());
    type(QStringLiteral("idea"));
    // The keypad's Enter has its own key code in Qt, apart from Return, and has to park the
    // thought too.
    press(Qt::Key_Enter);
    settle();
    EXPECT_TRUE(windows.givenBack.isEmpty());
    EXPECT_EQ(data->thoughts().size(), 1);
}

struct GiveUpCase {
    // Becomes the end of the test's name, so each must be unique and hold nothing but letters,
    // digits or underscores.
    const char *name;
    const char *typed;
    Qt::Key key;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the struct's namespace;
// without it a failure prints the struct's raw bytes.
void PrintTo(const GiveUpCase &c, std::ostream *os)
{
    *os << c.name;
}

class GivingUp : public QuickThoughtTest, public ::testing::WithParamInterface<GiveUpCase> {};

TEST_P(GivingUp, ClosesWithoutAThought)
{
    panel.show();
    type(QString::fromUtf8(GetParam().typed));
    press(GetParam().key);
    settle();
    EXPECT_FALSE(panel.isOpen());
    EXPECT_TRUE(data->thoughts().isEmpty());
    // The next opening starts empty, with the placeholder.
    panel.show();
    // The same panel object is opened twice, so "half a thought" would show up here if giving up
    // left the text behind.
    EXPECT_TRUE(panel.field()->text().isEmpty());
    EXPECT_EQ(panel.field()->placeholder(), AppStrings::english().quickThoughtPlaceholder);
}

INSTANTIATE_TEST_SUITE_P(Cases, GivingUp,
                         ::testing::Values(GiveUpCase{"escapeAfterTyping", "half a thought", Qt::Key_Escape},
                                           GiveUpCase{"returnOnSpaces", "    ", Qt::Key_Return},
                                           GiveUpCase{"returnOnTabsAndSpaces", " \t ", Qt::Key_Return},
                                           GiveUpCase{"returnOnNothing", "", Qt::Key_Return}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(QuickThoughtTest, ASecondOpeningKeepsTheTextAndWhereToReturn)
{
    windows.active = kEditor;
    panel.show();
    QWidget *first = panel.window();
    type(QStringLiteral("keep me"));
    // Another window is active at the second show(), yet the panel is already open: the first
    // window, kEditor, must remain the one to return to.
    windows.active = platform::ForeignWindow{77, 78};
    panel.show(9);
    EXPECT_EQ(panel.window(), first);
    EXPECT_EQ(panel.field()->text(), QStringLiteral("keep me"));
    EXPECT_EQ(panel.previousWindow(), std::optional<platform::ForeignWindow>(kEditor));
    // Although nothing is rebuilt, the window is activated again, with the new time.
    EXPECT_EQ(windows.activationTimes.last(), 9u);
}

TEST_F(QuickThoughtTest, TheFieldHasTheKeyboardAndFollowsTheLanguage)
{
    panel.show();
    EXPECT_EQ(panel.window()->size(), QSize(600, 88));
    // Whether a window really gets focus depends on the platform, so a field set to take it on
    // appearing counts as well.
    EXPECT_TRUE(panel.field()->hasFocus() || panel.field()->focusOnAppear());
    // The panel is already open here and is not shown again: the text and both directions have to
    // change in place.
    screenshots::applyLook(AppLanguage::persian, ColorTheme::dusk);
    EXPECT_EQ(panel.field()->placeholder(), AppStrings::persian().quickThoughtPlaceholder);
    EXPECT_EQ(panel.field()->textDirection(), Qt::RightToLeft);
    EXPECT_EQ(panel.window()->layoutDirection(), Qt::RightToLeft);
}

TEST_F(QuickThoughtTest, ThoughtsAreKeptAsPlainText)
{
    panel.show();
    type(QStringLiteral("<b>bold</b> & more"));
    press(Qt::Key_Return);
    settle();
    ASSERT_EQ(data->thoughts().size(), 1);
    EXPECT_EQ(data->thoughts().first().text, QStringLiteral("<b>bold</b> & more"));
}

TEST_F(QuickThoughtTest, Screenshots)
{
    panel.show();
    screenshots::saveAllLooks(panel.window(), QStringLiteral("quick-thought-empty"));
    type(QStringLiteral("Ring the landlord about the heating"));
    // saveAllLooks() went back to Persian: the picture's name promises English.
    screenshots::applyLook(AppLanguage::english, ColorTheme::dusk);
    screenshots::save(panel.window(), QStringLiteral("quick-thought-typed-en"));
}

} // namespace
} // namespace panels_test
