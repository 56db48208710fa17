#include "app/main_window/active_session_view.h"
#include "app/main_window/chip_bar.h"
#include "app/main_window/main_view.h"
#include "app/main_window/plan_preview.h"
#include "app/main_window/rail_button.h"
#include "app/main_window/settings_view.h"
#include "app/main_window/start_view.h"
#include "app/main_window/tab_rail.h"
#include "app/main_window/thoughts_view.h"
#include "app/profiles/profiles_view.h"
#include "app/stats/stats_view.h"
#include "app/ui/app_fonts.h"
#include "app/ui/app_strings.h"
#include "app/ui/app_text_field.h"
#include "app/ui/chip_button.h"
#include "app/ui/icon_badge.h"
#include "app/ui/page.h"
#include "app/ui/primary_pill_style.h"
#include "app/ui/symbols.h"
#include "core/schedule.h"
#include "tests/app/main_window/main_window_fixture.h"
#include "tests/support/control_heights_probe.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QMainWindow>
#include <QPointer>
#include <QTest>

using namespace mainwindow_test;

namespace {

bool pageIs(MainTab tab, bool sessionRuns, QWidget *page)
{
    switch (tab) {
    case MainTab::start:
        return sessionRuns ? qobject_cast<ActiveSessionView *>(page) != nullptr
                           : qobject_cast<StartView *>(page) != nullptr;
    case MainTab::profiles: return qobject_cast<ProfilesView *>(page) != nullptr;
    case MainTab::thoughts: return qobject_cast<ThoughtsView *>(page) != nullptr;
    case MainTab::stats: return qobject_cast<StatsView *>(page) != nullptr;
    case MainTab::settings: return qobject_cast<SettingsView *>(page) != nullptr;
    }
    return false;
}

class MainViewTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        useProfiles({QStringLiteral("Writing"), QStringLiteral("Reading")});
        view = std::make_unique<MainView>(*engine, *data, motion);
        view->resize(980, 820);
        view->show();
    }
    void TearDown() override
    {
        view.reset();
        flushDeletes();
    }

    StartView *startPage() const { return qobject_cast<StartView *>(view->page()); }
    void click(MainTab tab)
    {
        // The empty part of the button answers too: its rounded area, not only the text.
        RailButton *b = view->rail()->button(tab);
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(b->width() / 2, 4));
    }

    std::unique_ptr<MainView> view;
};

} // namespace

TEST_F(MainViewTest, OpensOnTheStartTabWithTheRailInOrder)
{
    EXPECT_EQ(view->tab(), MainTab::start);
    ASSERT_NE(startPage(), nullptr);
    const QList<MainTab> expected{MainTab::start, MainTab::profiles, MainTab::thoughts, MainTab::stats,
                                  MainTab::settings};
    EXPECT_EQ(mainTab::allCases(), expected);
    int lastY = -1;
    for (MainTab tab : expected) {
        RailButton *b = view->rail()->button(tab);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->isSelected(), tab == MainTab::start);
        EXPECT_EQ(b->label(), mainTab::title(tab));
        const int y = b->mapTo(view.get(), QPoint()).y();
        EXPECT_GT(y, lastY) << "rail order";
        lastY = y;
    }
    // Settings stands at the bottom, away from the first four.
    const int statsBottom = view->rail()->button(MainTab::stats)->geometry().bottom();
    EXPECT_GT(view->rail()->button(MainTab::settings)->geometry().top() - statsBottom, 100);
}

TEST_F(MainViewTest, EachTabShowsItsPageAndTheOldPageIsDeleted)
{
    for (bool sessionRuns : {false, true}) {
        if (sessionRuns)
            engine->start(data->profiles().first(), QStringLiteral("goal"));
        for (MainTab tab : {MainTab::profiles, MainTab::thoughts, MainTab::stats, MainTab::settings, MainTab::start}) {
            QPointer<QWidget> before = view->page();
            click(tab);
            EXPECT_EQ(view->tab(), tab);
            EXPECT_TRUE(pageIs(tab, sessionRuns, view->page())) << int(tab) << " session " << sessionRuns;
            EXPECT_TRUE(view->page()->isVisible());
            for (MainTab other : mainTab::allCases())
                EXPECT_EQ(view->rail()->button(other)->isSelected(), other == tab);
            flushDeletes();
            EXPECT_TRUE(before.isNull()) << "the old page is gone";
        }
    }
}

