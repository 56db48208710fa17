/*
 * Drives a live ProfilesView over an AppData and JSONStore kept in a temporary folder, and checks
 * both what the page shows and what gets stored. The fixture builds store and data before a test;
 * view() then sets the profiles, builds the page and lets it lay out. Tests act through clicks,
 * key presses or direct calls such as createProfile(), and read the outcome from the widgets, from
 * data->profiles() and in places from the JSON file. Language and theme are state shared between
 * tests, so the fixture sets them before and after each one. PendingChecks replaces the browser
 * permission request, so a test decides when and in what order answers arrive.
 */
#include "app/app_data.h"
#include "app/engine/browser_result.h"
#include "app/profiles/editor_list_row.h"
#include "app/profiles/installed_app.h"
#include "app/profiles/profile_editor.h"
#include "app/profiles/profiles_view.h"
#include "app/profiles/symbol_link_button.h"
#include "app/profiles/warning_line.h"
#include "app/ui/app_strings.h"
#include "app/ui/app_text_field.h"
#include "app/ui/card.h"
#include "app/ui/chip_button.h"
#include "app/ui/page.h"
#include "app/ui/soft_button_style.h"
#include "app/ui/themed_label.h"
#include "core/allowed_app.h"
#include "core/data_files.h"
#include "tests/fakes/fake_clock.h"
#include "tests/support/screenshots.h"

#include <QApplication>
#include <QFile>
#include <QGraphicsOpacityEffect>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <gtest/gtest.h>

namespace {

// Two profiles made with the same name still get different ids, which the tests on equal names
// rely on.
Profile profile(const QString &name, const QList<AllowedApp> &apps = {}, const QStringList &domains = {})
{
    Profile p(name, SessionMode::pomodoro);
    p.allowedApps = apps;
    p.allowedDomains = domains;
    return p;
}

// Members are destroyed in reverse order: data goes before the store and clock it was built on,
// and the temporary folder goes last. A new member that uses data belongs below it.
class ProfilesViewTest : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    // A set start time in UTC keeps the machine's clock and time zone out of the tests.
    FakeClock clock{instant::fromDateTime(QDateTime(QDate(2026, 5, 2), QTime(7, 8, 9), QTimeZone::utc()))};
    std::unique_ptr<JSONStore> store;
    std::unique_ptr<AppData> data;

    void SetUp() override
    {
        // English has to be in place first, because many tests compare literal English texts such
        // as "New profile" or "Remove example.com".
        screenshots::applyLook(AppLanguage::english, ColorTheme::dusk);
        store = std::make_unique<JSONStore>(tmp.path(), clock);
        data = std::make_unique<AppData>(*store, clock);
    }
    // Tests end in different languages, so the look is put to one known state here instead of
    // leaking into the next test.
    void TearDown() override { screenshots::applyLook(AppLanguage::persian, ColorTheme::dusk); }

    // The profiles are set before the view is built, so its first state comes from construction
    // and not from a change signal. The view refers to the fixture's data; the caller owns the
    // view and lets it go at the end of the test, before the fixture.
    std::unique_ptr<ProfilesView> view(const QList<Profile> &profiles)
    {
        data->setProfiles(profiles);
        auto v = std::make_unique<ProfilesView>(*data);
        v->resize(820, 1000);
        v->show();
        // One pass of the event loop delivers the show and layout events, so that visibility and
        // heights can be read right after this call.
        QApplication::processEvents();
        return v;
    }
    // The profiles as "profiles.json" holds them, by name.
    QStringList storedNames() const
    {
        QFile f(tmp.path() + "/" + dataFile::profiles());
        if (!f.open(QIODevice::ReadOnly))
            return {"<no file>"};
        QStringList names;
        for (const QJsonValue &v : QJsonDocument::fromJson(f.readAll()).array())
            names.append(v.toObject().value(QStringLiteral("name")).toString());
        return names;
    }
    QStringList names() const
    {
        QStringList out;
        for (const Profile &p : data->profiles())
            out.append(p.name);
        return out;
    }
    // Folds order, text and selection into one list, with a star behind the selected chip: A and B
    // with B chosen give {"A", "B*"}. One comparison then also catches two selected chips, or
    // none.
    static QStringList chipTitles(const ProfilesView &v)
    {
        QStringList out;
        for (ChipButton *c : v.chips())
            out.append(c->label() + (c->isSelected() ? "*" : ""));
        return out;
    }
    // The cast is unchecked and holds only while the delete button carries a
    // QGraphicsOpacityEffect. If the button is dimmed in another way, this helper has to change
    // with it.
    static double deleteOpacity(const ProfilesView &v)
    {
        return static_cast<QGraphicsOpacityEffect *>(v.deleteButton()->graphicsEffect())->opacity();
    }
};

