// The tour: every screen of the program, in each language and each theme, shot from the real
// program so a person can page through the whole of it. One program start per look: a saved
// session with a plan of seconds comes first (its screens follow each other on their own),
// then the main window's pages once the session is over.
#include "app/ui/app_strings.h"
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
#include "tests/platform/x11_client.h"
#include "tests/platform/x11_probe.h"

#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

using namespace e2e;

struct Look {
    AppLanguage language;
    ColorTheme theme;
};

// Texts a user of each language would have written.
struct Sample {
    QString writing, reading, intent, typedThought;
    QStringList thoughts, intents;
};

Sample sampleFor(AppLanguage language)
{
    switch (language) {
    case AppLanguage::persian:
        return {QStringLiteral("نوشتن"),
                QStringLiteral("مطالعه"),
                QStringLiteral("فصل دوم کتاب"),
                QStringLiteral("خرید نان"),
                {QStringLiteral("به مریم زنگ بزنم"), QStringLiteral("قبض برق"),
                 QStringLiteral("ایده‌ای برای فصل سوم")},
                {QStringLiteral("فصل دوم کتاب"), QStringLiteral("بازخوانی یادداشت‌ها"),
                 QStringLiteral("مقاله")}};
    case AppLanguage::english:
        return {QStringLiteral("Writing"),
                QStringLiteral("Reading"),
                QStringLiteral("Chapter two"),
                QStringLiteral("Buy bread"),
                {QStringLiteral("Call Mary back"), QStringLiteral("Pay the power bill"),
                 QStringLiteral("An idea for chapter three")},
                {QStringLiteral("Chapter two"), QStringLiteral("Notes review"), QStringLiteral("Article draft")}};
    case AppLanguage::german:
        return {QStringLiteral("Schreiben"),
                QStringLiteral("Lesen"),
                QStringLiteral("Zweites Kapitel"),
                QStringLiteral("Brot kaufen"),
                {QStringLiteral("Maria zurückrufen"), QStringLiteral("Stromrechnung bezahlen"),
                 QStringLiteral("Eine Idee für das dritte Kapitel")},
                {QStringLiteral("Zweites Kapitel"), QStringLiteral("Notizen durchsehen"),
                 QStringLiteral("Artikelentwurf")}};
    }
    return {};
}

QString lookName(const Look &look)
{
    const QString language = look.language == AppLanguage::persian   ? QStringLiteral("fa")
                             : look.language == AppLanguage::english ? QStringLiteral("en")
                                                                     : QStringLiteral("de");
    return language + QLatin1Char('-') + colorTheme::rawValue(look.theme);
}

const QString kWriter = QStringLiteral("org.example.Writer");

class Tour : public ProgramFixture, public ::testing::WithParamInterface<Look> {
protected:
    Sample sample;
    QElapsedTimer clock;

    void SetUp() override
    {
        ProgramFixture::SetUp();
        // The pairing card asks a relay for nothing until a phone answers; keep it local all the same.
        qputenv("SORVANEL_RELAY_URL", "http://127.0.0.1:9");
        sample = sampleFor(GetParam().language);
        QDir().mkpath(dataDir);
        clock.start();
    }

    const AppStrings &strings() const { return AppStrings::forLanguage(GetParam().language); }

    void shoot(const QString &step) const
    {
        // The tour also runs on smaller screens: the screen's size names its pictures.
        const QSize screen = QGuiApplication::primaryScreen()->size();
        screenshot(QStringLiteral("tour-%1x%2-%3-%4")
                       .arg(screen.width())
                       .arg(screen.height())
                       .arg(step, lookName(GetParam())));
        std::printf("  %5.1f s  %s\n", clock.elapsed() / 1000.0, qPrintable(step));
        std::fflush(stdout);
    }