// Every page's fields and buttons take their kind's height, with a session running or not.
TEST_F(MainViewTest, EveryPagesFieldsAndButtonsTakeTheirKindsHeights)
{
    for (bool sessionRuns : {false, true}) {
        if (sessionRuns)
            engine->start(data->profiles().first(), QStringLiteral("goal"));
        for (MainTab tab : mainTab::allCases()) {
            click(tab);
            QApplication::processEvents();
            const QStringList off = controlHeightsProbe::offHeight(view->page());
            EXPECT_TRUE(off.isEmpty()) << int(tab) << " session " << sessionRuns << ": "
                                       << off.join(QStringLiteral("; ")).toStdString();
        }
    }
}

TEST_F(MainViewTest, PressingTheSelectedTabKeepsThePageAndItsState)
{
    StartView *page = startPage();
    page->goalField()->setText(QStringLiteral("half a thought"));
    page->choose(data->profiles().at(1).id);
    click(MainTab::start);
    flushDeletes();
    EXPECT_EQ(view->page(), page);
    EXPECT_EQ(page->goalField()->text(), QStringLiteral("half a thought"));
    EXPECT_EQ(page->index(), 1);
}

TEST_F(MainViewTest, AnotherTabDiscardsThePageState)
{
    startPage()->goalField()->setText(QStringLiteral("draft"));
    startPage()->choose(data->profiles().at(1).id);
    click(MainTab::stats);
    click(MainTab::start);
    ASSERT_NE(startPage(), nullptr);
    EXPECT_EQ(startPage()->goalField()->text(), QString());
    EXPECT_EQ(startPage()->selectedID(), std::nullopt);
    EXPECT_EQ(startPage()->index(), 0);
}

// The language is chosen on the settings page: coming back from it after a change of language
// (even one changed back) finds the goal as typed and the profile as chosen, so the next Start
// runs the plan the user set up. A visit that changed no language starts the page afresh, as
// any other tab does, and so does a session that ends meanwhile.
TEST_F(MainViewTest, ALanguageChangeOnTheSettingsPageKeepsTheGoalAndTheChosenProfile)
{
    const struct {
        const char *name;
        QList<AppLanguage> languages;
        bool kept;
    } cases[] = {
        {"no change", {}, false},
        {"to Persian", {AppLanguage::persian}, true},
        {"to German", {AppLanguage::german}, true},
        {"away and back", {AppLanguage::german, AppLanguage::english}, true},
    };
    // Each session ends where its whole plan has run out.
    const auto endTheSession = [this] {
        ASSERT_TRUE(engine->isActive());
        clock.advance(Schedule::totalDuration(engine->session()->segments) + 5);
        ticker.fire();
        ASSERT_FALSE(engine->isActive());
    };
    AppSettings english;
    english.language = AppLanguage::english;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        data->setSettings(english);
        click(MainTab::stats);
        click(MainTab::start);
        ASSERT_NE(startPage(), nullptr);
        QTest::mouseClick(startPage()->chipBar()->chips()[1], Qt::LeftButton);
        QTest::keyClicks(startPage()->goalField(), QStringLiteral("chapter two"));
        click(MainTab::settings);
        auto *settings = qobject_cast<SettingsView *>(view->page());
        ASSERT_NE(settings, nullptr);
        // As the language bar chooses one: through the settings.
        for (const AppLanguage language : c.languages) {
            AppSettings changed = data->settings();
            changed.language = language;
            data->setSettings(changed);
        }
        click(MainTab::start);
        ASSERT_NE(startPage(), nullptr);
        EXPECT_EQ(startPage()->goalField()->text(), c.kept ? QStringLiteral("chapter two") : QString());
        EXPECT_EQ(startPage()->index(), c.kept ? 1 : 0);
        EXPECT_EQ(startPage()->chipBar()->chips()[1]->isSelected(), c.kept);
        // Start hands over what is shown.
        if (c.kept) {
            startPage()->startButton()->click();
            ASSERT_TRUE(engine->isActive());
            EXPECT_EQ(engine->session()->profileName, QStringLiteral("Reading"));
            EXPECT_EQ(engine->session()->intent, QStringLiteral("chapter two"));
            endTheSession();
        }
        flushDeletes();
    }

    // A session that ends while the settings page shows takes the kept state with it.
    data->setSettings(english);
    click(MainTab::start);
    QTest::mouseClick(startPage()->chipBar()->chips()[1], Qt::LeftButton);
    startPage()->goalField()->setText(QStringLiteral("draft"));
    click(MainTab::settings);
    AppSettings german = data->settings();
    german.language = AppLanguage::german;
    data->setSettings(german);
    engine->start(data->profiles().first(), QString());
    endTheSession();
    click(MainTab::start);
    EXPECT_EQ(startPage()->goalField()->text(), QString());
    EXPECT_EQ(startPage()->index(), 0);
    data->setSettings(english);
}