// Each control takes its kind's height: the chips 44 and the "New profile" link beside them
// 36, centred on them; the name field 46, the site field 44 and "Add" beside it 42.
TEST_F(ProfilesViewTest, FieldsAndButtonsTakeTheirKindsHeights)
{
    for (const AppLanguage language : appLanguage::allCases()) {
        // The look is applied before the view is built, so each round measures a page that was
        // made in that language.
        screenshots::applyLook(language, ColorTheme::dusk);
        auto v = view({Profile("Writing", SessionMode::pomodoro), Profile("Reading", SessionMode::deep)});
        const std::string what = appLanguage::rawValue(language).toStdString();
        const int button = 42;
        EXPECT_EQ(v->newProfileButton()->height(), 36) << what;
        for (ChipButton *chip : v->chips())
            EXPECT_EQ(chip->height(), 44) << what;
        // Gives twice the vertical centre, which avoids halves in whole-number arithmetic. A chip
        // of 44 at y 100 gives 244, and a link of 36 at y 104 gives 244 too. The tolerance of 1
        // used below is therefore half a pixel.
        const auto middle = [&](const QWidget *w) { return w->mapTo(v.get(), QPoint()).y() * 2 + w->height(); };
        EXPECT_NEAR(middle(v->newProfileButton()), middle(v->chips().first()), 1) << what;
        ProfileEditor *editor = v->editor();
        // The height belongs to the box around the text field, which is the field's parent widget;
        // the field inside has a height of its own.
        EXPECT_EQ(editor->nameField()->parentWidget()->height(), 46) << what;
        EXPECT_EQ(editor->domainField()->parentWidget()->height(), 44) << what;
        EXPECT_NEAR(middle(editor->addDomainButton()), middle(editor->domainField()->parentWidget()), 1) << what;
        EXPECT_EQ(editor->addDomainButton()->height(), button) << what;
        EXPECT_EQ(editor->chooseAppsButton()->height(), button) << what;
    }
}

TEST_F(ProfilesViewTest, AnEmptyListShowsOnlyTheNewProfileButton)
{
    auto v = view({});
    EXPECT_TRUE(v->chips().isEmpty());
    EXPECT_TRUE(v->newProfileButton()->isVisible());
    // Without profiles there is no editor at all, so callers of editor() have to expect null in
    // this state.
    EXPECT_EQ(v->editor(), nullptr);
    EXPECT_FALSE(v->deleteButton()->isVisible());
    EXPECT_EQ(v->page()->titleLabel()->text(), AppStrings::english().tabProfiles);

    // The checks follow the click without another turn of the event loop, so the profile, its chip
    // and its editor must all exist when the click returns.
    QTest::mouseClick(v->newProfileButton(), Qt::LeftButton);
    ASSERT_EQ(data->profiles().size(), 1);
    EXPECT_EQ(chipTitles(*v), QStringList{"New profile*"});
    ASSERT_NE(v->editor(), nullptr);
    EXPECT_EQ(v->editor()->profile().id, data->profiles()[0].id);
}

TEST_F(ProfilesViewTest, TheLastProfileCannotBeDeleted)
{
    auto v = view({profile("Only")});
    EXPECT_EQ(chipTitles(*v), QStringList{"Only*"});
    EXPECT_TRUE(v->deleteButton()->isVisible());
    EXPECT_FALSE(v->deleteButton()->isEnabled());
    // The dimming is separate from the enabled state: 0.45 while delete is off and 1.0 once a
    // second profile exists.
    EXPECT_DOUBLE_EQ(deleteOpacity(*v), 0.45);
    QSignalSpy changed(data.get(), &AppData::profilesChanged);
    // Calls the method directly because a disabled button ignores clicks. The method itself has to
    // refuse the last profile, and the silent signal shows that the list was not even set again.
    v->deleteSelectedProfile();
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(names(), QStringList{"Only"});
}

TEST_F(ProfilesViewTest, NewProfilesAreAddedAtTheEndAndChosen)
{
    auto v = view({profile("Writing"), profile("Study")});
    EXPECT_TRUE(v->deleteButton()->isEnabled());
    EXPECT_DOUBLE_EQ(deleteOpacity(*v), 1.0);
    v->createProfile();
    v->createProfile();
    // Names are not made unique: both new profiles are called "New profile", and only their ids
    // tell them apart.
    EXPECT_EQ(names(), (QStringList{"Writing", "Study", "New profile", "New profile"}));
    EXPECT_NE(data->profiles()[2].id, data->profiles()[3].id);
    EXPECT_EQ(chipTitles(*v), (QStringList{"Writing", "Study", "New profile", "New profile*"}));
    EXPECT_EQ(v->editor()->profile().id, data->profiles()[3].id);
    EXPECT_EQ(storedNames(), names());

    // A name is stored text: it stays Persian after the language changes.
    screenshots::applyLook(AppLanguage::persian, ColorTheme::dusk);
    v->createProfile();
    screenshots::applyLook(AppLanguage::german, ColorTheme::dusk);
    EXPECT_EQ(names().last(), AppStrings::persian().newProfile);
    // The label on the button is not stored text, so unlike the profile's name it follows the
    // change to German.
    EXPECT_EQ(v->newProfileButton()->label(), AppStrings::german().newProfile);
}

