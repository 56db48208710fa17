// Three journeys through the real program: leaving a session by the emergency exit, parking
// a thought with Ctrl+Alt+T, and shaping profiles. Each asserts on what the user sees and on
// the files, and saves a screenshot of every screen it passes.
#include "app/ui/app_strings.h"
#include "app/ui/plain_text.h"
#include "core/active_session.h"
#include "core/allowed_app.h"
#include "core/app_settings.h"
#include "core/data_files.h"
#include "core/json_store.h"
#include "core/profile.h"
#include "core/segment.h"
#include "core/session_record.h"
#include "core/system_clock.h"
#include "core/thought.h"
#include "tests/e2e/e2e_support.h"
#include "tests/e2e/program_fixture.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <csignal>
#include <gtest/gtest.h>

namespace {

using namespace e2e;

// Drives the launched program with simulated keys and clicks, finds its widgets through Match
// queries, and compares what they show with the JSON files in dataDir. Each test first calls
// useAppearance(), which saves the settings and picks the strings and screenshot suffix that the
// later lookups and shots depend on, and only then launch(). Files that the program must find at
// its start, such as a saved session or a desktop entry, are written before launch() too. The
// program works on its own time, so most steps poll with waitFor() or eventually() before the next
// key or click is sent.
class ThingsJourney : public ProgramFixture {
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        // The tests save files here before the program has run, so the directory must exist by
        // then.
        QDir().mkpath(dataDir);
    }

    // The screenshots' names carry the language and theme they show.
    void useAppearance(AppLanguage language, ColorTheme theme)
    {
        AppSettings settings;
        settings.language = language;
        settings.colorTheme = theme;
        ASSERT_TRUE(JSONStore(dataDir).save(settings, dataFile::settings()));
        suffix_ =
            QStringLiteral("-") + appLanguage::rawValue(language) + QStringLiteral("-") + colorTheme::rawValue(theme);
        // Held as a pointer so that it can be switched to another language; s() hands it out as a
        // reference.
        s_ = &AppStrings::forLanguage(language);
    }
    const AppStrings &s() const { return *s_; }
    void shot(const QString &journeyAndStep) const { screenshot(journeyAndStep + suffix_); }

    template <class T>
    std::optional<T> load(const QString &file) const
    {
        // A new store is made for each call, so a polling lambda that calls this asks for the file
        // again on each round.
        return JSONStore(dataDir).load<T>(file);
    }
    QList<Profile> profilesOnDisk() const
    {
        // No value from load() and an empty list both come back as an empty list, so a caller can
        // poll the size before the file exists.
        return load<QList<Profile>>(dataFile::profiles()).value_or(QList<Profile>());
    }

    // Replaces whatever the focused field holds.
    void retype(const QString &text) const
    {
        // The keys go to whatever has the focus, so the caller must click the field first. Select
        // all and BackSpace empty it; with an empty text the field is simply left cleared.
        key(QStringLiteral("ctrl+a"));
        key(QStringLiteral("BackSpace"));
        if (!text.isEmpty())
            type(text);
    }

    // Types into the focused field until it holds the text: xdotool now and then drops a
    // character that needs a keyboard mapping of its own (Persian letters).
    bool typeChecked(const Match &field, const QString &text) const
    {
        // Each attempt starts again from an emptied field, so a half-typed text is never added to.
        // With three attempts of 3000 ms each, a field that never matches costs about 9 s of
        // waiting plus the typing.
        for (int attempt = 0; attempt < 3; ++attempt) {
            retype(text);
            // The parameter named text hides the matcher function of that name, hence the e2e::
            // qualifier.
            if (waitFor(both(field, e2e::text(text)), 3000))
                return true;
        }
        return false;
    }

    // A button's text as the probe reports it: an ampersand shows doubled.
    static Match buttonText(const QString &label) { return text(plainText::forButton(label)); }

    static Match rail(const QString &tab) { return both(ofClass(QStringLiteral("RailButton")), buttonText(tab)); }
    Match inMainWindow(const Match &m) const { return both(inWindow(QStringLiteral("QMainWindow")), m); }
    Match onShield(const Match &m) const { return both(inWindow(QStringLiteral("ShieldWindow")), m); }