    // The data a person has after a few weeks of use.
    void writeData(Instant now, double firstWorkSeconds)
    {
        JSONStore store(dataDir);
        AppSettings settings;
        settings.language = GetParam().language;
        settings.colorTheme = GetParam().theme;
        ASSERT_TRUE(store.save(settings, dataFile::settings()));

        Profile writing(sample.writing, SessionMode::pomodoro);
        writing.allowedApps = {AllowedApp{kWriter, QStringLiteral("Writer")}};
        writing.allowedDomains = {QStringLiteral("dictionary.example.org"), QStringLiteral("wikipedia.org")};
        Profile reading(sample.reading, SessionMode::deep);
        ASSERT_TRUE(store.save(QList<Profile>{writing, reading}, dataFile::profiles()));

        QList<Thought> thoughts;
        for (int i = 0; i < sample.thoughts.size(); ++i)
            thoughts.append(Thought(sample.thoughts[i], now - 3600.0 * (i + 1)));
        thoughts.last().done = true;
        ASSERT_TRUE(store.save(thoughts, dataFile::thoughts()));

        // Three weeks, most days one or two sessions, one of them ended early.
        QList<SessionRecord> history;
        for (int day = 20; day >= 1; --day) {
            if (day % 6 == 0)
                continue;
            for (int k = 0; k < 1 + day % 2; ++k) {
                SessionRecord r;
                r.id = QUuid::createUuid();
                const bool deep = (day + k) % 3 == 0;
                r.profileName = deep ? sample.reading : sample.writing;
                r.mode = deep ? SessionMode::deep : SessionMode::pomodoro;
                r.intent = sample.intents[(day + k) % sample.intents.size()];
                r.startedAt = now - day * 86400.0 + k * 4 * 3600.0;
                r.focusedSeconds = deep ? 60 * (90 + 10 * (day % 4)) : 25 * 60 * (2 + day % 3);
                r.endedAt = r.startedAt + r.focusedSeconds + 15 * 60;
                if (!deep)
                    r.completedRounds = 2 + day % 3;
                r.attempts = day % 4;
                r.returns = day % 3;
                if (day == 9) {
                    r.outcome = SessionOutcome::aborted;
                    r.exitReason = sample.thoughts.first();
                }
                history.append(r);
            }
        }
        ASSERT_TRUE(store.save(history, dataFile::history()));

        // Work long enough to pass the session's own screens, then a locked break, a free
        // break whose end brings the back-to-work screen, and a short last round. The free
        // break outlasts a late tick or two (a tick that finds work straight after the locked
        // break brings no back-to-work screen), and the back-to-work screen stays long enough
        // to be found on a busy machine before the summary replaces it.
        const ActiveSession session(sample.writing, SessionMode::pomodoro, sample.intent, now,
                                    {Segment{SegmentKind::work, firstWorkSeconds}, Segment{SegmentKind::lockedBreak, 5},
                                     Segment{SegmentKind::shortBreak, 6}, Segment{SegmentKind::work, 8}},
                                    {kWriter}, {});
        ASSERT_TRUE(store.save(session, dataFile::activeSession()));
    }

    // Opens the status menu from its strip; true when its first item shows.
    bool openStatusMenu()
    {
        if (!click(named(QStringLiteral("statusStrip"))))
            return false;
        return waitFor(both(ofClass(QStringLiteral("QAction")), text(strings().menuOpen)), 4000).has_value();
    }