TEST_F(ProfilesViewTest, DeletingRemovesTheShownProfileAndChoosesTheFirst)
{
    auto v = view({profile("A"), profile("B"), profile("C"), profile("D")});
    // Nothing chosen yet: the first is shown, and delete takes it.
    EXPECT_EQ(chipTitles(*v), (QStringList{"A*", "B", "C", "D"}));
    QTest::mouseClick(v->chips()[2], Qt::LeftButton);
    EXPECT_EQ(chipTitles(*v), (QStringList{"A", "B", "C*", "D"}));
    QTest::mouseClick(v->deleteButton(), Qt::LeftButton);
    EXPECT_EQ(names(), (QStringList{"A", "B", "D"}));
    // After a delete the choice goes back to the first chip, not to a neighbour of the removed
    // one.
    EXPECT_EQ(chipTitles(*v), (QStringList{"A*", "B", "D"}));
    EXPECT_EQ(storedNames(), names());
    // Nobody has clicked a chip since the last delete, so this call takes A, the profile now
    // shown.
    v->deleteSelectedProfile();
    EXPECT_EQ(names(), (QStringList{"B", "D"}));
    EXPECT_EQ(chipTitles(*v), (QStringList{"B*", "D"}));
}

TEST_F(ProfilesViewTest, DeleteFollowsTheChosenProfileWhenTheListMovesUnderIt)
{
    auto v = view({profile("A"), profile("B"), profile("C")});
    // Chooses by id, which stays valid when positions in the list shift.
    v->select(data->profiles()[1].id);
    // Another writer removes the first profile: B moves to index 0, C to index 1.
    QList<Profile> list = data->profiles();
    list.removeFirst();
    data->setProfiles(list);
    // Had the view kept index 1 from the time of the choice, this would delete C and leave B. The
    // result of C alone shows that the id decides.
    v->deleteSelectedProfile();
    EXPECT_EQ(names(), QStringList{"C"});
}

TEST_F(ProfilesViewTest, ChipsChooseByIDAndShowNamesAsTyped)
{
    // The equal names force the view to tell chips apart by id. In Qt button texts an ampersand
    // marks a shortcut letter, so "R&D" checks that the label gives the name back unchanged.
    auto v = view({profile("Same"), profile("Same"), profile("R&D")});
    QTest::mouseClick(v->chips()[1], Qt::LeftButton);
    EXPECT_EQ(v->selectedID(), data->profiles()[1].id);
    EXPECT_EQ(v->editor()->profile().id, data->profiles()[1].id);
    EXPECT_EQ(chipTitles(*v), (QStringList{"Same", "Same*", "R&D"}));

    // A chosen profile that disappears falls back to the first.
    QList<Profile> list = data->profiles();
    // Index 1 is the chosen profile; the remaining "Same" is a different one with another id.
    list.removeAt(1);
    data->setProfiles(list);
    EXPECT_EQ(chipTitles(*v), (QStringList{"Same*", "R&D"}));
    EXPECT_EQ(v->editor()->profile().id, data->profiles()[0].id);
}

TEST_F(ProfilesViewTest, TypingANameSavesEachKeystrokeAndKeepsTheEditor)
{
    auto v = view({profile("Writing"), profile("Study")});
    // Kept to compare after typing: a new editor per keystroke would lose the focus and the cursor
    // in the middle of a word.
    ProfileEditor *editor = v->editor();
    AppTextField *field = editor->nameField();
    EXPECT_EQ(field->text(), "Writing");
    field->setFocus();
    // Without this the keys could land in front of the existing name instead of behind it.
    field->moveCursor(QTextCursor::End);
    QTest::keyClicks(field, " & more");
    EXPECT_EQ(data->profiles()[0].name, "Writing & more");
    EXPECT_EQ(storedNames().first(), "Writing & more");
    EXPECT_EQ(chipTitles(*v).first(), "Writing & more*");
    EXPECT_EQ(v->editor(), editor);
    // Each save comes back to the page as a change of the profiles. The cursor still at 14, the
    // length of "Writing & more", shows that this doesn't reset the field while someone types.
    EXPECT_EQ(field->textCursor().position(), QString("Writing & more").size());

    // Return adds no line break; an emptied name stays empty.
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(data->profiles()[0].name, "Writing & more");
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    EXPECT_EQ(data->profiles()[0].name, "");

    // A name changed elsewhere shows in the field.
    QList<Profile> list = data->profiles();
    // Only the name differs and the id stays, so the same editor remains and takes over the new
    // text. That is why the old field pointer can still be read below.
    list[0].name = "Renamed";
    data->setProfiles(list);
    EXPECT_EQ(field->text(), "Renamed");
}