    void openStatusMenuItem(const QString &item)
    {
        // ASSERT_TRUE returns only from this helper, not from the test that called it; after a
        // failure here the test body goes on to its next step.
        ASSERT_TRUE(click(named(QStringLiteral("statusStrip")))) << context();
        ASSERT_TRUE(click(both(ofClass(QStringLiteral("QAction")), text(item)))) << context();
    }

private:
    QString suffix_;
    // Gives s() something to refer to before useAppearance() has run.
    const AppStrings *s_ = &AppStrings::persian();
};

// --- 3. Emergency exit ----------------------------------------------------------------

TEST_F(ThingsJourney, EmergencyExitWantsAReasonAndTheWaitThenRecordsTheReason)
{
    useAppearance(AppLanguage::persian, ColorTheme::dusk);
    launch();

    // A session started from the start page with a goal.
    ASSERT_TRUE(waitFor(named(QStringLiteral("mainWindow")), 10000)) << context();
    // The Pomodoro profile of the two given ones: its exit wait is the short one.
    const QString pomodoroProfile = QStringLiteral("کار");
    ASSERT_TRUE(click(inMainWindow(both(ofClass(QStringLiteral("ChipButton")), buttonText(pomodoroProfile)))))
        << context();
    const QString goal = QStringLiteral("نوشتن فصل دوم");
    // Typing goes to the focused field, so this click must come before typeChecked().
    ASSERT_TRUE(click(accessible(s().goalHeading))) << context();
    ASSERT_TRUE(typeChecked(accessible(s().goalHeading), goal)) << "the goal did not type as written\n" << context();
    shot(QStringLiteral("exit-1-start"));
    ASSERT_TRUE(click(inMainWindow(buttonText(s().startSession)))) << context();
    ASSERT_TRUE(eventually([&] { return load<ActiveSession>(dataFile::activeSession()).has_value(); }, 8000))
        << context();
    // Kept as a copy because the file is gone once the session ends. Its id is later matched
    // against the history, and its exit wait sets a timeout below.
    const ActiveSession session = *load<ActiveSession>(dataFile::activeSession());
    EXPECT_EQ(session.intent, goal);
    EXPECT_EQ(session.mode, SessionMode::pomodoro);
    EXPECT_EQ(session.profileName, pomodoroProfile);
    EXPECT_TRUE(waitGone(named(QStringLiteral("mainWindow")))) << context();

    // The exit is offered in the status menu; it covers every screen.
    ASSERT_TRUE(click(named(QStringLiteral("statusStrip")))) << context();
    // Waits for the item itself so that the screenshot shows the menu open.
    ASSERT_TRUE(waitFor(both(ofClass(QStringLiteral("QAction")), text(s().menuEndSession)))) << context();
    shot(QStringLiteral("exit-2-status-menu"));
    ASSERT_TRUE(click(both(ofClass(QStringLiteral("QAction")), text(s().menuEndSession)))) << context();
    // A Match is a query and not a found widget: each find() or waitFor() with it looks at the
    // program afresh.
    const Match field = onShield(accessible(s().reasonPlaceholder));
    ASSERT_TRUE(waitFor(field)) << context();
    // One shield is expected for each screen, so two screens must give two shields.
    EXPECT_EQ(findAll(named(QStringLiteral("shield"))).size(), QGuiApplication::screens().size()) << context();
    // An empty UiNode stands in while the field is not found, so the poll goes on instead of
    // dereferencing an empty optional.
    EXPECT_TRUE(eventually([&] { return find(field).value_or(UiNode()).focus; }, 4000)) << context();
    EXPECT_TRUE(find(onShield(buttonText(s().stayAndContinue)))) << context();
    // Matched by class because the button's text changes on the way: one text during the wait,
    // another for a short reason, a third when the session can be ended.
    const Match end = onShield(ofClass(QStringLiteral("ClearTextButtonStyle")));

    // A reason long enough does not open the way before the wait is over.
    const QString reason = QStringLiteral("باید فوری به خانه بروم");
    ASSERT_TRUE(typeChecked(field, reason)) << context();
    // A snapshot of the button while the wait still runs. It must be disabled and show neither of
    // the two texts that belong to the time after the wait.
    std::optional<UiNode> button = find(end);
    ASSERT_TRUE(button) << context();
    EXPECT_FALSE(button->enabled);
    EXPECT_NE(button->text, plainText::forButton(s().endSession));
    EXPECT_NE(button->text, plainText::forButton(s().reasonTooShort));
    shot(QStringLiteral("exit-3-waiting"));

    // Once the wait is over, a reason too short still keeps it shut.
    const QString shortReason = QStringLiteral("کار دارم");
    ASSERT_TRUE(typeChecked(field, shortReason)) << context();
    // The wait in seconds becomes milliseconds, with 10 s to spare: a wait of 20 s would give
    // 30000 ms. Part of it has already passed while the first reason was typed.
    ASSERT_TRUE(waitFor(both(end, buttonText(s().reasonTooShort)), int(session.exitWaitSeconds() * 1000) + 10000))
        << context();
    EXPECT_FALSE(find(end)->enabled);
    shot(QStringLiteral("exit-4-reason-too-short"));

    // The long reason ends the session.
    ASSERT_TRUE(typeChecked(field, reason)) << context();
    // Looks the button up again, since the earlier snapshot still holds the old text and state.
    button = waitFor(both(end, buttonText(s().endSession)), 4000);
    ASSERT_TRUE(button) << context();
    EXPECT_TRUE(button->enabled);
    shot(QStringLiteral("exit-5-ready"));
    // Clicks the centre of the very node whose text and state were just checked.
    clickAt(button->center());

    ASSERT_TRUE(waitGone(named(QStringLiteral("shield")))) << context();
    ASSERT_TRUE(
        eventually([&] { return !QFile::exists(dataDir + QLatin1Char('/') + dataFile::activeSession()); }, 5000));
    const auto history = load<QList<SessionRecord>>(dataFile::history());
    ASSERT_TRUE(history) << context();
    // Exactly one record: the history starts without any, and ending the session must not write
    // two.
    ASSERT_EQ(history->size(), 1);
    EXPECT_EQ(history->first().id, session.id);
    EXPECT_EQ(history->first().outcome, SessionOutcome::aborted);
    // The field is optional, so the expected text is wrapped to compare like with like. It must be
    // the long reason, not the short one typed in between.
    EXPECT_EQ(history->first().exitReason, std::optional<QString>(reason));
    EXPECT_EQ(history->first().intent, goal);
    EXPECT_FALSE(QFile::exists(agentPath));
    shot(QStringLiteral("exit-6-ended"));
}