TEST_F(MainViewTest, StartingAndEndingASessionSwapsTheStartTabPage)
{
    startPage()->choose(data->profiles().at(1).id);
    startPage()->goalField()->setText(QStringLiteral("  chapter two \n"));
    QPointer<StartView> old = startPage();
    old->startButton()->click();
    // The engine got the profile and the goal shown; it trims the goal itself.
    ASSERT_TRUE(engine->isActive());
    EXPECT_EQ(engine->session()->profileName, QStringLiteral("Reading"));
    EXPECT_EQ(engine->session()->intent, QStringLiteral("chapter two"));
    EXPECT_NE(qobject_cast<ActiveSessionView *>(view->page()), nullptr);
    flushDeletes();
    EXPECT_TRUE(old.isNull());

    // The whole plan runs out: a fresh start page, first profile, empty goal.
    tickAt(Schedule::totalDuration(engine->session()->segments) + 5);
    ASSERT_FALSE(engine->isActive());
    ASSERT_NE(startPage(), nullptr);
    EXPECT_EQ(startPage()->index(), 0);
    EXPECT_EQ(startPage()->goalField()->text(), QString());
}

TEST_F(MainViewTest, ASessionStartingOnAnotherTabLeavesThatTabAlone)
{
    click(MainTab::thoughts);
    QWidget *page = view->page();
    engine->start(data->profiles().first(), QString());
    EXPECT_EQ(view->page(), page);
    click(MainTab::start);
    EXPECT_NE(qobject_cast<ActiveSessionView *>(view->page()), nullptr);
}

TEST_F(MainViewTest, LanguageMovesTheRailAndRetitlesTheTabsKeepingTheSelection)
{
    click(MainTab::stats);
    const auto railX = [&] { return view->rail()->mapTo(view.get(), QPoint()).x(); };
    EXPECT_EQ(railX(), 0);
    screenshots::applyLook(AppLanguage::persian, ColorTheme::dusk);
    EXPECT_EQ(view->tab(), MainTab::stats);
    EXPECT_EQ(railX(), view->width() - view->rail()->width());
    EXPECT_EQ(view->rail()->button(MainTab::stats)->label(), AppStrings::persian().tabStats);
    EXPECT_TRUE(view->rail()->button(MainTab::stats)->isSelected());
    screenshots::applyLook(AppLanguage::german, ColorTheme::dawn);
    EXPECT_EQ(railX(), 0);
    EXPECT_EQ(view->rail()->button(MainTab::settings)->label(), AppStrings::german().tabSettings);
}