// A name longer than its field wraps at its words onto further lines, and the field and its
// box grow by those lines, in every language.
TEST_F(ProfilesViewTest, ALongNameWrapsAndItsFieldGrows)
{
    const QString name =
        QStringLiteral("Writing the third chapter of the book and reading the notes of yesterday's meeting again");
    for (const AppLanguage language : appLanguage::allCases()) {
        screenshots::applyLook(language, ColorTheme::dusk);
        auto v = view({profile(QStringLiteral("Writing"))});
        AppTextField *field = v->editor()->nameField();
        // Measured while the name is the single word "Writing", as the base that the grown heights
        // are compared with.
        const int oneLine = field->height();
        const int boxOneLine = field->parentWidget()->height();
        field->setFocus();
        field->moveCursor(QTextCursor::End);
        // The field already holds "Writing", the first 7 characters of the long name, so only the
        // rest is typed.
        QTest::keyClicks(field, name.mid(7));
        // The layouts of the page settle over a few turns of the event loop.
        EXPECT_TRUE(QTest::qWaitFor([&] { return field->height() == field->heightForWidth(field->width()); }, 2000))
            << appLanguage::rawValue(language).toStdString();
        const std::string what = appLanguage::rawValue(language).toStdString();
        ASSERT_EQ(field->text(), name) << what;
        // Wrapping adds no line breaks to the text, so the whole name stays in one block, and the
        // lines of that block's layout are the wrapped lines.
        const QTextLayout *lines = field->document()->firstBlock().layout();
        ASSERT_GE(lines->lineCount(), 2) << what;
        // The first line starts at character 0 and has nothing before it, so the loop begins at 1.
        // For each further line the character just before its start must be a space, which means
        // the break fell between words.
        for (int i = 1; i < lines->lineCount(); ++i)
            EXPECT_TRUE(name.at(lines->lineAt(i).textStart() - 1).isSpace()) << what << " line " << i;
        EXPECT_EQ(field->height(), field->heightForWidth(field->width())) << what;
        EXPECT_GT(field->height(), oneLine) << what;
        EXPECT_GT(field->parentWidget()->height(), boxOneLine) << what;
        EXPECT_GE(field->parentWidget()->height(), field->height()) << what;
        // The other languages are only measured; one picture is enough here.
        if (language == AppLanguage::english)
            screenshots::save(v.get(), QStringLiteral("profiles-long-name"));
    }
}

TEST_F(ProfilesViewTest, ANewProfileShowsThreeCards)
{
    // No apps and no sites: the permission card stays hidden, and the label for an empty app list
    // takes the place of rows.
    auto v = view({profile("Fresh")});
    ProfileEditor *e = v->editor();
    EXPECT_TRUE(e->nameCard()->isVisible());
    EXPECT_TRUE(e->appsCard()->isVisible());
    EXPECT_TRUE(e->sitesCard()->isVisible());
    EXPECT_FALSE(e->permissionCard()->isVisible());
    EXPECT_EQ(e->appsCard()->title(), AppStrings::english().allowedApps);
    EXPECT_TRUE(e->noAppsLabel()->isVisible());
    EXPECT_TRUE(e->appRows().isEmpty());
    EXPECT_TRUE(e->warningLines().isEmpty());
    EXPECT_FALSE(e->badDomainLabel()->isVisible());
    EXPECT_FALSE(e->browserWithoutSitesLine()->isVisible());
    EXPECT_FALSE(e->showingPicker());
    EXPECT_EQ(e->newDomain(), "");
    EXPECT_TRUE(e->permissionMessages().isEmpty());
    EXPECT_EQ(e->domainField()->placeholder(), AppStrings::exampleDomain());
    EXPECT_TRUE(e->domainField()->isLeftToRight());

    // Changes the language under an open editor: the same widgets must take the new texts without
    // being built again by the test.
    screenshots::applyLook(AppLanguage::german, ColorTheme::dawn);
    EXPECT_EQ(e->sitesCard()->title(), AppStrings::german().allowedSites);
    EXPECT_EQ(e->chooseAppsButton()->label(), AppStrings::german().chooseApps);
}

TEST_F(ProfilesViewTest, SitesAreAddedByReturnOrButtonAndBadOnesStay)
{
    // A browser among the apps and no sites yet is the case that brings up the line about a
    // browser without sites.
    auto v = view({profile("Web", {{"google-chrome", "Google Chrome"}})});
    v->activateWindow();
    // A widget has keyboard focus only in an active window, so the focus checks below would fail
    // before this point.
    ASSERT_TRUE(QTest::qWaitForWindowActive(v.get()));
    ProfileEditor *e = v->editor();
    AppTextField *field = e->domainField();
    EXPECT_TRUE(e->browserWithoutSitesLine()->isVisible());

    field->setFocus();
    ASSERT_TRUE(field->hasFocus());
    QTest::keyClicks(field, " HTTPS://www.Example.com/path ");
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(data->profiles()[0].allowedDomains, QStringList{"example.com"});
    EXPECT_EQ(field->text(), "");
    EXPECT_TRUE(field->hasFocus());
    EXPECT_FALSE(e->browserWithoutSitesLine()->isVisible());
    ASSERT_EQ(e->siteRows().size(), 1);
    EXPECT_EQ(e->siteRows()[0]->text(), "example.com");
    EXPECT_EQ(e->siteRows()[0]->removeButton()->accessibleName(), "Remove example.com");

    QTest::keyClicks(field, "localhost");
    QTest::mouseClick(e->addDomainButton(), Qt::LeftButton);
    // A plain "localhost" is refused and left in the field, so it can be corrected in place; with
    // ".org" typed behind it the next add takes it.
    EXPECT_TRUE(e->domainError());
    EXPECT_TRUE(e->badDomainLabel()->isVisible());
    EXPECT_EQ(field->text(), "localhost");
    // Editing does not hide the message; the next add decides.
    QTest::keyClicks(field, ".org");
    EXPECT_TRUE(e->badDomainLabel()->isVisible());
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_FALSE(e->badDomainLabel()->isVisible());
    EXPECT_EQ(data->profiles()[0].allowedDomains, (QStringList{"example.com", "localhost.org"}));

    // A site already listed empties the field and adds nothing.
    QSignalSpy changed(data.get(), &AppData::profilesChanged);
    // This reduces to "example.com", which is already listed, so the comparison is made on the
    // reduced form and not on the text as typed.
    QTest::keyClicks(field, "WWW.example.com");
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(field->text(), "");

    QTest::mouseClick(e->siteRows()[0]->removeButton(), Qt::LeftButton);
    EXPECT_EQ(data->profiles()[0].allowedDomains, QStringList{"localhost.org"});
    // Gives the page a turn of the event loop to settle its rows before they are counted.
    QApplication::processEvents();
    EXPECT_EQ(e->siteRows().size(), 1);
    EXPECT_EQ(e->siteRows()[0]->text(), "localhost.org");
}

