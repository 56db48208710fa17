// The status item's menu in and out of a session, with each lock state of the phone.
#include "app/panels/panel_parts.h"
#include "app/panels/status_menu.h"
#include "app/ui/app_fonts.h"
#include "app/ui/app_strings.h"
#include "app/ui/theme.h"
#include "app/ui/theme_colors.h"
#include "core/segment.h"
#include "tests/app/panels/panel_fixture.h"

#include <QFontMetrics>
#include <QImage>
#include <QMenu>
#include <QPointer>

namespace panels_test {
namespace {

using Lock = PhoneLink::LockState;

// Fills a real QMenu from the session, the settings and the phone's lock state, then checks the
// entries and the callbacks they reach. A test either calls rebuild(), which refills at once, or
// changes some state and runs settle(), which gives the refill that follows from the change its
// turn on the event loop. The callbacks just note a word in `calls`, so triggering an entry shows
// where it is wired and leaves the session and settings as they were.
class StatusMenuTest : public PanelTest {
protected:
    // The actions are matched by position: open, write, toggle, end, quit. Swapping two of them
    // would still compile and wire the entries wrongly.
    StatusMenuTest()
        : filler(menu, *engine, *data,
                 StatusMenu::Actions{
                     [this] { calls << QStringLiteral("open"); }, [this] { calls << QStringLiteral("write"); },
                     [this] { calls << QStringLiteral("toggle"); }, [this] { calls << QStringLiteral("end"); },
                     [this] { calls << QStringLiteral("quit"); }})
    {}

    // The entries as shown: separators as "--", disabled ones in brackets.
    QStringList entries() const
    {
        QStringList out;
        // Separators are tested first, as they are told apart by kind and not by text. A disabled
        // "Phone: locked ✓" comes out as "[Phone: locked ✓]", so one string comparison covers
        // text, order and enabled state.
        for (QAction *a : menu.actions())
            out << (a->isSeparator() ? QStringLiteral("--")
                    : a->isEnabled() ? a->text()
                                     : QLatin1Char('[') + a->text() + QLatin1Char(']'));
        return out;
    }
    void trigger(const QString &text)
    {
        for (QAction *a : menu.actions())
            if (a->text() == text) {
                // Returns right after the first match, so one entry runs once and no further
                // action is touched after a callback that may have changed the state.
                a->trigger();
                return;
            }
        // Marks the test as failed but lets it run on, so a missing entry also shows up in the
        // later checks of `calls`.
        ADD_FAILURE() << "no entry " << text.toStdString();
    }