    // Latin text is typed key by key. xdotool types other letters through a scratch key
    // whose new mapping the program does not always read in time (Persian letters get
    // lost), so such text is pasted from the clipboard with Ctrl+V instead.
    void enterText(const QString &text) const
    {
        if (std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 128; })) {
            type(text);
            return;
        }
        QGuiApplication::clipboard()->setText(text);
        key(QStringLiteral("ctrl+v"));
        // The program asks this process for the text now; the probe's blocking requests
        // would leave that question unanswered, so only the event loop runs meanwhile.
        QTest::qWait(1000);
    }

    void showTab(const QString &title, const QString &step)
    {
        ASSERT_TRUE(click(both(ofClass(QStringLiteral("RailButton")), accessible(title)))) << context();
        QTest::qWait(300); // the page fades in
        shoot(step);
        expectWholeWindowOnScreen(step);
    }

    // The main window, title bar and bottom edge included, lies inside the work area.
    // The window holding what `inside` matches (the main window unless told), by its frame.
    void expectWholeWindowOnScreen(const QString &step, const Match &inside = named(QStringLiteral("mainWindow"))) const
    {
        const auto window = find(inside);
        ASSERT_TRUE(window) << qPrintable(step);
        Probe probe;
        const QRect frame = probe.frameOf(xcb_window_t(window->window));
        const QRect area = probe.workArea();
        EXPECT_TRUE(area.contains(frame)) << qPrintable(step) << ": frame at " << frame.x() << ',' << frame.y() << ' '
                                          << frame.width() << 'x' << frame.height() << ", work area " << area.x() << ','
                                          << area.y() << ' ' << area.width() << 'x' << area.height();
    }

    // The floating panels stand at their first places on the first screen's usable area (the
    // work area less the status strip's band): the timer's top-left 24 in and 16 down, the
    // thought panel centred with its bottom edge 120 above the middle, whatever the window
    // or the backdrop shows beneath them.
    void expectPanelsAtTheirFirstPlaces(const QString &step, const QStringList &panels) const
    {
        Probe probe;
        QRect usable = probe.workArea();
        if (const auto strip = find(named(QStringLiteral("statusStrip")))) {
            const QRect bar = probe.frameOf(xcb_window_t(strip->window));
            if (bar.intersects(usable) && bar.top() <= usable.top())
                usable.setTop(bar.bottom() + 1);
        }
        for (const QString &name : panels) {
            const auto panel = find(named(name));
            ASSERT_TRUE(panel) << qPrintable(step) << " " << qPrintable(name);
            const QRect frame = probe.frameOf(xcb_window_t(panel->window));
            const QString where = QStringLiteral("%1 at %2,%3 %4x%5, usable area %6,%7 %8x%9")
                                      .arg(name)
                                      .arg(frame.x())
                                      .arg(frame.y())
                                      .arg(frame.width())
                                      .arg(frame.height())
                                      .arg(usable.x())
                                      .arg(usable.y())
                                      .arg(usable.width())
                                      .arg(usable.height());
            if (name == QLatin1String("floatingTimerView")) {
                EXPECT_EQ(frame, QRect(usable.x() + 24, usable.y() + 16, 580, 86))
                    << qPrintable(step) << ": " << qPrintable(where);
            } else {
                EXPECT_NEAR(frame.x() * 2 + frame.width(), usable.x() * 2 + usable.width(), 1)
                    << qPrintable(step) << ": " << qPrintable(where);
                EXPECT_NEAR(frame.y() + frame.height(), usable.y() + usable.height() / 2.0 - 120, 1)
                    << qPrintable(step) << ": " << qPrintable(where);
            }
        }
    }
};