TEST_F(ProfilesViewTest, AfterAddTheNextSiteIsTypedIntoTheEntryAndANewProfileTakesItsNameFirst)
{
    auto v = view({profile("Web")});
    v->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(v.get()));
    ProfileEditor *e = v->editor();
    AppTextField *field = e->domainField();
    field->setFocus();
    QTest::keyClicks(field, "a.org");
    QTest::mouseClick(e->addDomainButton(), Qt::LeftButton);
    EXPECT_TRUE(field->hasFocus());
    // Sends the keys to whichever widget has the focus, as a real keyboard would. Typing into the
    // field directly would pass even if the click on the button had taken the focus away.
    QTest::keyClicks(QApplication::focusWidget(), "b.org");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(data->profiles()[0].allowedDomains, (QStringList{"a.org", "b.org"}));

    QTest::mouseClick(v->newProfileButton(), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(data->profiles().size(), 2);
    ASSERT_TRUE(v->editor()->nameField()->hasFocus());
    // The result is "Deep work" and not "New profileDeep work", so the first keys must replace the
    // name the profile was created with.
    QTest::keyClicks(QApplication::focusWidget(), "Deep work");
    EXPECT_EQ(names(), (QStringList{"Web", "Deep work"}));
}

TEST_F(ProfilesViewTest, AnotherProfileGetsAFreshEditor)
{
    auto v = view({profile("A"), profile("B")});
    ProfileEditor *first = v->editor();
    // Puts a rejected text and its error into the first editor, so that anything carried over to
    // the next one would show.
    first->domainField()->setPlainText("not a site");
    first->addDomain();
    EXPECT_TRUE(first->domainError());
    QTest::mouseClick(v->chips()[1], Qt::LeftButton);
    ASSERT_NE(v->editor(), first);
    EXPECT_FALSE(v->editor()->domainError());
    EXPECT_EQ(v->editor()->domainField()->text(), "");
    // Going back to the first profile doesn't bring its unfinished entry back either: text and
    // error belong to an editor, not to a profile.
    QTest::mouseClick(v->chips()[0], Qt::LeftButton);
    EXPECT_FALSE(v->editor()->domainError());
    EXPECT_EQ(v->editor()->newDomain(), "");
}

TEST_F(ProfilesViewTest, AppRowsRemoveEveryEntryOfTheirIdentifier)
{
    // Identifiers are compared with case: "gimp" occurs twice, while "Gimp" is another app.
    auto v = view({profile("Apps", {{"gimp", "GIMP"}, {"Gimp", "Other"}, {"gimp", "GIMP again"}, {"zim", "Zim"}})});
    ProfileEditor *e = v->editor();
    ASSERT_EQ(e->appRows().size(), 4);
    EXPECT_FALSE(e->noAppsLabel()->isVisible());
    EXPECT_EQ(e->appRows()[1]->removeButton()->accessibleName(), "Remove Other");
    // The click on the third row removes the first row as well, because both hold "gimp"; "Gimp"
    // and "zim" stay in their order.
    QTest::mouseClick(e->appRows()[2]->removeButton(), Qt::LeftButton);
    EXPECT_EQ(data->profiles()[0].allowedApps, (QList<AllowedApp>{{"Gimp", "Other"}, {"zim", "Zim"}}));
    QApplication::processEvents();
    ASSERT_EQ(e->appRows().size(), 2);
    EXPECT_EQ(e->appRows()[0]->text(), "Other");

    // A row whose entry has gone removes nothing but still writes the profile.
    e->removeApp("gimp");
    EXPECT_EQ(data->profiles()[0].allowedApps.size(), 2);
    e->removeApp("Gimp");
    e->removeApp("zim");
    EXPECT_TRUE(e->noAppsLabel()->isVisible());
    EXPECT_TRUE(data->profiles()[0].allowedApps.isEmpty());
}