// Every tab's page keeps its column in one place and at one width, so nothing jumps when the
// tabs change: the other pages share one column. The start page has a block of its own: at
// most 900 wide with 24 at its sides, centred in the page. In both directions and at the
// window's usual widths.
TEST_F(MainViewTest, EveryPageKeepsItsColumnInOnePlace)
{
    // From the leftmost to the rightmost edge of two widgets, in the view.
    const auto span = [&](QWidget *a, QWidget *b) {
        const QRect r =
            QRect(a->mapTo(view.get(), QPoint()), a->size()) | QRect(b->mapTo(view.get(), QPoint()), b->size());
        return std::pair{r.left(), r.right()};
    };
    for (const AppLanguage language : {AppLanguage::english, AppLanguage::persian, AppLanguage::german}) {
        screenshots::applyLook(language, ColorTheme::dusk);
        for (const QSize size :
             {QSize(980, 820), QSize(1366, 820), QSize(1920, 820), QSize(1366, 680), QSize(1920, 680)}) {
            const int width = size.width();
            SCOPED_TRACE(appLanguage::rawValue(language).toStdString() + " " + std::to_string(width) + "x"
                         + std::to_string(size.height()));
            // At the least height the start page scrolls: its bar must not move the block.
            // The other pages' scroll bars take their width from the page alone.
            view->resize(size);
            click(MainTab::start);
            QApplication::processEvents();
            ASSERT_TRUE(startPage());
            const auto start = span(startPage()->formColumn(), startPage()->preview());
            const auto page = span(startPage(), startPage());
            const int block = std::min(page.second - page.first + 1, 900);
            const int blockLeft = page.first + (page.second - page.first + 1 - block) / 2;
            EXPECT_NEAR(start.first, blockLeft + 24, 1);
            EXPECT_NEAR(start.second, blockLeft + block - 24 - 1, 1);
            std::optional<std::pair<int, int>> column;
            for (const MainTab tab : {MainTab::profiles, MainTab::thoughts, MainTab::stats, MainTab::settings}) {
                click(tab);
                QApplication::processEvents();
                const Page *other = view->page()->findChild<Page *>();
                ASSERT_TRUE(other) << int(tab);
                const auto here = span(other->column(), other->column());
                if (!column)
                    column = here;
                EXPECT_NEAR(here.first, column->first, 1) << "tab " << int(tab);
                EXPECT_NEAR(here.second, column->second, 1) << "tab " << int(tab);
            }
            click(MainTab::start);
        }
    }
    screenshots::applyLook(AppLanguage::english, ColorTheme::dusk);
}

TEST_F(MainViewTest, ContentHasAMinimumSize)
{
    EXPECT_EQ(view->minimumSize(), QSize(900, 680));
    QMainWindow window;
    auto *content = new MainView(*engine, *data, motion);
    window.setCentralWidget(content);
    window.resize(400, 300);
    EXPECT_GE(content->width(), 900);
    EXPECT_GE(content->height(), 680);
}

TEST_F(MainWindowTest, RailsPaintTheSameWhileTheirSymbolsAreDrawnAhead)
{
    PhoneLink &link = data->phoneLink();
    ASSERT_NE(phone, nullptr);
    phone->setPairing(PhoneLink::PairingState::paired);
    const auto picture = [&link] {
        TabRail rail(link);
        rail.resize(rail.sizeHint());
        return rail.grab().toImage();
    };
    // Every side drawn here first: the rail finds its shapes and starts no helper.
    Symbols::forgetDrawn();
    for (const QString &name : QStringList{mainTab::symbol(MainTab::start), mainTab::symbol(MainTab::profiles),
                                           mainTab::symbol(MainTab::thoughts), mainTab::symbol(MainTab::stats),
                                           mainTab::symbol(MainTab::settings), QStringLiteral("iphone")})
        for (int side = 1; side <= 64; ++side)
            Symbols::image(name, side, Qt::black);
    const QImage drawnHere = picture();

    // Rails gone before their helpers finish.
    for (int round = 0; round < 20; ++round) {
        Symbols::forgetDrawn();
        const TabRail rail(link);
    }
    // A rail painted while its helper still draws.
    Symbols::forgetDrawn();
    EXPECT_TRUE(picture() == drawnHere);
    Symbols::forgetDrawn();
}

TEST_F(MainViewTest, PhoneSymbolShowsOnlyWhilePaired)
{
    ASSERT_NE(phone, nullptr);
    PhoneMark *mark = view->rail()->phoneMark();
    const int gapBefore = view->rail()->button(MainTab::settings)->y();
    struct Case {
        PhoneLink::PairingState state;
        bool shown;
    };
    for (const Case &c :
         {Case{PhoneLink::PairingState::waitingForPhone, false}, Case{PhoneLink::PairingState::paired, true},
          Case{PhoneLink::PairingState::notPaired, false}}) {
        phone->setPairing(c.state);
        QCoreApplication::processEvents();
        EXPECT_EQ(mark->isVisible(), c.shown) << int(c.state);
        // No room is kept for an absent symbol.
        if (!c.shown) {
            EXPECT_EQ(view->rail()->button(MainTab::settings)->y(), gapBefore);
        }
    }
    phone->setPairing(PhoneLink::PairingState::paired);
    EXPECT_EQ(mark->toolTip(), AppStrings::english().phoneConnected);
    screenshots::applyLook(AppLanguage::german, ColorTheme::dusk);
    EXPECT_EQ(mark->toolTip(), AppStrings::german().phoneConnected);
}

