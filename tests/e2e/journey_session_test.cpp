// Whole journeys through the real program: the first launch, a Pomodoro session from the
// start page to its summary and statistics, and a kill in the middle of a session.
#include "app/ui/app_strings.h"
#include "core/active_session.h"
#include "core/allowed_app.h"
#include "core/app_language.h"
#include "core/app_settings.h"
#include "core/clock.h"
#include "core/data_files.h"
#include "core/json_store.h"
#include "core/profile.h"
#include "core/schedule.h"
#include "core/segment.h"
#include "core/session_record.h"
#include "core/system_clock.h"
#include "core/thought.h"
#include "core/timing_form.h"
#include "tests/e2e/e2e_support.h"
#include "tests/e2e/program_fixture.h"
#include "tests/platform/x11_client.h"
#include "tests/platform/x11_probe.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <algorithm>
#include <csignal>
#include <gtest/gtest.h>
#include <iostream>
#include <unistd.h>

namespace {

using namespace e2e;

const QString kWriterID = QStringLiteral("org.example.Writer");

QString run(const QString &program, const QStringList &arguments)
{
    QProcess p;
    p.start(program, arguments);
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

class JourneySession : public ProgramFixture {
protected:
    QList<QRect> monitors_;
    QString output_;

    void TearDown() override
    {
        ProgramFixture::TearDown();
        // The X server is shared with the tests that run after this one.
        if (!output_.isEmpty()) {
            run(QStringLiteral("xrandr"), {QStringLiteral("--delmonitor"), QStringLiteral("left")});
            run(QStringLiteral("xrandr"), {QStringLiteral("--delmonitor"), QStringLiteral("right")});
        }
    }

    // Splits the X screen into two monitors side by side; returns their frames. Without
    // RandR monitors the one screen is all there is.
    QList<QRect> splitScreen()
    {
        // The X screen's own size: the program's view of it may still be an earlier split.
        const QString query = run(QStringLiteral("xrandr"), {QStringLiteral("--query")});
        const QRegularExpressionMatch size = QRegularExpression(QStringLiteral("current (\\d+) x (\\d+)")).match(query);
        const QRegularExpression connected(QStringLiteral("^(\\S+) connected"), QRegularExpression::MultilineOption);
        output_ = connected.match(query).captured(1);
        const QRect whole = size.hasMatch() ? QRect(0, 0, size.captured(1).toInt(), size.captured(2).toInt())
                                            : QGuiApplication::primaryScreen()->virtualGeometry();
        if (output_.isEmpty())
            return {whole};
        const int half = whole.width() / 2;
        // Millimetres for 96 dots per inch, as the whole screen has.
        const auto geometry = [&](int x, int w) {
            return QStringLiteral("%1/%2x%3/%4+%5+0")
                .arg(w)
                .arg(w * 254 / 960)
                .arg(whole.height())
                .arg(whole.height() * 254 / 960)
                .arg(x);
        };
        run(QStringLiteral("xrandr"),
            {QStringLiteral("--setmonitor"), QStringLiteral("left"), geometry(0, half), output_});
        run(QStringLiteral("xrandr"), {QStringLiteral("--setmonitor"), QStringLiteral("right"),
                                       geometry(half, whole.width() - half), QStringLiteral("none")});
        const QString listed = run(QStringLiteral("xrandr"), {QStringLiteral("--listmonitors")});
        if (!listed.contains(QStringLiteral("left")) || !listed.contains(QStringLiteral("right")))
            return {whole};
        const QList<QRect> halves{QRect(0, 0, half, whole.height()),
                                  QRect(half, 0, whole.width() - half, whole.height())};
        // This process takes its screenshots by screen: it waits for the split too.
        eventually(
            [&] {
                QList<QRect> seen;
                for (QScreen *screen : QGuiApplication::screens())
                    seen.append(screen->geometry());
                std::sort(seen.begin(), seen.end(), [](const QRect &a, const QRect &b) { return a.x() < b.x(); });
                return seen == halves;
            },
            3000);
        return halves;
    }

    // The two profiles of a first launch, the Pomodoro one allowing the stand-in writer.
    Profile saveWorkProfiles()
    {
        QDir().mkpath(dataDir);
        Profile language(QStringLiteral("زبان"), SessionMode::deep);
        Profile work(QStringLiteral("کار"), SessionMode::pomodoro);
        work.allowedApps = {AllowedApp{kWriterID, QStringLiteral("Writer")}};
        EXPECT_TRUE(JSONStore(dataDir).save(QList<Profile>{language, work}, dataFile::profiles()));
        return work;
    }

    void saveSettings(AppLanguage language, ColorTheme theme)
    {
        QDir().mkpath(dataDir);
        AppSettings settings;
        settings.language = language;
        settings.colorTheme = theme;
        EXPECT_TRUE(JSONStore(dataDir).save(settings, dataFile::settings()));
    }

    std::optional<ActiveSession> savedSession() const
    {
        return JSONStore(dataDir).load<ActiveSession>(dataFile::activeSession());
    }
    QList<SessionRecord> history() const
    {
        return JSONStore(dataDir).load<QList<SessionRecord>>(dataFile::history()).value_or(QList<SessionRecord>());
    }

    // The shields on the screen, one rectangle each.
    QList<QRect> shields() const
    {
        QList<QRect> rects;
        for (const UiNode &n : findAll(named(QStringLiteral("shield"))))
            rects.append(n.rect);
        std::sort(rects.begin(), rects.end(), [](const QRect &a, const QRect &b) { return a.x() < b.x(); });
        return rects;
    }
    bool shieldsCoverEveryMonitor() const { return shields() == monitors_; }
    bool noShields() const { return shields().isEmpty(); }

    // Texts the status item and the floating timer show.
    // The labels of the window that holds the widget of that name.
    QStringList labelsBeside(const QString &objectName) const
    {
        const QList<UiNode> all = widgets();
        const auto anchor = std::find_if(all.begin(), all.end(), [&](const UiNode &n) { return n.name == objectName; });
        QStringList texts;
        if (anchor == all.end())
            return texts;
        for (const UiNode &n : all)
            if (n.window == anchor->window
                && (n.className == QStringLiteral("QLabel") || n.className == QStringLiteral("ThemedLabel"))
                && !n.text.isEmpty())
                texts << n.text;
        return texts;
    }
    QString statusTitle() const { return labelsBeside(QStringLiteral("statusStrip")).value(0); }
    QStringList floatingTimerTexts() const { return labelsBeside(QStringLiteral("floatingTimerView")); }

    // Letters outside the keyboard map are typed through a key xdotool maps for the moment,
    // and a key pressed before the program has read the new map is lost: one letter at a
    // time, each until the field shows it. False when the field never did.
    bool typeInto(const Match &field, const QString &text) const
    {
        QString expected;
        for (const QChar c : text) {
            expected += c;
            bool shown = false;
            for (int attempt = 0; attempt < 3 && !shown; ++attempt) {
                type(QString(c));
                shown = eventually([&] { return find(both(field, e2e::text(expected))).has_value(); }, 700);
            }
            if (!shown)
                return false;
        }
        return true;
    }

    static double since(Instant t) { return SystemClock::instance().now() - t; }
};

// ---------------------------------------------------------------------------------------
// 1. First launch

TEST_F(JourneySession, FirstLaunchOpensThePersianStartPageAndWritesNothingUntilAChange)
{
    const AppStrings &fa = AppStrings::forLanguage(AppLanguage::persian);
    ASSERT_FALSE(QFile::exists(dataDir));

    launch();
    const auto window = waitFor(named(QStringLiteral("mainWindow")), 15000);
    ASSERT_TRUE(window.has_value()) << context();
    ASSERT_TRUE(waitFor(both(text(fa.startSession), inWindow(QStringLiteral("QMainWindow")))).has_value()) << context();
    screenshot(QStringLiteral("journey1-start-page-fa-dusk"));

    // Persian, right to left: the tab rail stands at the window's right edge.
    const auto startTab = find(accessible(fa.tabStart));
    ASSERT_TRUE(startTab.has_value()) << context();
    EXPECT_GT(startTab->rect.left(), window->rect.center().x());
    EXPECT_LE(window->rect.right() - startTab->rect.right(), 120);
    ASSERT_TRUE(find(both(ofClass(QStringLiteral("RailButton")), accessible(fa.tabSettings))).has_value());
    EXPECT_TRUE(find(text(fa.startSubtitle)).has_value()) << context();

    // The two profiles of a first launch, as chips; the first is the one shown.
    const auto language = find(both(ofClass(QStringLiteral("ChipButton")), text(QStringLiteral("زبان"))));
    const auto work = find(both(ofClass(QStringLiteral("ChipButton")), text(QStringLiteral("کار"))));
    ASSERT_TRUE(language && work) << context();
    EXPECT_EQ(findAll(ofClass(QStringLiteral("ChipButton"))).size(), 2);
    // The deep profile's timings are the ones shown.
    EXPECT_TRUE(find(both(ofClass(QStringLiteral("QSlider")), accessible(fa.totalLength))).has_value()) << context();
    EXPECT_FALSE(find(both(ofClass(QStringLiteral("QSlider")), accessible(fa.focusLength))).has_value());
    // Chips follow the reading order: the first one on the right.
    EXPECT_GT(language->rect.center().x(), work->rect.center().x());

    // With no phone paired the phone link's module and the libraries only it needs are not
    // loaded.
    QFile maps(QStringLiteral("/proc/%1/maps").arg(programPid()));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    for (const char *library : {"libsorvanel_phone_net", "libcurl", "libQt6Network", "libcrypto", "libqrencode"})
        EXPECT_FALSE(mapped.contains(library)) << library;

    // A moment later the folder holds the lock, the socket a second start asks through and
    // the log, and no user data.
    QTest::qWait(1500);
    QStringList files = QDir(dataDir).entryList(QDir::Files | QDir::Hidden | QDir::System);
    std::cout << "first launch: the data folder holds " << files.join(QStringLiteral(", ")).toStdString() << '\n';
    for (const QString &name : {dataFile::settings(), dataFile::profiles(), dataFile::history(), dataFile::thoughts(),
                                dataFile::quoteDeck(), dataFile::activeSession(), dataFile::phoneLink()})
        EXPECT_FALSE(files.contains(name)) << name.toStdString();
    for (const QString &name : files)
        EXPECT_TRUE(name == QStringLiteral("instance.lock") || name == QStringLiteral("instance.sock")
                    || name == dataFile::eventsLog())
            << name.toStdString();

    // Choosing the other profile only changes what is shown.
    ASSERT_TRUE(click(both(ofClass(QStringLiteral("ChipButton")), text(QStringLiteral("کار")))));
    const auto focus = waitFor(both(ofClass(QStringLiteral("QSlider")), accessible(fa.focusLength)));
    ASSERT_TRUE(focus.has_value()) << context();
    EXPECT_EQ(focus->value, 25);
    QTest::qWait(500);
    EXPECT_FALSE(QFile::exists(dataDir + QStringLiteral("/profiles.json")));
    screenshot(QStringLiteral("journey1-work-profile-fa-dusk"));

    // A slider moved by the keyboard is a change: the profiles are written at once. The
    // slider is found again where the settled page has it, and the key goes only once the
    // click has given it the keyboard.
    const Match focusSlider = both(ofClass(QStringLiteral("QSlider")), accessible(fa.focusLength));
    const auto settled = waitFor(focusSlider);
    ASSERT_TRUE(settled.has_value()) << context();
    clickAt(settled->center());
    ASSERT_TRUE(waitFor(both(focusSlider, [](const UiNode &n) { return n.focus; })).has_value()) << context();
    key(QStringLiteral("Up"));
    ASSERT_TRUE(eventually([&] { return QFile::exists(dataDir + QStringLiteral("/profiles.json")); }, 5000))
        << context();
    const auto moved = waitFor(both(ofClass(QStringLiteral("QSlider")), accessible(fa.focusLength)));
    ASSERT_TRUE(moved.has_value());
    EXPECT_NE(moved->value, 25);
    const auto saved = JSONStore(dataDir).load<QList<Profile>>(dataFile::profiles());
    ASSERT_TRUE(saved.has_value());
    ASSERT_EQ(saved->size(), 2);
    EXPECT_EQ(saved->at(0).name, QStringLiteral("زبان"));
    EXPECT_EQ(saved->at(1).name, QStringLiteral("کار"));
    EXPECT_TRUE(eventually(
        [&] {
            const auto s = JSONStore(dataDir).load<QList<Profile>>(dataFile::profiles());
            const auto now = find(both(ofClass(QStringLiteral("QSlider")), accessible(fa.focusLength)));
            return s && now && s->at(1).pomodoro.workMinutes == now->value;
        },
        5000));
    // Only the profiles changed.
    EXPECT_FALSE(QFile::exists(dataDir + QStringLiteral("/settings.json")));
    EXPECT_FALSE(QFile::exists(dataDir + QStringLiteral("/history.json")));
    screenshot(QStringLiteral("journey1-slider-moved-fa-dusk"));
}

// ---------------------------------------------------------------------------------------
// 2. A Pomodoro session started from the start page: enforced on every screen

TEST_F(JourneySession, PomodoroFromTheStartPageCountsDownAndShieldsEveryScreen)
{
    const AppStrings &fa = AppStrings::forLanguage(AppLanguage::persian);
    const Profile work = saveWorkProfiles();
    monitors_ = splitScreen();
    std::cout << "screens: " << monitors_.size() << '\n';
    Probe probe;
    X11Client writer({"--class", "Writer", "--gtk-id", kWriterID});
    X11Client chatter({"--class", "Chatter", "--gtk-id", "org.example.Chatter"});
    ASSERT_TRUE(writer.isReady() && chatter.isReady());
    const xcb_window_t writerWindow = writer.windows().first();
    const xcb_window_t chatWindow = chatter.windows().first();

    launch();
    ASSERT_TRUE(waitFor(named(QStringLiteral("mainWindow")), 15000).has_value()) << context();
    ASSERT_TRUE(click(both(ofClass(QStringLiteral("ChipButton")), text(work.name)))) << context();
    const QString shownLength = TimingForm::planLengthText(AppLanguage::persian, work);
    ASSERT_TRUE(
        waitFor(both(ofClass(QStringLiteral("PlanRing")), accessible(shownLength + fa.listSeparator + fa.sessionTotal)))
            .has_value())
        << context();

    // The goal, typed in Persian.
    QString goal = QStringLiteral("فصل دوم");
    ASSERT_TRUE(click(accessible(fa.goalHeading))) << context();
    if (!typeInto(accessible(fa.goalHeading), goal)) {
        // xdotool could not type the Persian letters here: a Latin goal stands in.
        const auto typed = find(accessible(fa.goalHeading));
        std::cout << "xdotool did not type Persian (the field reads \"" << (typed ? typed->text.toStdString() : "")
                  << "\"); a Latin goal stands in\n";
        key(QStringLiteral("ctrl+a"));
        key(QStringLiteral("BackSpace"));
        goal = QStringLiteral("chapter two");
        type(goal);
        ASSERT_TRUE(eventually([&] { return find(both(accessible(fa.goalHeading), text(goal))).has_value(); }, 3000))
            << context();
    }
    screenshot(QStringLiteral("journey2-goal-typed-fa-dusk"));

    // Start: the saved session holds what the page showed, and the window goes.
    ASSERT_TRUE(click(both(ofClass(QStringLiteral("PrimaryPillStyle")), text(fa.startSession)))) << context();
    ASSERT_TRUE(eventually([&] { return savedSession().has_value(); }, 5000)) << context();
    const ActiveSession session = *savedSession();
    EXPECT_EQ(session.profileName, work.name);
    EXPECT_EQ(session.intent, goal);
    EXPECT_EQ(session.mode, SessionMode::pomodoro);
    EXPECT_EQ(session.segments, work.segments());
    EXPECT_EQ(session.allowedBundleIDs, QStringList{kWriterID});
    EXPECT_LT(std::abs(since(session.startedAt)), 10);
    EXPECT_TRUE(waitGone(named(QStringLiteral("mainWindow")), 5000)) << context();
    EXPECT_TRUE(eventually([&] { return probe.wmState(chatWindow) == 3; }, 5000)) << "the blocked client stays up";

    // The status item and the floating timer count down from the plan's lengths.
    const double workLength = session.segments.first().duration;
    const double total = Schedule::totalDuration(session.segments);
    const QString titleAtStart = QStringLiteral(" ") + appLanguage::compactRemaining(AppLanguage::persian, workLength);
    const QString timerAtStart = fa.timeLeft(appLanguage::duration(AppLanguage::persian, total));
    EXPECT_TRUE(eventually([&] { return statusTitle() == titleAtStart; }, 5000)) << statusTitle().toStdString();
    EXPECT_TRUE(eventually([&] { return floatingTimerTexts().contains(timerAtStart); }, 5000))
        << floatingTimerTexts().join(u'|').toStdString();
    screenshot(QStringLiteral("journey2-session-running-fa-dusk"));

    // The blocked client, brought forward once the start's grace is over.
    eventually([&] { return since(session.startedAt) > 3.5; }, 5000);
    QElapsedTimer clock;
    clock.start();
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QString::number(chatWindow)});
    ASSERT_TRUE(eventually([&] { return shieldsCoverEveryMonitor(); }, 5000))
        << "shields at " << shields().size() << " of " << monitors_.size() << " screens\n"
        << context();
    std::cout << "blocked activation to every shield seen by the probe: " << clock.elapsed() << " ms\n";
    const auto sentence = waitFor(textContains(QStringLiteral("Chatter")));
    EXPECT_TRUE(sentence.has_value()) << context();
    EXPECT_TRUE(find(text(goal)).has_value()) << context();
    // The way back waits for its pause.
    const auto waiting = find(ofClass(QStringLiteral("PatientReturnButton")));
    ASSERT_TRUE(waiting.has_value()) << context();
    EXPECT_EQ(waiting->accessible, fa.breathing);
    EXPECT_FALSE(waiting->enabled);
    EXPECT_TRUE(monitors_.first().contains(waiting->center()));
    screenshot(QStringLiteral("journey2-warning-fa-dusk"));
    clickAt(waiting->center());
    QTest::qWait(300);
    EXPECT_TRUE(shieldsCoverEveryMonitor()) << "a click before the pause ended let the user through";