TEST_F(ProfilesViewTest, WarningsNameTheAppInTheCurrentLanguage)
{
    // Each warning starts with an invisible direction mark, left-to-right for English and German
    // and right-to-left for Persian, so the line keeps its language's direction even when it
    // begins with a foreign name.
    const QString lrm = QString(QChar(0x200E));
    const QString rlm = QString(QChar(0x200F));
    // The app name sits between the Unicode marks for first strong isolate and pop directional
    // isolate. It keeps its own direction that way and doesn't reorder the sentence around it.
    const QString isolated = QString(QChar(0x2068)) + "%1" + QChar(0x2069);
    auto v = view({profile("Risky", {{"org.gnome.Epiphany", "Web"},
                                     {"org.gnome.TextEditor", "Text Editor"},
                                     {"org.gnome.Terminal", "Terminal"},
                                     {"com.google.Chrome", "Google Chrome"},
                                     {"chromium", "Chromium"}})});
    ProfileEditor *e = v->editor();
    const AppStrings &en = AppStrings::english();
    // Five apps give three warnings, in the order of the apps: Text Editor and Chromium get none.
    // The identifier "com.google.Chrome" counts as an unsupported browser, unlike "google-chrome"
    // in the permission tests.
    const QStringList english{
        lrm + en.unsupportedBrowserWarning(isolated.arg("Web")),
        lrm + en.escapeHatchWarning(isolated.arg("Terminal")),
        lrm + en.unsupportedBrowserWarning(isolated.arg("Google Chrome")),
    };
    EXPECT_EQ(e->appWarnings(), english);
    ASSERT_EQ(e->warningLines().size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(e->warningLines()[i]->text(), english[i]);
    EXPECT_TRUE(e->permissionCard()->isVisible());

    screenshots::applyLook(AppLanguage::persian, ColorTheme::dusk);
    // The sentence is translated and its mark changes, but the app keeps its stored name
    // "Terminal".
    EXPECT_EQ(e->warningLines()[1]->text(), rlm + AppStrings::persian().escapeHatchWarning(isolated.arg("Terminal")));
    screenshots::applyLook(AppLanguage::german, ColorTheme::dusk);
    EXPECT_EQ(e->warningLines()[0]->text(), lrm + AppStrings::german().unsupportedBrowserWarning(isolated.arg("Web")));
}

// Permission answers that arrive when the test says so.
struct PendingChecks {
    struct Check {
        BrowserKind kind;
        // A QPointer turns null when its object is destroyed, which is how answer() can tell that
        // nobody is left to receive the result.
        QPointer<QObject> context;
        std::function<void(const BrowserResult &)> done;
    };
    // In the order of the requests, so an index stands for one press; answered checks stay in the
    // list and never shift the later ones.
    QList<Check> checks;
    ProfileEditor::PermissionRequest request()
    {
        // The returned function holds a pointer to this object, so the object has to exist for as
        // long as a check can be started.
        return [this](BrowserKind kind, QObject *context, std::function<void(const BrowserResult &)> done) {
            checks.append({kind, context, std::move(done)});
        };
    }
    // Answers like the browser monitor: not at all once the context has gone.
    void answer(int i, const BrowserResult &result)
    {
        if (checks[i].context)
            checks[i].done(result);
    }
};

TEST_F(ProfilesViewTest, PermissionChecksShowTheirOwnBrowsersLatestAnswer)
{
    PendingChecks pending;
    auto v = view({profile("Web", {{"firefox-esr", "Firefox ESR"}, {"google-chrome", "Chrome"}}), profile("Other")});
    v->setPermissionRequest(pending.request());
    ProfileEditor *e = v->editor();
    // Firefox comes first among the apps, yet Chrome comes first here, so this list doesn't follow
    // the order of the profile's apps.
    EXPECT_EQ(e->allowedBrowsers(), (QList<BrowserKind>{BrowserKind::chrome, BrowserKind::firefoxEsr}));
    EXPECT_EQ(e->checkButton(BrowserKind::chrome)->label(), "Check Chrome permission");
    EXPECT_FALSE(e->permissionMessageLabel(BrowserKind::chrome)->isVisible());

    const AppStrings &en = AppStrings::english();
    QTest::mouseClick(e->checkButton(BrowserKind::firefoxEsr), Qt::LeftButton);
    e->check(BrowserKind::chrome);
    // A second check while one is running is sent as well, not dropped. The indexes are now 0 for
    // Firefox and 1 and 2 for Chrome.
    e->check(BrowserKind::chrome);
    ASSERT_EQ(pending.checks.size(), 3);
    EXPECT_EQ(e->permissionMessageLabel(BrowserKind::firefoxEsr)->text(), en.permissionChecking);
    EXPECT_TRUE(e->permissionMessageLabel(BrowserKind::chrome)->isVisible());

    // Every message follows the language, also one shown before the change.
    screenshots::applyLook(AppLanguage::german, ColorTheme::dusk);
    EXPECT_EQ(e->permissionMessages().value(BrowserKind::chrome), AppStrings::german().permissionChecking);
    EXPECT_EQ(e->permissionMessageLabel(BrowserKind::firefoxEsr)->text(), AppStrings::german().permissionChecking);
    // An empty list of tabs is still an answer, so it counts as permission granted. Only Chrome's
    // message may change; Firefox keeps waiting for index 0.
    pending.answer(2, BrowserResult::withTabs({}));
    EXPECT_EQ(e->permissionMessages().value(BrowserKind::chrome), AppStrings::german().permissionGranted);
    EXPECT_EQ(e->permissionMessages().value(BrowserKind::firefoxEsr), AppStrings::german().permissionChecking);
    // The check that ends last decides.
    pending.answer(1, BrowserResult::noAnswer());
    EXPECT_EQ(e->permissionMessages().value(BrowserKind::chrome), AppStrings::german().permissionNoAnswer);
    pending.answer(0, BrowserResult::denied());
    EXPECT_EQ(e->permissionMessageLabel(BrowserKind::firefoxEsr)->text(), AppStrings::german().permissionDenied);
    screenshots::applyLook(AppLanguage::english, ColorTheme::dusk);

    // A browser that leaves and comes back keeps its message in the same editor.
    e->removeApp("google-chrome");
    // The button is hidden and not removed, so checkButton() can still be asked about a browser
    // that is no longer allowed.
    EXPECT_FALSE(e->checkButton(BrowserKind::chrome)->isVisible());
    Profile p = data->profiles()[0];
    p.allowedApps.append(AllowedApp{"google-chrome", "Chrome"});
    QList<Profile> list = data->profiles();
    list[0] = p;
    // The profile returns under the same id, so the editor isn't replaced and still knows Chrome's
    // last message.
    data->setProfiles(list);
    EXPECT_TRUE(e->permissionMessageLabel(BrowserKind::chrome)->isVisible());

    // A check still running when its editor goes writes into nothing.
    e->check(BrowserKind::firefoxEsr);
    QTest::mouseClick(v->chips()[1], Qt::LeftButton);
    QApplication::processEvents(); // the old editor is deleted later
    QTest::mouseClick(v->chips()[0], Qt::LeftButton);
    EXPECT_TRUE(v->editor()->permissionMessages().isEmpty());
    // This is index 3, the Firefox check begun just before the switch. It belongs to the earlier
    // editor, so its answer must not appear in the new one, although both show the same profile.
    pending.answer(int(pending.checks.size()) - 1, BrowserResult::withTabs({}));
    EXPECT_TRUE(v->editor()->permissionMessages().isEmpty());
}

TEST_F(ProfilesViewTest, ACheckSetsTheExtensionUpAtThePressAndNamesTheStepLeft)
{
    PendingChecks pending;
    // Records the calls in order, which shows when the setup runs and for which browser.
    QList<BrowserKind> setUp;
    // One browser for each outcome under test, so that each leads to a different next step in its
    // message.
    const QMap<BrowserKind, BrowserExtensionSetup::Result> results{
        {BrowserKind::chromium, BrowserExtensionSetup::Result::installed},
        {BrowserKind::firefoxEsr, BrowserExtensionSetup::Result::addByHand},
        {BrowserKind::vivaldi, BrowserExtensionSetup::Result::unavailable},
    };
    auto v = view(
        {profile("Web", {{"chromium", "Chromium"}, {"firefox-esr", "Firefox ESR"}, {"vivaldi-stable", "Vivaldi"}})});
    // The second function sets the extension up. It runs when a check is started and returns its
    // result at once, while the permission answer comes later through the first function.
    v->setPermissionRequest(pending.request(), [&](BrowserKind kind) {
        setUp.append(kind);
        return results.value(kind);
    });
    ProfileEditor *e = v->editor();
    EXPECT_TRUE(setUp.isEmpty()); // nothing is written before a press

    QTest::mouseClick(e->checkButton(BrowserKind::chromium), Qt::LeftButton);
    e->check(BrowserKind::firefoxEsr);
    e->check(BrowserKind::vivaldi);
    EXPECT_EQ(setUp, (QList<BrowserKind>{BrowserKind::chromium, BrowserKind::firefoxEsr, BrowserKind::vivaldi}));
    for (int i = 0; i < 3; ++i)
        pending.answer(i, BrowserResult::noAnswer());

    const QString isolated = QString(QChar(0x2068)) + "%1" + QChar(0x2069);
    // The answers came before these changes of language, so the messages must be put together anew
    // from what is known, not kept as finished text.
    for (AppLanguage language : {AppLanguage::english, AppLanguage::persian, AppLanguage::german}) {
        screenshots::applyLook(language, ColorTheme::dusk);
        const AppStrings &s = AppStrings::current();
        EXPECT_EQ(e->permissionMessages().value(BrowserKind::chromium),
                  s.permissionNoAnswer + " " + s.extensionRestartStep(isolated.arg("Chromium")));
        EXPECT_TRUE(e->permissionMessages().value(BrowserKind::firefoxEsr).startsWith(s.permissionNoAnswer + " "));
        // In this case the user has to add the extension by hand, so the message must name the
        // file in every language.
        EXPECT_TRUE(e->permissionMessages().value(BrowserKind::firefoxEsr).contains("quenlow.xpi"));
        EXPECT_EQ(e->permissionMessages().value(BrowserKind::vivaldi),
                  s.permissionNoAnswer + " " + s.extensionUnavailable);
    }
    screenshots::saveAllLooks(v.get(), "profiles-browser-steps");
    // The loop above ended in German, and the last check compares with the English text.
    screenshots::applyLook(AppLanguage::english, ColorTheme::dusk);

    // Once the extension answers, the step is gone.
    e->check(BrowserKind::chromium);
    // The fourth check has index 3, since the three earlier ones are still in the list.
    pending.answer(3, BrowserResult::withTabs({}));
    EXPECT_EQ(e->permissionMessages().value(BrowserKind::chromium), AppStrings::english().permissionGranted);
}

TEST_F(ProfilesViewTest, OnThisDesktopTheCheckEndsWithoutAnAnswer)
{
    // No permission request is set here, so the editor's own way of checking runs.
    auto v = view({profile("Web", {{"google-chrome", "Chrome"}})});
    ProfileEditor *e = v->editor();
    // No browser can be checked here, so the card offers no check; it still says why.
    ASSERT_FALSE(e->canCheckBrowsers());
    EXPECT_TRUE(e->permissionCard()->isVisible());
    EXPECT_TRUE(e->permissionNoteLabel()->isVisible());
    EXPECT_FALSE(e->checkButton(BrowserKind::chrome)->isVisible());
    // The button is hidden, so the check is started directly. It must show that it is checking
    // first and may end only after this call has returned.
    e->check(BrowserKind::chrome);
    EXPECT_EQ(e->permissionMessages().value(BrowserKind::chrome), AppStrings::english().permissionChecking);
    // The script tool does not exist here; its failure arrives from the event loop.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return e->permissionMessages().value(BrowserKind::chrome) != AppStrings::english().permissionChecking; },
        10000));
    EXPECT_EQ(e->permissionMessages().value(BrowserKind::chrome), AppStrings::english().permissionNoAnswer);
}