// --- 4. A thought with Ctrl+Alt+T ------------------------------------------------------

TEST_F(ThingsJourney, ThoughtFromTheHotKeyShowsOnTheThoughtsPageAndTheLockedBreak)
{
    useAppearance(AppLanguage::english, ColorTheme::dawn);
    // A session saved a moment ago whose locked break comes within seconds.
    const Instant now = SystemClock::instance().now();
    // Counted from now, the work lasts 35 s and the locked break runs from second 35 to second 95.
    // The 600 s of work after it keep the session from ending during the test.
    const ActiveSession session(
        QStringLiteral("Writing"), SessionMode::pomodoro, QStringLiteral("Draft the report"), now,
        {Segment{SegmentKind::work, 35}, Segment{SegmentKind::lockedBreak, 60}, Segment{SegmentKind::work, 600}}, {},
        {});
    ASSERT_TRUE(JSONStore(dataDir).save(session, dataFile::activeSession()));
    launch();
    ASSERT_TRUE(waitFor(named(QStringLiteral("statusStrip")), 10000)) << context();
    ASSERT_TRUE(eventually([&] { return lockIsHeld(lockPath); }, 5000));

    // Ctrl+Alt+T opens the panel with the keyboard in its field; Return parks the thought.
    const Match panel = named(QStringLiteral("quickThoughtView"));
    const Match panelField = both(inWindow(QStringLiteral("MovablePanel")), accessible(s().quickThoughtPlaceholder));
    ASSERT_TRUE(eventually(
        [&] {
            // The press is repeated on each round: if the panel does not show within 1.5 s, the
            // keys are sent again, until the 8 s are used up.
            key(QStringLiteral("ctrl+alt+t"));
            return waitFor(panel, 1500).has_value();
        },
        8000))
        << context();
    // Without the focus in the panel's field the typed keys would land elsewhere.
    ASSERT_TRUE(eventually([&] { return find(panelField).value_or(UiNode()).focus; }, 4000)) << context();
    const QString thought = QStringLiteral("Call the dentist about Tuesday");
    type(thought);
    // The whole text must have arrived before Return is pressed, because Return parks whatever the
    // field holds.
    ASSERT_TRUE(waitFor(both(panelField, text(thought)), 4000)) << context();
    shot(QStringLiteral("thought-1-panel"));
    key(QStringLiteral("Return"));
    EXPECT_TRUE(waitGone(panel)) << context();

    ASSERT_TRUE(eventually(
        [&] {
            // While the file gives no value the first condition is false, so the list is not
            // touched and the poll goes on.
            const auto thoughts = load<QList<Thought>>(dataFile::thoughts());
            return thoughts && thoughts->size() == 1 && thoughts->first().text == thought && !thoughts->first().done;
        },
        4000))
        << context();

    // The thoughts page lists it.
    if (!find(named(QStringLiteral("mainWindow"))))
        openStatusMenuItem(s().menuOpen);
    ASSERT_TRUE(click(rail(s().tabThoughts))) << context();
    ASSERT_TRUE(waitFor(inMainWindow(labelled(thought)))) << context();
    shot(QStringLiteral("thought-2-thoughts-page"));

    // The locked break shows it among the kept thoughts.
    ASSERT_TRUE(waitFor(onShield(text(s().breakTime)), 45000)) << context();
    ASSERT_TRUE(waitFor(onShield(text(s().keptThoughts)), 3000)) << context();
    EXPECT_TRUE(find(onShield(text(thought)))) << context();
    shot(QStringLiteral("thought-3-locked-break"));
}