    const auto ready = waitFor(both(ofClass(QStringLiteral("PatientReturnButton")), accessible(fa.backToWork)), 10000);
    ASSERT_TRUE(ready.has_value()) << context();
    EXPECT_TRUE(ready->enabled);
    screenshot(QStringLiteral("journey2-warning-ready-fa-dusk"));
    clickAt(ready->center());
    EXPECT_TRUE(eventually([&] { return noShields(); }, 5000)) << context();
    EXPECT_TRUE(eventually([&] { return probe.activeWindow() == writerWindow; }, 5000))
        << "the allowed application is not in front";
    EXPECT_EQ(probe.wmState(chatWindow), 3u);
    EXPECT_TRUE(eventually(
        [&] {
            const auto s = savedSession();
            return s && s->attempts == 1 && s->returns == 1;
        },
        3000))
        << log().toStdString();
    screenshot(QStringLiteral("journey2-back-at-work-fa-dusk"));

    // A minute in, both read one minute less.
    const QString titleLater =
        QStringLiteral(" ") + appLanguage::compactRemaining(AppLanguage::persian, workLength - 60);
    const QString timerLater = fa.timeLeft(appLanguage::duration(AppLanguage::persian, total - 60));
    ASSERT_NE(titleLater, titleAtStart);
    ASSERT_NE(timerLater, timerAtStart);
    const double wait = 61.5 - since(session.startedAt);
    EXPECT_TRUE(eventually([&] { return statusTitle() == titleLater && floatingTimerTexts().contains(timerLater); },
                           int(std::max(0.0, wait) * 1000) + 4000))
        << statusTitle().toStdString() << " / " << floatingTimerTexts().join(u'|').toStdString();
    screenshot(QStringLiteral("journey2-a-minute-later-fa-dusk"));
}