TEST_F(ProfilesViewTest, ThePickerEditsTheShownProfileWhileItIsOpen)
{
    auto v = view({profile("Web")});
    // Fixed entries replace the apps installed on the machine. An InstalledApp starts with its
    // name and then its identifier, while an AllowedApp in these tests starts with the identifier.
    v->setCatalog([] {
        return QList<InstalledApp>{{"Google Chrome", "google-chrome", "/x/google-chrome.desktop", {}},
                                   {"Text Editor", "org.gnome.TextEditor", "/x/org.gnome.TextEditor.desktop", {}}};
    });
    ProfileEditor *e = v->editor();
    QTest::mouseClick(e->chooseAppsButton(), Qt::LeftButton);
    ASSERT_TRUE(e->showingPicker());
    AppPickerSheet *sheet = e->picker();
    EXPECT_TRUE(sheet->isVisible());
    QSignalSpy changed(data.get(), &AppData::profilesChanged);
    // The switch writes to the profile at once, with a single change signal, and the editor behind
    // the sheet already shows the new row. Nothing waits for the done button.
    sheet->setAllowed(sheet->apps()[0], true);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(e->appRows().size(), 1);
    EXPECT_TRUE(e->permissionCard()->isVisible());
    EXPECT_TRUE(e->browserWithoutSitesLine()->isVisible());

    // Only one sheet at a time.
    e->openPicker();
    EXPECT_EQ(e->picker(), sheet);

    // This only closes the sheet; the choice was stored when the app was switched on.
    QTest::mouseClick(sheet->doneButton(), Qt::LeftButton);
    EXPECT_FALSE(e->showingPicker());
    EXPECT_EQ(data->profiles()[0].allowedApps, (QList<AllowedApp>{{"google-chrome", "Google Chrome"}}));
    e->openPicker();
    EXPECT_NE(e->picker(), nullptr);
    // A sheet opened again starts with an empty search.
    EXPECT_EQ(e->picker()->query(), "");
}