TEST_P(Tour, EveryScreen)
{
    const AppStrings &s = strings();
    X11Client chatter({"--class", "Chatter", "--gtk-id", "org.example.Chatter"});
    X11Client writer({"--class", "Writer", "--gtk-id", "org.example.Writer"});
    ASSERT_TRUE(chatter.isReady() && writer.isReady());

    const double firstWork = 22;
    const Instant now = SystemClock::instance().now();
    writeData(now, firstWork);
    if (HasFatalFailure())
        return;
    launch();

    // --- the session, resumed --------------------------------------------------------------
    ASSERT_TRUE(waitFor(named(QStringLiteral("floatingTimerView")), 10000)) << context();
    QTest::qWait(300);
    shoot(QStringLiteral("01-floating-timer"));

    ASSERT_TRUE(openStatusMenu()) << context();
    shoot(QStringLiteral("02-status-menu-session"));
    ASSERT_TRUE(click(both(ofClass(QStringLiteral("QAction")), text(s.menuOpen)))) << context();
    ASSERT_TRUE(waitFor(both(inWindow(QStringLiteral("QMainWindow")), text(s.endSession)))) << context();
    QTest::qWait(300);
    shoot(QStringLiteral("03-active-session"));
    expectWholeWindowOnScreen(QStringLiteral("03-active-session"));
    expectPanelsAtTheirFirstPlaces(QStringLiteral("03-active-session"), {QStringLiteral("floatingTimerView")});

    key(QStringLiteral("ctrl+alt+t"));
    ASSERT_TRUE(waitFor(named(QStringLiteral("quickThoughtView")))) << context();
    ASSERT_TRUE(waitFor(both(ofClass(QStringLiteral("AppTextField")), [](const UiNode &n) { return n.focus; })))
        << context();
    enterText(sample.typedThought);
    ASSERT_TRUE(waitFor(both(ofClass(QStringLiteral("AppTextField")), text(sample.typedThought)))) << context();
    shoot(QStringLiteral("04-quick-thought"));
    expectPanelsAtTheirFirstPlaces(QStringLiteral("04-quick-thought"),
                                   {QStringLiteral("floatingTimerView"), QStringLiteral("quickThoughtView")});
    key(QStringLiteral("Return"));
    EXPECT_TRUE(waitGone(named(QStringLiteral("quickThoughtView")))) << context();

    // A blocked application brought to the front: the warning, and from it the way out.
    // The first seconds after a resume count no attempts; until then the application is
    // only hidden again, and the user brings it back once more.
    const Match warning = both(inWindow(QStringLiteral("ShieldWindow")), text(s.endSession));
    ASSERT_TRUE(eventually(
        [&] {
            QProcess::execute(QStringLiteral("xdotool"),
                              {QStringLiteral("windowactivate"), QString::number(chatter.windows().first())});
            return waitFor(warning, 1500).has_value();
        },
        10000))
        << context();
    QTest::qWait(300);
    shoot(QStringLiteral("05-warning"));
    ASSERT_TRUE(click(both(inWindow(QStringLiteral("ShieldWindow")), text(s.endSession)))) << context();
    ASSERT_TRUE(waitFor(text(s.stayAndContinue))) << context();
    QTest::qWait(300);
    shoot(QStringLiteral("06-emergency-exit"));
    ASSERT_TRUE(click(text(s.stayAndContinue))) << context();
    ASSERT_TRUE(waitGone(named(QStringLiteral("shield")))) << context();
    const double sessionSteps = clock.elapsed() / 1000.0;
    ASSERT_LT(sessionSteps, firstWork - 2) << "the first round of work ended before its screens were shot";

    ASSERT_TRUE(waitFor(text(s.breakTime), int(firstWork * 1000) + 5000)) << context();
    QTest::qWait(400);
    shoot(QStringLiteral("07-locked-break"));
    ASSERT_TRUE(waitFor(text(s.startNow), 15000)) << context();
    QTest::qWait(300);
    shoot(QStringLiteral("08-back-to-work"));
    ASSERT_TRUE(click(text(s.startNow))) << context();
    ASSERT_TRUE(waitFor(text(s.done), 15000)) << context();
    QTest::qWait(300);
    shoot(QStringLiteral("09-summary"));
    ASSERT_TRUE(click(text(s.done))) << context();
    ASSERT_TRUE(waitGone(named(QStringLiteral("shield")))) << context();

    // The session is over and recorded; the thought typed during it is kept.
    const auto history = JSONStore(dataDir).load<QList<SessionRecord>>(dataFile::history());
    ASSERT_TRUE(history.has_value());
    EXPECT_TRUE(std::any_of(history->begin(), history->end(), [&](const SessionRecord &r) {
        return r.intent == sample.intent && r.outcome == SessionOutcome::completed && r.attempts == 1;
    }));
    const auto thoughts = JSONStore(dataDir).load<QList<Thought>>(dataFile::thoughts());
    ASSERT_TRUE(thoughts.has_value());
    EXPECT_TRUE(std::any_of(thoughts->begin(), thoughts->end(), [&](const Thought &t) {
        return t.text == sample.typedThought;
    })) << "typed thought missing";

    // --- the main window, page by page --------------------------------------------------------
    if (!find(named(QStringLiteral("mainWindow")))) {
        ASSERT_TRUE(openStatusMenu()) << context();
        ASSERT_TRUE(click(both(ofClass(QStringLiteral("QAction")), text(s.menuOpen)))) << context();
    }
    ASSERT_TRUE(waitFor(text(s.startSession))) << context();
    QTest::qWait(300);
    shoot(QStringLiteral("10-start"));
    expectWholeWindowOnScreen(QStringLiteral("10-start"));

    showTab(s.tabProfiles, QStringLiteral("11-profiles"));
    ASSERT_TRUE(click(text(s.chooseApps))) << context();
    ASSERT_TRUE(waitFor(text(s.done))) << context();
    QTest::qWait(300);
    shoot(QStringLiteral("12-app-picker"));
    expectWholeWindowOnScreen(QStringLiteral("12-app-picker"), text(s.done));
    ASSERT_TRUE(click(text(s.done))) << context();
    ASSERT_TRUE(waitGone(text(s.done))) << context();

    showTab(s.tabThoughts, QStringLiteral("13-thoughts"));
    showTab(s.tabStats, QStringLiteral("14-statistics"));
    showTab(s.tabSettings, QStringLiteral("15-settings"));
    ASSERT_TRUE(click(both(ofClass(QStringLiteral("SoftButtonStyle")), text(s.phoneConnect)))) << context();
    ASSERT_TRUE(waitFor(textContains(s.phoneCancelPairing))) << context();
    QTest::qWait(300);
    shoot(QStringLiteral("16-settings-pairing"));

    ASSERT_TRUE(openStatusMenu()) << context();
    shoot(QStringLiteral("17-status-menu"));
    key(QStringLiteral("Escape"));

    // --- a session started from the start page: the backdrop and the timer -----------------
    ASSERT_TRUE(click(both(ofClass(QStringLiteral("RailButton")), accessible(s.tabStart)))) << context();
    ASSERT_TRUE(waitFor(both(ofClass(QStringLiteral("PrimaryPillStyle")), text(s.startSession)))) << context();
    ASSERT_TRUE(click(accessible(s.goalHeading))) << context();
    enterText(sample.intent);
    ASSERT_TRUE(click(both(ofClass(QStringLiteral("PrimaryPillStyle")), text(s.startSession)))) << context();
    ASSERT_TRUE(waitGone(named(QStringLiteral("mainWindow")), 8000)) << context();
    ASSERT_TRUE(waitFor(named(QStringLiteral("backdropView")), 8000)) << context();
    ASSERT_TRUE(waitFor(named(QStringLiteral("floatingTimerView")), 8000)) << context();
    QTest::qWait(900); // the backdrop fades in
    shoot(QStringLiteral("18-session-backdrop"));
    expectPanelsAtTheirFirstPlaces(QStringLiteral("18-session-backdrop"), {QStringLiteral("floatingTimerView")});
}

INSTANTIATE_TEST_SUITE_P(
    Looks, Tour,
    ::testing::Values(Look{AppLanguage::persian, ColorTheme::dusk}, Look{AppLanguage::persian, ColorTheme::dawn},
                      Look{AppLanguage::persian, ColorTheme::aurora}, Look{AppLanguage::english, ColorTheme::dusk},
                      Look{AppLanguage::english, ColorTheme::dawn}, Look{AppLanguage::english, ColorTheme::aurora},
                      Look{AppLanguage::german, ColorTheme::dusk}, Look{AppLanguage::german, ColorTheme::dawn},
                      Look{AppLanguage::german, ColorTheme::aurora}),
    [](const ::testing::TestParamInfo<Look> &info) {
        QString name = lookName(info.param);
        name.replace(QLatin1Char('-'), QLatin1Char('_'));
        return name.toStdString();
    });

} // namespace