// ---------------------------------------------------------------------------------------
// 2. The timed part of the session, from a saved plan of a few seconds per segment

TEST_F(JourneySession, ShortPlanShowsTheBreakTheWayBackAndTheSummaryAtTheirTimes)
{
    const AppStrings &en = AppStrings::forLanguage(AppLanguage::english);
    saveWorkProfiles();
    saveSettings(AppLanguage::english, ColorTheme::dawn);
    monitors_ = splitScreen();
    Probe probe;
    X11Client writer({"--class", "Writer", "--gtk-id", kWriterID});
    X11Client chatter({"--class", "Chatter", "--gtk-id", "org.example.Chatter"});
    ASSERT_TRUE(writer.isReady() && chatter.isReady());
    const xcb_window_t writerWindow = writer.windows().first();
    const xcb_window_t chatWindow = chatter.windows().first();

    // Work, a locked break, work, a free break, work: the plan's turns at 6, 14, 20 and 26 s.
    const QList<Segment> plan{{SegmentKind::work, 6},
                              {SegmentKind::lockedBreak, 8},
                              {SegmentKind::work, 6},
                              {SegmentKind::shortBreak, 6},
                              {SegmentKind::work, 6}};
    const ActiveSession session(QStringLiteral("Writing"), SessionMode::pomodoro, QStringLiteral("chapter two"),
                                SystemClock::instance().now(), plan, {kWriterID}, {});
    ASSERT_TRUE(JSONStore(dataDir).save(session, dataFile::activeSession()));
    const auto at = [&](double offset) { return session.startedAt + offset; };
    // A turn is seen within a tick and a probe round of its time.
    const auto onTime = [&](double turn) {
        const double late = since(at(turn));
        std::cout << "turn at " << turn << " s seen " << late << " s later\n";
        return late > -0.3 && late < 2.5;
    };

    launch();
    ASSERT_TRUE(eventually([&] { return lockIsHeld(lockPath); }, 10000)) << context();
    EXPECT_TRUE(eventually([&] { return probe.wmState(chatWindow) == 3; }, 5000)) << context();
    EXPECT_TRUE(eventually([&] { return !statusTitle().isEmpty(); }, 5000)) << context();
    EXPECT_EQ(statusTitle(), QStringLiteral(" 1 min"));
    screenshot(QStringLiteral("journey2-short-plan-working-en-dawn"));

    // The locked break: its screen on every monitor, over everything.
    ASSERT_TRUE(eventually([&] { return shieldsCoverEveryMonitor(); }, 12000)) << context();
    EXPECT_TRUE(onTime(6));
    ASSERT_TRUE(waitFor(text(en.breakTime), 3000).has_value()) << context();
    EXPECT_TRUE(find(text(en.backEarly)).has_value()) << context();
    EXPECT_EQ(probe.wmState(chatWindow), 3u);
    screenshot(QStringLiteral("journey2-locked-break-en-dawn"));

    // Work again: the shields go and the allowed application comes forward.
    ASSERT_TRUE(eventually([&] { return noShields(); }, 10000)) << context();
    EXPECT_TRUE(onTime(14));
    EXPECT_TRUE(eventually([&] { return probe.activeWindow() == writerWindow; }, 3000));

    // The free break passes without a shield; then the back-to-work screen.
    QTest::qWait(std::max(0, int((at(20.5) - SystemClock::instance().now()) * 1000)));
    EXPECT_TRUE(noShields()) << context();
    ASSERT_TRUE(waitFor(text(en.startNow), 10000).has_value()) << context();
    EXPECT_TRUE(onTime(26));
    EXPECT_TRUE(shieldsCoverEveryMonitor());
    EXPECT_TRUE(find(text(en.thisRoundWork)).has_value()) << context();
    screenshot(QStringLiteral("journey2-back-to-work-en-dawn"));
    key(QStringLiteral("Return"));
    EXPECT_TRUE(eventually([&] { return noShields(); }, 3000)) << context();

    // The end of the plan: the summary, and the session once in the history.
    ASSERT_TRUE(waitFor(text(en.done), 10000).has_value()) << context();
    EXPECT_TRUE(onTime(32));
    EXPECT_TRUE(shieldsCoverEveryMonitor());
    screenshot(QStringLiteral("journey2-summary-en-dawn"));
    ASSERT_TRUE(eventually([&] { return !history().isEmpty(); }, 3000)) << log().toStdString();
    ASSERT_EQ(history().size(), 1);
    const SessionRecord record = history().first();
    // The three work blocks, all credited.
    EXPECT_DOUBLE_EQ(record.focusedSeconds, 18);
    EXPECT_TRUE(find(accessible(appLanguage::duration(AppLanguage::english, 18) + QStringLiteral(", ") + en.focusTime))
                    .has_value())
        << context();
    EXPECT_TRUE(find(accessible(QStringLiteral("0, ") + en.timesReturnedToWork)).has_value()) << context();
    EXPECT_EQ(record.id, session.id);
    EXPECT_EQ(record.intent, session.intent);
    EXPECT_EQ(record.outcome, SessionOutcome::completed);
    EXPECT_DOUBLE_EQ(record.endedAt, session.plannedEnd());
    EXPECT_FALSE(QFile::exists(dataDir + QStringLiteral("/active-session.json")));
    EXPECT_TRUE(eventually([&] { return probe.wmState(chatWindow) == 1; }, 5000)) << "the hidden client came not back";

    ASSERT_TRUE(click(text(en.done)));
    EXPECT_TRUE(eventually([&] { return noShields(); }, 3000)) << context();

    // The statistics page, opened from the status item, lists it.
    ASSERT_TRUE(click(named(QStringLiteral("statusStrip")))) << context();
    ASSERT_TRUE(click(both(ofClass(QStringLiteral("QAction")), text(en.menuOpen)))) << context();
    ASSERT_TRUE(click(both(ofClass(QStringLiteral("RailButton")), accessible(en.tabStats)))) << context();
    ASSERT_TRUE(waitFor(text(en.sessionsHeading)).has_value()) << context();
    EXPECT_TRUE(waitFor(both(ofClass(QStringLiteral("ThemedLabel")), text(session.intent))).has_value()) << context();
    screenshot(QStringLiteral("journey2-statistics-en-dawn"));
    EXPECT_EQ(history().size(), 1);
}