TEST_F(ProfilesViewTest, ThePageGrowsWithItsRows)
{
    auto v = view({profile("Few")});
    // The fifteen apps arrive through AppData while the page is open, so the existing editor has
    // to add the rows and make room for them.
    QList<AllowedApp> apps;
    for (int i = 0; i < 15; ++i)
        apps.append({QStringLiteral("app%1").arg(i), QStringLiteral("App %1").arg(i)});
    QList<Profile> list = data->profiles();
    list[0].allowedApps = apps;
    data->setProfiles(list);
    screenshots::applyLook(AppLanguage::german, ColorTheme::dusk);
    // The layouts settle over several turns of the event loop, so a single pass could still
    // measure old heights.
    for (int round = 0; round < 20; ++round)
        QApplication::processEvents();
    ASSERT_EQ(v->editor()->appRows().size(), 15);
    for (EditorListRow *row : v->editor()->appRows())
        EXPECT_GE(row->height(), row->removeButton()->height());
}

// Checks no values and only saves pictures: a crowded profile first, then an empty one.
TEST_F(ProfilesViewTest, Looks)
{
    auto v = view({profile("Writing",
                           {{"org.gnome.TextEditor", "Text Editor"},
                            {"firefox-esr", "Firefox ESR"},
                            {"org.gnome.Terminal", "Terminal"},
                            {"google-chrome", "Google Chrome"},
                            {"org.gnome.Epiphany", "Web"}},
                           {"wikipedia.org", "scholar.google.com"}),
                   profile("Study"), profile("Reading & Notes"), profile("Deep work")});
    PendingChecks pending;
    v->setPermissionRequest(pending.request());
    v->resize(820, 1500);
    ProfileEditor *e = v->editor();
    // The request is never answered, so the picture shows the message of a check that is still
    // running.
    e->check(BrowserKind::chrome);
    e->domainField()->setPlainText("not a site");
    // The text is refused, which brings the message about a bad site into the picture as well.
    e->addDomain();
    screenshots::saveAllLooks(v.get(), "profiles-page");

    // "Study" has neither apps nor sites, so a lower window is used for it.
    QTest::mouseClick(v->chips()[1], Qt::LeftButton);
    v->resize(820, 900);
    screenshots::saveAllLooks(v.get(), "profiles-page-new");
}

} // namespace