// --- 5. Profiles ------------------------------------------------------------------------

TEST_F(ThingsJourney, ProfileChangesAreOnDiskAtEachStepAndSurviveARestart)
{
    useAppearance(AppLanguage::german, ColorTheme::aurora);
    // An application for the picker to find, with a German name.
    const QString applications = home.path() + QStringLiteral("/data/applications");
    QDir().mkpath(applications);
    QFile entry(applications + QStringLiteral("/org.example.NotesPad.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    // The two names differ so that the search can tell them apart: "notiz" occurs in Notizblock
    // but not in Notes Pad, so a hit shows that the German name is used.
    entry.write("[Desktop Entry]\nType=Application\nName=Notes Pad\nName[de]=Notizblock\n"
                "Exec=/bin/true\nIcon=accessories-text-editor\n");
    // Closing flushes the buffered text to disk, which must happen before the program starts.
    entry.close();

    launch();
    ASSERT_TRUE(click(rail(s().tabProfiles), 10000)) << context();
    ASSERT_TRUE(waitFor(inMainWindow(buttonText(s().newProfile)))) << context();
    shot(QStringLiteral("profiles-1-page"));

    // A new profile.
    ASSERT_TRUE(click(inMainWindow(buttonText(s().newProfile)))) << context();
    // Two given profiles and the new one make three.
    ASSERT_TRUE(eventually([&] { return profilesOnDisk().size() == 3; }, 4000)) << context();
    // Relies on the new profile being added at the end: the first two are the given ones, the last
    // is the new one.
    const QList<Profile> defaults = profilesOnDisk().mid(0, 2);
    // The id identifies the profile from here on, as its name is about to change.
    const QUuid created = profilesOnDisk().last().id;
    EXPECT_EQ(profilesOnDisk().last().name, s().newProfile);

    // Reads the list again on each call. If the id is not there, a default Profile comes back, so
    // a poll compares its fields and tries again.
    auto createdOnDisk = [&]() -> Profile {
        for (const Profile &p : profilesOnDisk())
            if (p.id == created)
                return p;
        return {};
    };

    // Renamed; the ampersand stays a character.
    const QString name = QStringLiteral("Lesen & Schreiben");
    ASSERT_TRUE(click(inMainWindow(accessible(s().profileNamePlaceholder)))) << context();
    // The field already holds the name given at creation, so it is emptied first. No save button
    // is pressed; the new name has to reach the file by itself.
    retype(name);
    ASSERT_TRUE(eventually([&] { return createdOnDisk().name == name; }, 4000)) << context();
    EXPECT_TRUE(waitFor(inMainWindow(buttonText(name)), 3000)) << context();

    // An application allowed through the picker, found by searching.
    ASSERT_TRUE(click(inMainWindow(buttonText(s().chooseApps)))) << context();
    const Match pickerField = both(inWindow(QStringLiteral("AppPickerSheet")), accessible(s().searchApps));
    ASSERT_TRUE(eventually([&] { return find(pickerField).value_or(UiNode()).focus; }, 6000)) << context();
    type(QStringLiteral("notiz"));
    const Match row = both(ofClass(QStringLiteral("QModelIndex")), text(QStringLiteral("Notizblock")));
    ASSERT_TRUE(waitFor(row)) << context();
    // A single row means the search has filtered out all other applications.
    EXPECT_EQ(findAll(ofClass(QStringLiteral("QModelIndex"))).size(), 1) << context();
    ASSERT_TRUE(click(row)) << context();
    EXPECT_TRUE(waitFor(both(row, [](const UiNode &n) { return n.checked; }), 3000)) << context();
    // Checked while the picker is still open: the choice is saved on the click, not on Done.
    ASSERT_TRUE(eventually([&] { return createdOnDisk().allowedApps.size() == 1; }, 4000)) << context();
    // The id is the desktop file's name without its .desktop ending, and the stored name is the
    // German one.
    EXPECT_EQ(createdOnDisk().allowedApps.first(),
              (AllowedApp{QStringLiteral("org.example.NotesPad"), QStringLiteral("Notizblock")}));
    shot(QStringLiteral("profiles-2-picker"));
    ASSERT_TRUE(click(both(inWindow(QStringLiteral("AppPickerSheet")), buttonText(s().done)))) << context();
    EXPECT_TRUE(waitGone(inWindow(QStringLiteral("AppPickerSheet")))) << context();
    EXPECT_TRUE(waitFor(inMainWindow(text(QStringLiteral("Notizblock"))), 3000)) << context();

    // A site.
    const QString site = QStringLiteral("lernen.example.org");
    ASSERT_TRUE(click(inMainWindow(accessible(AppStrings::exampleDomain())))) << context();
    type(site);
    ASSERT_TRUE(click(inMainWindow(buttonText(s().add)))) << context();
    // Compares the whole list, so the site must be there once, exactly as typed, and alone.
    ASSERT_TRUE(eventually([&] { return createdOnDisk().allowedDomains == QStringList{site}; }, 4000)) << context();
    EXPECT_TRUE(waitFor(inMainWindow(text(site)), 3000)) << context();
    shot(QStringLiteral("profiles-3-edited"));

    // The second of the given profiles deleted.
    ASSERT_TRUE(click(inMainWindow(buttonText(defaults[1].name)))) << context();
    // The created profile was open until now. The name field must show the other one's name before
    // the delete button is clicked, or the wrong profile could go.
    ASSERT_TRUE(waitFor(both(inMainWindow(accessible(s().profileNamePlaceholder)), text(defaults[1].name)), 3000))
        << context();
    ASSERT_TRUE(click(inMainWindow(buttonText(s().deleteProfile)))) << context();
    ASSERT_TRUE(eventually([&] { return profilesOnDisk().size() == 2; }, 4000)) << context();
    EXPECT_EQ(profilesOnDisk()[0].id, defaults[0].id);
    // The created profile moves up from index 2 to index 1; the order is otherwise kept.
    EXPECT_EQ(profilesOnDisk()[1].id, created);
    EXPECT_TRUE(waitGone(inMainWindow(buttonText(defaults[1].name)), 3000)) << context();
    shot(QStringLiteral("profiles-4-deleted"));

    // After a restart the page shows the same.
    const QList<Profile> saved = profilesOnDisk();
    const qint64 pid = programPid();
    // kill() with pid 0 would signal the whole process group of the caller, the test itself
    // included.
    ASSERT_NE(pid, 0);
    ::kill(pid_t(pid), SIGTERM);
    // Both must hold before the next launch(): the old process has ended and the lock is free.
    ASSERT_TRUE(eventually([&] { return !processAlive(pid) && !lockIsHeld(lockPath); }, 5000)) << context();
    // Shutting down must leave the profiles as they were last saved.
    EXPECT_EQ(profilesOnDisk(), saved);
    launch();
    ASSERT_TRUE(click(rail(s().tabProfiles), 10000)) << context();
    EXPECT_TRUE(waitFor(inMainWindow(buttonText(defaults[0].name)))) << context();
    // This looks only once, so it has to follow the wait above, which shows that the page has been
    // filled.
    EXPECT_FALSE(find(inMainWindow(buttonText(defaults[1].name)))) << context();
    ASSERT_TRUE(click(inMainWindow(buttonText(name)))) << context();
    EXPECT_TRUE(waitFor(both(inMainWindow(accessible(s().profileNamePlaceholder)), text(name)), 3000)) << context();
    EXPECT_TRUE(waitFor(inMainWindow(text(QStringLiteral("Notizblock"))), 3000)) << context();
    EXPECT_TRUE(waitFor(inMainWindow(text(site)), 3000)) << context();
    shot(QStringLiteral("profiles-5-after-restart"));
    // Starting again and opening a profile must not change the file either.
    EXPECT_EQ(profilesOnDisk(), saved);
}

} // namespace