// ---------------------------------------------------------------------------------------
// 7. A window that takes no input brought back, and a thought parked on the warning shield,
//    while the engine keeps ticking

TEST_F(JourneySession, AThoughtParkedOnTheWarningShieldIsConfirmedOnItsButton)
{
    const AppStrings &en = AppStrings::forLanguage(AppLanguage::english);
    saveWorkProfiles();
    saveSettings(AppLanguage::english, ColorTheme::dusk);
    monitors_ = splitScreen();
    Probe probe;
    X11Client writer({"--class", "Writer", "--gtk-id", kWriterID});
    // A desktop clock: its window takes no input, so it never becomes the active one.
    X11Client clock({"--class", "Clock", "--no-input"});
    ASSERT_TRUE(writer.isReady() && clock.isReady());
    const xcb_window_t clockWindow = clock.windows().first();

    const QList<Segment> plan{{SegmentKind::work, 600}};
    const ActiveSession session(QStringLiteral("Writing"), SessionMode::deep, QStringLiteral("chapter two"),
                                SystemClock::instance().now(), plan, {kWriterID}, {});
    ASSERT_TRUE(JSONStore(dataDir).save(session, dataFile::activeSession()));
    launch();
    ASSERT_TRUE(eventually([&] { return lockIsHeld(lockPath) && !statusTitle().isEmpty(); }, 10000)) << context();
    const Instant resumed = SystemClock::instance().now();
    EXPECT_TRUE(eventually([&] { return probe.wmState(clockWindow) == 3; }, 5000)) << context();
    eventually([&] { return since(resumed) > 3.3; }, 5000);
    // Brought back from the task list: hidden again within a beat, counted, and shielded.
    QElapsedTimer restored;
    restored.start();
    probe.askToActivate(clockWindow);
    ASSERT_TRUE(eventually([&] { return shieldsCoverEveryMonitor(); }, 5000)) << context();
    const qint64 shieldMs = restored.elapsed();
    std::cout << "window that takes no input brought back to every shield seen by the probe: " << shieldMs << " ms\n";
    // A beat is a second; the probe's look at the program adds its own round.
    EXPECT_LT(shieldMs, 2500);
    EXPECT_TRUE(eventually([&] { return probe.wmState(clockWindow) == 3; }, 1500)) << "it stayed on the screen";
    EXPECT_TRUE(eventually([&] { return savedSession() && savedSession()->attempts == 1; }, 3000))
        << log().toStdString();
    EXPECT_TRUE(waitFor(textContains(QStringLiteral("Clock")), 3000).has_value()) << context();
    const Match field = both(ofClass(QStringLiteral("AppTextField")), inWindow(QStringLiteral("ShieldWindow")));
    const Match saveButton = both(ofClass(QStringLiteral("ClearTextButtonStyle")), text(en.save));
    const Match savedButton = both(ofClass(QStringLiteral("ClearTextButtonStyle")), text(en.saved));
    ASSERT_TRUE(waitFor(saveButton).has_value()) << context();
    const auto thoughts = [&] {
        QStringList texts;
        for (const Thought &t :
             JSONStore(dataDir).load<QList<Thought>>(dataFile::thoughts()).value_or(QList<Thought>()))
            texts << t.text;
        return texts;
    };

    // Saved with Return during the pause, then with the button once the way back is open:
    // each time the thought is kept and the button reads "Saved" for its while, over the
    // engine's ticks, and then goes back.
    struct Way {
        const char *name;
        QString thought;
        bool byButton;
    };
    for (const Way &way :
         {Way{"return", QStringLiteral("call the bank"), false}, Way{"button", QStringLiteral("buy stamps"), true}}) {
        SCOPED_TRACE(way.name);
        if (way.byButton) {
            ASSERT_TRUE(waitFor(both(ofClass(QStringLiteral("PatientReturnButton")), accessible(en.backToWork)), 15000)
                            .has_value())
                << context();
        }
        ASSERT_TRUE(click(field)) << context();
        type(way.thought);
        ASSERT_TRUE(eventually([&] { return find(both(field, text(way.thought))).has_value(); }, 3000)) << context();
        const auto saveAt = find(saveButton);
        ASSERT_TRUE(saveAt.has_value()) << context();
        QElapsedTimer sinceSave;
        sinceSave.start();
        if (way.byButton)
            clickAt(saveAt->center());
        else
            key(QStringLiteral("Return"));
        EXPECT_TRUE(waitFor(savedButton, 1500).has_value()) << context();
        // A second later, past the engine's next tick, it still reads "Saved" (asked only
        // while its two seconds surely last, however slow the machine).
        QTest::qWait(std::max(0, 1100 - int(sinceSave.elapsed())));
        if (sinceSave.elapsed() < 1500) {
            EXPECT_TRUE(find(savedButton).has_value()) << context();
        }
        EXPECT_TRUE(eventually([&] { return thoughts().contains(way.thought); }, 3000)) << context();
        screenshot(QStringLiteral("journey7-thought-saved-by-%1-en-dusk").arg(QLatin1String(way.name)));
        EXPECT_TRUE(find(both(field, text(QString()))).has_value()) << context();
        EXPECT_TRUE(waitFor(saveButton, 3000).has_value()) << context();
    }
    EXPECT_TRUE(shieldsCoverEveryMonitor());
}