// Every title, selected or not, stands whole on one line with room to spare at both sides
// of its button ("Einstellungen" on the selected pill too).
TEST_F(MainViewTest, RailTitlesFitOneLine)
{
    const double room = RailButton::kWidth - 2 * RailButton::kTitleInset;
    for (AppLanguage language : appLanguage::allCases()) {
        screenshots::applyLook(language, ColorTheme::dusk);
        for (MainTab tab : mainTab::allCases()) {
            RailButton *b = view->rail()->button(tab);
            EXPECT_EQ(b->width(), 76);
            for (const bool selected : {false, true}) {
                b->setSelected(selected);
                const QFont font = AppFonts::font(selected ? AppFontFace::semiBold : AppFontFace::regular, 13);
                const double drawn = QFontMetricsF(font).horizontalAdvance(b->label()) * b->titleScale();
                const std::string what = b->label().toStdString() + (selected ? " selected" : "");
                EXPECT_GE(b->titlePointSize(), 13 * 0.7) << what;
                EXPECT_LE(b->titlePointSize(), 13) << what;
                EXPECT_LE(drawn, room + 0.01) << what;
                EXPECT_GE((RailButton::kWidth - drawn) / 2, 6.99) << what;
            }
            b->setSelected(tab == view->rail()->selected());
        }
    }
}

// A desktop without an icon theme (and every test machine) has none of the freedesktop
// icons: a badge naming one shows only a dot.
TEST_F(MainViewTest, EveryBadgeOnEveryPageIsASymbolOfTheProgramsOwn)
{
    for (MainTab tab : mainTab::allCases()) {
        view->select(tab);
        flushDeletes();
        for (const IconBadge *badge : view->findChildren<IconBadge *>())
            EXPECT_TRUE(Symbols::hasOwnPicture(badge->symbolName())) << badge->symbolName().toStdString();
    }
}

TEST_F(MainViewTest, ScreenshotsOfEveryTab)
{
    phone->setPairing(PhoneLink::PairingState::paired);
    QMainWindow window;
    auto *content = new MainView(*engine, *data, motion);
    window.setCentralWidget(content);
    window.resize(980, 820);
    window.show();
    for (AppLanguage language : appLanguage::allCases()) {
        screenshots::applyLook(*data, language, ColorTheme::dusk);
        for (MainTab tab : mainTab::allCases()) {
            content->select(tab);
            flushDeletes();
            screenshots::save(&window,
                              QStringLiteral("main-window-%1-%2").arg(appLanguage::rawValue(language)).arg(int(tab)));
        }
    }
    content->select(MainTab::start);
    screenshots::saveAllLooks(&window, QStringLiteral("main-window-start"), data.get());
}

// The start page in the window as it opens on a laptop's and a desktop's screen (a desktop
// panel and the title bar taken from the height) and filling each, in every language.
TEST_F(MainViewTest, ScreenshotsOfTheStartPageOnCommonScreens)
{
    const struct {
        const char *name;
        QSize content;
    } screens[] = {{"1280x720", {980, 640}},  {"1280x720-filled", {1280, 640}},
                   {"1366x768", {980, 688}},  {"1366x768-filled", {1366, 688}},
                   {"1920x1080", {980, 820}}, {"1920x1080-filled", {1920, 1010}}};
    QList<Profile> list = useProfiles({QStringLiteral("Writing"), QStringLiteral("Reading")});
    list[0].allowedApps = {{QStringLiteral("org.example.Writer"), QStringLiteral("Writer")}};
    list[0].allowedDomains = {QStringLiteral("wikipedia.org")};
    list[1].mode = SessionMode::deep;
    data->setProfiles(list);
    QMainWindow window;
    auto *content = new MainView(*engine, *data, motion);
    // As on a short work area, where the window lets its page be lower than its usual least.
    content->setMinimumSize(MainView::kMinimumWidth, 600);
    window.setCentralWidget(content);
    window.show();
    for (const AppLanguage language : appLanguage::allCases()) {
        screenshots::applyLook(*data, language, ColorTheme::dusk);
        for (const auto &screen : screens) {
            window.resize(screen.content);
            screenshots::settle();
            ASSERT_EQ(content->size(), screen.content);
            screenshots::save(&window, QStringLiteral("main-window-start-%1-%2")
                                           .arg(QLatin1String(screen.name), appLanguage::rawValue(language)));
        }
    }
}