    // Declared before `filler`, which holds on to the menu and whose callbacks write to `calls`:
    // members are destroyed in reverse order, so `filler` goes first.
    QMenu menu;
    QStringList calls;
    StatusMenu filler;
};

TEST_F(StatusMenuTest, OutsideASessionOffersQuit)
{
    filler.rebuild();
    EXPECT_EQ(entries(), (QStringList{QStringLiteral("Open Quenlow"), AppStrings::english().menuWriteThought,
                                      QStringLiteral("--"), QStringLiteral("Quit")}));
    // Triggered in another order than shown, so that callbacks wired by mistake to a neighbouring
    // entry cannot give the expected list.
    trigger(QStringLiteral("Quit"));
    trigger(QStringLiteral("Open Quenlow"));
    trigger(AppStrings::english().menuWriteThought);
    EXPECT_EQ(calls, (QStringList{QStringLiteral("quit"), QStringLiteral("open"), QStringLiteral("write")}));
}

struct LockCase {
    const char *name;
    Lock state;
    // A pointer to member rather than a text, so one case can look up its line in each language's
    // strings.
    QString AppStrings::*line; // nullptr: no phone line
};
void PrintTo(const LockCase &c, std::ostream *os)
{
    *os << c.name;
}

class PhoneLines : public StatusMenuTest, public ::testing::WithParamInterface<LockCase> {};

TEST_P(PhoneLines, DuringASessionTheLockStateShowsAsADisabledLine)
{
    startSession(minutesPlan({{SegmentKind::work, 25}}));
    phone->setLock(GetParam().state);
    // The same menu is refilled for each language, so entries left over from the language before
    // would show as extra ones.
    for (AppLanguage language : {AppLanguage::english, AppLanguage::german, AppLanguage::persian}) {
        screenshots::applyLook(language, ColorTheme::dusk);
        const AppStrings &s = AppStrings::current();
        filler.rebuild();
        // With a phone line a session's menu has six entries, without one five; Quit is not among
        // them while a session runs.
        QStringList expected{s.menuOpen, s.menuWriteThought, QStringLiteral("--")};
        if (GetParam().line)
            expected << QLatin1Char('[') + (s.*GetParam().line) + QLatin1Char(']');
        expected << s.menuHideTimer << s.menuEndSession;
        EXPECT_EQ(entries(), expected) << int(language);
        // Asks the text function directly as well: for idle it must give no value at all, not an
        // empty text.
        EXPECT_EQ(StatusMenu::phoneStatusText(GetParam().state, s),
                  GetParam().line ? std::optional<QString>(s.*GetParam().line) : std::nullopt);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PhoneLines,
                         ::testing::Values(LockCase{"idle", Lock::idle, nullptr},
                                           LockCase{"sending", Lock::sending, &AppStrings::phoneLocking},
                                           LockCase{"locked", Lock::locked, &AppStrings::phoneLockedNow},
                                           LockCase{"noAnswer", Lock::noAnswer, &AppStrings::phoneNoAnswer},
                                           LockCase{"released", Lock::releasedByPhone, &AppStrings::phoneReleased},
                                           LockCase{"needsSetup", Lock::needsSetup, &AppStrings::phoneNeedsSetup}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(StatusMenuTest, TheTimerEntryFollowsTheSetting)
{
    startSession(minutesPlan({{SegmentKind::work, 25}}));
    AppSettings s = data->settings();
    s.showFloatingTimer = false;
    data->setSettings(s);
    // No rebuild() here: the changed setting alone has to bring about the refill.
    settle();
    // Open, write, separator, timer and end: without a phone line the timer entry sits at index 3,
    // which the next check relies on.
    EXPECT_TRUE(menu.actions().size() == 5);
    EXPECT_EQ(menu.actions().at(3)->text(), QStringLiteral("Show floating timer"));
    trigger(QStringLiteral("Show floating timer"));
    trigger(QStringLiteral("End session…"));
    EXPECT_EQ(calls, (QStringList{QStringLiteral("toggle"), QStringLiteral("end")}));
}

TEST_F(StatusMenuTest, ChangesRefillTheMenuWithoutItOpening)
{
    // This test never calls rebuild(), so each set of entries it sees comes from the menu keeping
    // itself up to date.
    settle();
    EXPECT_EQ(entries().last(), QStringLiteral("Quit"));
    startSession(minutesPlan({{SegmentKind::work, 25}}));
    settle();
    EXPECT_EQ(entries().last(), QStringLiteral("End session…"));
    phone->setLock(Lock::locked);
    settle();
    EXPECT_TRUE(entries().contains(QStringLiteral("[Phone: locked ✓]")));
    screenshots::applyLook(AppLanguage::german, ColorTheme::dusk);
    settle();
    EXPECT_EQ(entries().first(), AppStrings::german().menuOpen);
    // Opening twice gives the same entries, never doubles.
    const QStringList once = entries();
    // Qt emits this signal just before a menu pops up; emitting it by hand stands in for opening
    // the menu, and a fill that appended instead of replacing would double the entries.
    emit menu.aboutToShow();
    emit menu.aboutToShow();
    EXPECT_EQ(entries(), once);
}

TEST_F(StatusMenuTest, AnEntryWhoseActionChangesTheStateIsNotPulledAway)
{
    // The toggle changes the settings from inside its own entry; the refill waits until
    // the entry has finished.
    QMenu own;
    // A second filler on the same engine and data, with its own menu. Only the toggle has a
    // callback, because no other entry is triggered here.
    StatusMenu toggling(own, *engine, *data,
                        StatusMenu::Actions{{},
                                            {},
                                            [this] {
                                                AppSettings s = data->settings();
                                                s.showFloatingTimer = !s.showFloatingTimer;
                                                data->setSettings(s);
                                            },
                                            {},
                                            {}});
    startSession(minutesPlan({{SegmentKind::work, 25}}));
    toggling.rebuild();
    QAction *toggle = own.actions().at(3);
    ASSERT_EQ(toggle->text(), QStringLiteral("Hide floating timer"));
    // A QPointer turns null once its object is deleted, so it can tell whether the entry outlived
    // its own trigger without touching freed memory.
    QPointer<QAction> guard(toggle);
    toggle->trigger();
    // Checked before settle(), while the refill is still waiting; once it has run, the entry is
    // looked up afresh, since `toggle` may be gone by then.
    EXPECT_FALSE(guard.isNull());
    settle();
    EXPECT_EQ(own.actions().at(3)->text(), QStringLiteral("Show floating timer"));
}

TEST_F(StatusMenuTest, ChangesThatLeaveTheEntriesAsTheyAreLeaveTheMenuAlone)
{
    // Hosts that show the menu themselves never say it is open: a refill would close it
    // there and drop what was typed into it.
    startSession(minutesPlan({{SegmentKind::work, 25}, {SegmentKind::shortBreak, 5}, {SegmentKind::work, 25}}));
    settle();
    const QStringList before = entries();
    // Equal texts would not prove that the menu was left alone, because a refill can produce the
    // same ones. The guarded pointers keep each entry's identity: a deleted action reads as null,
    // even if a new one takes its address.
    QList<QPointer<QAction>> shown;
    for (QAction *a : menu.actions())
        shown.append(a);

    // The plan's first work segment ends at 1500 s and the break at 1800 s, so 1501 s and 1801 s
    // lie just past each change. The settle() after each step gives an unwanted refill the chance
    // to run and be noticed.
    tickAt(25 * 60 + 1); // the break begins
    settle();
    tickAt(30 * 60 + 1); // work again
    settle();
    AppSettings s = data->settings();
    s.showQuoteBackdrop = !s.showQuoteBackdrop; // a setting the menu does not show
    data->setSettings(s);
    settle();

    EXPECT_EQ(entries(), before);
    // Stops the test on a mismatch, as the loop below indexes the menu by the old count.
    ASSERT_EQ(menu.actions().size(), shown.size());
    for (int i = 0; i < shown.size(); ++i)
        EXPECT_EQ(menu.actions().at(i), shown.at(i).data()) << i;
    // The kept entries still do what they say.
    trigger(QStringLiteral("End session…"));
    EXPECT_EQ(calls, QStringList{QStringLiteral("end")});

    // A change the menu shows still refills it.
    phone->setLock(Lock::locked);
    settle();
    EXPECT_TRUE(entries().contains(QStringLiteral("[Phone: locked ✓]")));
}

// The menu the program draws wears the theme: the page's colours, the program's face and
// room around each entry; a theme change recolours it.
TEST_F(StatusMenuTest, TheMenuWearsTheTheme)
{
    for (const ColorTheme theme : {ColorTheme::dawn, ColorTheme::aurora, ColorTheme::dusk}) {
        screenshots::applyLook(AppLanguage::english, theme);
        // Sizes the menu for the new theme's font and spacing before it is measured and drawn.
        menu.adjustSize();
        const ThemeColors c = Theme::current();
        EXPECT_EQ(menu.font().family(), AppFonts::font(AppFontFace::regular, 15).family());
        const QImage picture = menu.grab().toImage();
        // Taken three pixels below the top edge, above the first entry's text, so that the page's
        // colour is read and not a letter's.
        EXPECT_EQ(QColor(picture.pixel(picture.width() / 2, 3)), c.base) << colorTheme::rawValue(theme).toStdString();
        // Each entry has room around its line of text.
        const QRect first = menu.actionGeometry(menu.actions().first());
        // The entry must be at least 14 pixels taller than a line of its font: a 20-pixel line
        // needs an entry of 34 or more.
        EXPECT_GE(first.height(), QFontMetrics(menu.font()).height() + 14);
    }
}

TEST_F(StatusMenuTest, AmpersandsStayText)
{
    // Qt reads a single ampersand in a menu text as the mark of a shortcut letter and hides it; a
    // doubled one is drawn as one.
    EXPECT_EQ(panelParts::literal(QStringLiteral("Tom & Jerry")), QStringLiteral("Tom && Jerry"));
}

TEST_F(StatusMenuTest, Screenshots)
{
    startSession(minutesPlan({{SegmentKind::work, 25}}));
    phone->setLock(Lock::locked);
    // Lets the refill with the phone's line run first, so that the pictures show it.
    settle();
    // Each language's texts have their own width: the menu is sized for each picture.
    screenshots::saveAllLooks(&menu, QStringLiteral("status-menu-session"), nullptr, [&] { menu.adjustSize(); });
}

} // namespace
} // namespace panels_test