// ---------------------------------------------------------------------------------------
// 8. Killed in the middle of a session with a shield up

TEST_F(JourneySession, KilledWithAShieldUpComesBackWithItAndRecordsTheSessionOnce)
{
    const AppStrings &de = AppStrings::forLanguage(AppLanguage::german);
    saveWorkProfiles();
    saveSettings(AppLanguage::german, ColorTheme::aurora);
    monitors_ = splitScreen();
    Probe probe;
    X11Client writer({"--class", "Writer", "--gtk-id", kWriterID});
    X11Client chatter({"--class", "Chatter", "--gtk-id", "org.example.Chatter"});
    ASSERT_TRUE(writer.isReady() && chatter.isReady());
    const xcb_window_t chatWindow = chatter.windows().first();

    const QList<Segment> plan{{SegmentKind::work, 12}, {SegmentKind::lockedBreak, 20}, {SegmentKind::work, 6}};
    const ActiveSession session(QStringLiteral("Writing"), SessionMode::pomodoro, QStringLiteral("Kapitel zwei"),
                                SystemClock::instance().now(), plan, {kWriterID}, {});
    ASSERT_TRUE(JSONStore(dataDir).save(session, dataFile::activeSession()));

    const qint64 first = launch();
    ASSERT_TRUE(eventually([&] { return lockIsHeld(lockPath) && !statusTitle().isEmpty(); }, 10000)) << context();
    // The title comes with the resume's first beat; reaches count from 3 s after the resume.
    const Instant resumed = SystemClock::instance().now();

    // A blocked reach: the warning, counted and saved.
    eventually([&] { return since(resumed) > 3.3; }, 5000);
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QString::number(chatWindow)});
    ASSERT_TRUE(eventually([&] { return shieldsCoverEveryMonitor(); }, 5000)) << context();
    EXPECT_TRUE(find(ofClass(QStringLiteral("PatientReturnButton"))).has_value()) << context();
    EXPECT_TRUE(eventually([&] { return savedSession() && savedSession()->attempts == 1; }, 3000));
    screenshot(QStringLiteral("journey8-warning-de-aurora"));

    // The locked break replaces it; killed under it.
    ASSERT_TRUE(waitFor(text(de.breakTime), 10000).has_value()) << context();
    EXPECT_TRUE(shieldsCoverEveryMonitor());
    screenshot(QStringLiteral("journey8-locked-break-de-aurora"));
    ASSERT_EQ(::kill(pid_t(first), SIGKILL), 0);
    ASSERT_TRUE(eventually([&] { return !processAlive(first); }, 3000));
    EXPECT_TRUE(eventually([&] { return noShields(); }, 3000));

    // The guard brings it back, windowless but for the shields, which return at once.
    ASSERT_TRUE(eventually([&] { return programPid(true) != 0; }, 8000)) << context();
    const qint64 second = programPid(true);
    ASSERT_TRUE(eventually([&] { return shieldsCoverEveryMonitor(); }, 8000)) << context();
    ASSERT_TRUE(find(text(de.breakTime)).has_value()) << context();
    EXPECT_LT(since(session.startedAt), 32) << "the relaunch came after the break";
    EXPECT_FALSE(find(named(QStringLiteral("mainWindow"))).has_value());
    EXPECT_EQ(probe.wmState(chatWindow), 3u);
    EXPECT_TRUE(history().isEmpty());
    screenshot(QStringLiteral("journey8-locked-break-again-de-aurora"));

    // The plan ends in the relaunched copy: one record, with the attempt made before the kill.
    ASSERT_TRUE(waitFor(text(de.done), 30000).has_value()) << context();
    screenshot(QStringLiteral("journey8-summary-de-aurora"));
    ASSERT_EQ(history().size(), 1) << log().toStdString();
    EXPECT_EQ(history().first().id, session.id);
    EXPECT_EQ(history().first().attempts, 1);
    EXPECT_EQ(history().first().outcome, SessionOutcome::completed);
    EXPECT_TRUE(processAlive(second));
    EXPECT_TRUE(eventually(
        [&] {
            return processesWith({QStringLiteral("--lock"), lockPath}).isEmpty();
        },
        8000))
        << "the guard outlived the session";
    EXPECT_EQ(log().count(QStringLiteral("session ended")), 1) << log().toStdString();
}

} // namespace
