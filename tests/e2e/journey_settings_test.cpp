// Two journeys through the real program: the settings page switches language and theme and
// every open window follows at once, kept across a restart; and a phone paired from the
// settings page is locked by a session and released when the user ends it.
#include "app/ui/app_strings.h"
#include "core/active_session.h"
#include "core/app_language.h"
#include "core/app_settings.h"
#include "core/color_theme.h"
#include "core/data_files.h"
#include "core/json_store.h"
#include "core/phone_pairing.h"
#include "core/phone_wire.h"
#include "core/segment.h"
#include "core/session_record.h"
#include "core/system_clock.h"
#include "tests/e2e/e2e_support.h"
#include "tests/e2e/program_fixture.h"
#include "tests/support/test_relay.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QUrl>
#include <QUrlQuery>
#include <csignal>
#include <gtest/gtest.h>

namespace {

using namespace e2e;

const AppStrings &fa = AppStrings::forLanguage(AppLanguage::persian);

QString themeName(const AppStrings &s, ColorTheme theme)
{
    switch (theme) {
    case ColorTheme::dusk: return s.themeDusk;
    case ColorTheme::dawn: return s.themeDawn;
    case ColorTheme::aurora: return s.themeAurora;
    }
    return {};
}

QString shotName(const QString &journey, const QString &step, AppLanguage language, ColorTheme theme)
{
    return QStringLiteral("%1-%2-%3-%4")
        .arg(journey, step, appLanguage::rawValue(language), colorTheme::rawValue(theme));
}

// A button with this text, not a label that happens to say the same.
Match button(const QString &title)
{
    return both(text(title), [](const UiNode &n) { return !n.className.contains(QLatin1String("Label")); });
}

// What the screen shows at one point, as the user's eye would take it.
QRgb screenPixel(QPoint p)
{
    return QGuiApplication::primaryScreen()->grabWindow(0, p.x(), p.y(), 1, 1).toImage().pixel(0, 0);
}

class Journey : public ProgramFixture {
protected:
    AppSettings storedSettings() const
    {
        return JSONStore(dataDir).load<AppSettings>(dataFile::settings()).value_or(AppSettings());
    }

    bool settingsFileSays(AppLanguage language, ColorTheme theme) const
    {
        const std::optional<AppSettings> s = JSONStore(dataDir).load<AppSettings>(dataFile::settings());
        return s && s->language == language && s->colorTheme == theme;
    }

    // Opens the status item's menu; the menu's entries are then on screen.
    bool openStatusMenu(const QString &entry)
    {
        if (!click(named(QStringLiteral("statusStrip"))))
            return false;
        return waitFor(both(ofClass(QStringLiteral("QAction")), text(entry)), 5000).has_value();
    }
    void closeMenus()
    {
        key(QStringLiteral("Escape"));
        waitGone(ofClass(QStringLiteral("QAction")), 3000);
    }
};

// ------------------------------------------------------------------ journey 6: settings

class SettingsJourney : public Journey {};

TEST_F(SettingsJourney, LanguageAndThemeFollowInEveryOpenWindowAndSurviveARestart)
{
    // A running session, so the floating timer is up beside the main window.
    QDir().mkpath(dataDir);
    const ActiveSession session(QStringLiteral("Writing"), SessionMode::pomodoro, QStringLiteral("chapter two"),
                                SystemClock::instance().now(), {Segment{SegmentKind::work, 25 * 60}}, {}, {});
    ASSERT_TRUE(JSONStore(dataDir).save(session, dataFile::activeSession()));
    launch();

    const Match timerView = named(QStringLiteral("floatingTimerView"));
    ASSERT_TRUE(waitFor(timerView, 15000)) << context();
    ASSERT_TRUE(waitFor(both(ofClass(QStringLiteral("QMainWindow")), named(QStringLiteral("mainWindow"))), 10000))
        << context();
    // The quick thought panel, opened from the timer, stays up while the user goes on.
    ASSERT_TRUE(click(button(fa.writeThought))) << context();
    const Match thoughtView = named(QStringLiteral("quickThoughtView"));
    const auto thoughtPanel = waitFor(thoughtView);
    ASSERT_TRUE(thoughtPanel) << context();
    // It opens over the middle of the screen; the user moves it up out of the way.
    const auto grip = find(both(ofClass(QStringLiteral("MoveGrip")),
                                [&](const UiNode &n) { return thoughtPanel->rect.contains(n.center()); }));
    ASSERT_TRUE(grip) << context();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QPoint topRight(screen.right() - 4 - thoughtPanel->rect.width(), 4);
    drag(grip->center(), grip->center() + topRight - thoughtPanel->rect.topLeft());
    ASSERT_TRUE(eventually(
        [&] {
            const auto moved = find(thoughtView);
            return moved && moved->rect.top() < 100;
        },
        3000))
        << context();
    ASSERT_TRUE(click(both(inWindow(QStringLiteral("QMainWindow")), accessible(fa.tabSettings)))) << context();
    ASSERT_TRUE(waitFor(both(ofClass(QStringLiteral("Segment")), text(QStringLiteral("English"))))) << context();
    EXPECT_FALSE(QFile::exists(dataDir + QStringLiteral("/settings.json"))) << "nothing was changed yet";

    // Where the language puts things, seen on the screen: the rail at the leading edge of
    // the main window, the grip at the leading edge of each panel; in a narrow upright panel,
    // whose grip stands in the middle, the first of its buttons at the leading side.
    const auto expectDirection = [&](AppLanguage language) {
        const bool rtl = appLanguage::isRightToLeft(language);
        const auto window = find(named(QStringLiteral("mainWindow")));
        const auto rail = find(ofClass(QStringLiteral("TabRail")));
        ASSERT_TRUE(window && rail) << context();
        EXPECT_EQ(rail->center().x() > window->center().x(), rtl) << context();
        for (const Match &panel : {timerView, thoughtView}) {
            const auto view = find(panel);
            ASSERT_TRUE(view) << context();
            const bool upright = view->rect.height() > view->rect.width();
            const auto leading =
                find(both(ofClass(upright ? QStringLiteral("WriteThoughtButton") : QStringLiteral("MoveGrip")),
                          [&](const UiNode &n) { return view->rect.contains(n.center()); }));
            ASSERT_TRUE(leading) << context();
            EXPECT_EQ(leading->center().x() > view->center().x(), rtl) << view->name.toStdString() << "\n" << context();
        }
    };
    // Every open window speaks the language at once.
    const auto expectLanguage = [&](AppLanguage language) {
        const AppStrings &s = AppStrings::forLanguage(language);
        ASSERT_TRUE(waitFor(both(inWindow(QStringLiteral("QMainWindow")), accessible(s.tabSettings)), 3000))
            << context();
        EXPECT_TRUE(find(both(inWindow(QStringLiteral("QMainWindow")), accessible(s.tabStart))));
        EXPECT_TRUE(find(both(ofClass(QStringLiteral("Segment")), both(text(appLanguage::nativeName(language)),
                                                                       [](const UiNode &n) { return n.checked; }))))
            << context();
        EXPECT_TRUE(find(both(ofClass(QStringLiteral("ThemeTile")), accessible(s.themeAurora)))) << context();
        EXPECT_TRUE(find(text(s.floatingEndSession))) << "floating timer\n" << context();
        EXPECT_TRUE(find(accessible(s.quickThoughtPlaceholder))) << "quick thought panel\n" << context();
        expectDirection(language);
    };

    // Sampled colours: the main window's page background and the timer panel's face. The
    // page's corner is background on every page and in both directions (the rail and the
    // column stand clear of it); the middle of its foot may be a card or a link.
    const auto colours = [&] {
        const auto window = find(named(QStringLiteral("mainWindow")));
        const auto timer = find(timerView);
        if (!window || !timer)
            return QList<QRgb>();
        return QList<QRgb>{screenPixel(window->rect.bottomLeft() + QPoint(6, -6)),
                           screenPixel(timer->rect.topLeft() + QPoint(timer->rect.width() / 2, 4))};
    };
    QMap<ColorTheme, QList<QRgb>> seen;

    ColorTheme theme = ColorTheme::dusk;
    AppLanguage language = AppLanguage::persian;
    expectLanguage(language);
    seen[theme] = colours();
    screenshot(shotName(QStringLiteral("settings"), QStringLiteral("page"), language, theme));

    for (ColorTheme nextTheme : {ColorTheme::dawn, ColorTheme::aurora, ColorTheme::dusk}) {
        // Every language in this theme: English, German, and back.
        for (AppLanguage nextLanguage : {AppLanguage::english, AppLanguage::german, AppLanguage::persian}) {
            ASSERT_TRUE(click(both(ofClass(QStringLiteral("Segment")), text(appLanguage::nativeName(nextLanguage)))))
                << context();
            language = nextLanguage;
            expectLanguage(language);
            EXPECT_TRUE(eventually([&] { return settingsFileSays(language, theme); }, 3000))
                << QJsonDocument(toJson(storedSettings()).toObject()).toJson().toStdString();
            screenshot(shotName(QStringLiteral("settings"), QStringLiteral("page"), language, theme));
        }
        const AppStrings &s = AppStrings::forLanguage(language);
        ASSERT_TRUE(click(both(ofClass(QStringLiteral("ThemeTile")), accessible(themeName(s, nextTheme)))))
            << context();
        theme = nextTheme;
        EXPECT_TRUE(eventually([&] { return settingsFileSays(language, theme); }, 3000));
        EXPECT_TRUE(waitFor(both(accessible(themeName(s, theme)), [](const UiNode &n) { return n.checked; }), 3000))
            << context();
        // The main window and the panel are painted in the new theme's colours.
        if (seen.contains(theme)) {
            EXPECT_TRUE(eventually([&] { return colours() == seen[theme]; }, 3000))
                << colorTheme::rawValue(theme).toStdString();
        } else {
            QTest::qWait(300);
            const QList<QRgb> now = colours();
            ASSERT_EQ(now.size(), 2) << context();
            for (const QList<QRgb> &other : std::as_const(seen)) {
                EXPECT_NE(now[0], other[0]) << "main window, " << colorTheme::rawValue(theme).toStdString();
                EXPECT_NE(now[1], other[1]) << "floating timer, " << colorTheme::rawValue(theme).toStdString();
            }
            seen[theme] = now;
        }
    }

    // The user settles on German and dawn.
    ASSERT_TRUE(click(both(ofClass(QStringLiteral("Segment")), text(appLanguage::nativeName(AppLanguage::german)))));
    const AppStrings &de = AppStrings::forLanguage(AppLanguage::german);
    ASSERT_TRUE(click(both(ofClass(QStringLiteral("ThemeTile")), accessible(de.themeDawn)))) << context();
    ASSERT_TRUE(eventually([&] { return settingsFileSays(AppLanguage::german, ColorTheme::dawn); }, 3000));

    // The program is killed; its guard brings it back, and it comes up as it was left.
    const qint64 first = programPid();
    ASSERT_NE(first, 0);
    ::kill(pid_t(first), SIGKILL);
    ASSERT_TRUE(waitGone(thoughtView, 5000));
    ASSERT_TRUE(eventually([&] { return programPid(true) != 0; }, 12000)) << context();
    ASSERT_TRUE(waitFor(timerView, 15000)) << context();
    EXPECT_TRUE(waitFor(text(de.floatingEndSession), 3000)) << context();
    ASSERT_TRUE(openStatusMenu(de.menuOpen)) << context();
    ASSERT_TRUE(click(both(ofClass(QStringLiteral("QAction")), text(de.menuOpen)))) << context();
    ASSERT_TRUE(waitFor(both(inWindow(QStringLiteral("QMainWindow")), accessible(de.tabSettings)), 10000)) << context();
    EXPECT_TRUE(eventually([&] { return colours() == seen[ColorTheme::dawn]; }, 3000))
        << "the windows are painted in dawn again";
    screenshot(
        shotName(QStringLiteral("settings"), QStringLiteral("restarted"), AppLanguage::german, ColorTheme::dawn));
    EXPECT_TRUE(settingsFileSays(AppLanguage::german, ColorTheme::dawn));
}

// ------------------------------------------------------------------ journey 7: the phone

// The phone's side of the link, speaking through the relay on this machine.
struct TestPhone {
    TestRelay &relay;
    PhonePairing pairing;

    void say(const QByteArray &message) const
    {
        relay.publish(pairing.statusTopic(), *PhoneWire::seal(message, pairing.key, PhoneWire::fromPhone));
    }
    // The commands the desktop sent, opened with the pairing key.
    QList<QJsonObject> commands() const
    {
        QList<QJsonObject> out;
        for (const TestRelay::Message &m : relay.messages(pairing.commandTopic()))
            if (const auto plain = PhoneWire::open(m.text, pairing.key, PhoneWire::toPhone))
                out.append(QJsonDocument::fromJson(*plain).object());
        return out;
    }
};

// The pairing link as a phone's camera reads it off the screen.
std::optional<PhonePairing> scanPairingCode(const QRect &onScreen)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("code.png"));
    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0, onScreen.x(), onScreen.y(), onScreen.width(),
                                                                      onScreen.height());
    if (!shot.save(file))
        return std::nullopt;
    QProcess zbar;
    zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), file});
    if (!zbar.waitForFinished(10000) || zbar.exitCode() != 0)
        return std::nullopt;
    const QUrl link(QString::fromUtf8(zbar.readAllStandardOutput()).trimmed());
    if (link.scheme() != QLatin1String("sorvanel") || link.host() != QLatin1String("pair"))
        return std::nullopt;
    const QUrlQuery query(link);
    const auto id = PhoneWire::data(query.queryItemValue(QStringLiteral("id")));
    const auto key = PhoneWire::data(query.queryItemValue(QStringLiteral("k")));
    if (!id || !key)
        return std::nullopt;
    return PhonePairing(*id, *key);
}

class PhoneJourney : public Journey {
protected:
    TestRelay relay;

    void SetUp() override
    {
        Journey::SetUp();
        // The program finds the relay through its environment, which launch() passes on.
        qputenv("SORVANEL_RELAY_URL", relay.url().toString().toUtf8());
    }
    void TearDown() override
    {
        qunsetenv("SORVANEL_RELAY_URL");
        Journey::TearDown();
    }
};

TEST_F(PhoneJourney, PairedFromTheCardLockedBySessionAndReleasedWhenTheUserEndsIt)
{
    // A user who reads English and chose the aurora theme; the rest is as it came.
    const AppLanguage language = AppLanguage::english;
    const ColorTheme theme = ColorTheme::aurora;
    const AppStrings &en = AppStrings::forLanguage(language);
    AppSettings settings;
    settings.language = language;
    settings.colorTheme = theme;
    QDir().mkpath(dataDir);
    ASSERT_TRUE(JSONStore(dataDir).save(settings, dataFile::settings()));
    launch();

    // 1. Settings, "connect phone": the card shows the code to scan.
    ASSERT_TRUE(click(both(inWindow(QStringLiteral("QMainWindow")), accessible(en.tabSettings)), 15000)) << context();
    ASSERT_TRUE(click(button(en.phoneConnect))) << context();
    const auto plate = waitFor(ofClass(QStringLiteral("QRPlate")));
    ASSERT_TRUE(plate) << context();
    EXPECT_TRUE(find(text(en.phoneWaiting))) << context();
    screenshot(shotName(QStringLiteral("phone"), QStringLiteral("pairing-card"), language, theme));

    // 2. The phone scans it and says hello on the pairing's own topic.
    std::optional<PhonePairing> scanned;
    ASSERT_TRUE(eventually([&] { return (scanned = scanPairingCode(plate->rect)).has_value(); }, 5000))
        << "the code on the screen does not read as a pairing link";
    const TestPhone phone{relay, *scanned};
    ASSERT_TRUE(eventually([&] { return relay.openStreams(phone.pairing.statusTopic()) == 1; }, 10000)) << context();
    phone.say(R"({"type":"hello"})");
    ASSERT_TRUE(waitFor(button(en.phoneDisconnect), 10000)) << context();
    EXPECT_TRUE(waitGone(ofClass(QStringLiteral("QRPlate")), 3000));
    EXPECT_TRUE(log().contains(QStringLiteral("phone paired"))) << context();

    // 3. "Lock phone too" on: kept in the settings file.
    ASSERT_TRUE(click(both(ofClass(QStringLiteral("AppToggle")), accessible(en.phoneLockToo)))) << context();
    ASSERT_TRUE(eventually([&] { return storedSettings().lockPhoneToo; }, 3000)) << context();
    screenshot(shotName(QStringLiteral("phone"), QStringLiteral("paired"), language, theme));

    // 4. A session from the start page: the phone is told to lock for it.
    ASSERT_TRUE(click(both(inWindow(QStringLiteral("QMainWindow")), accessible(en.tabStart)))) << context();
    // Pomodoro: its way out of a session asks for the shorter wait.
    ASSERT_TRUE(click(both(ofClass(QStringLiteral("Segment")), text(en.modePomodoro)))) << context();
    ASSERT_TRUE(waitFor(both(text(en.modePomodoro), [](const UiNode &n) { return n.checked; }), 3000)) << context();
    ASSERT_TRUE(click(both(ofClass(QStringLiteral("AppTextField")), accessible(en.goalHeading)))) << context();
    type(QStringLiteral("Chapter two"));
    ASSERT_TRUE(click(button(en.startSession))) << context();
    const QString sessionFile = dataDir + QStringLiteral("/active-session.json");
    ASSERT_TRUE(eventually([&] { return QFile::exists(sessionFile); }, 5000)) << context();
    const std::optional<ActiveSession> session = JSONStore(dataDir).load<ActiveSession>(dataFile::activeSession());
    ASSERT_TRUE(session) << context();
    EXPECT_EQ(session->intent, QStringLiteral("Chapter two"));
    const QString id = session->id.toString(QUuid::WithoutBraces).toUpper();
    ASSERT_TRUE(eventually([&] { return phone.commands().size() == 1; }, 10000)) << context();
    EXPECT_EQ(phone.commands().first().value(QStringLiteral("type")).toString(), QStringLiteral("start"));
    EXPECT_EQ(phone.commands().first().value(QStringLiteral("id")).toString(), id);

    // Before the phone answers, the status menu says the lock is on its way.
    ASSERT_TRUE(openStatusMenu(en.phoneLocking)) << context();
    screenshot(shotName(QStringLiteral("phone"), QStringLiteral("menu-locking"), language, theme));
    closeMenus();

    // 5. The phone locks; the status menu says so.
    phone.say(QByteArray(R"({"type":"locked","id":")") + id.toLatin1() + "\"}");
    ASSERT_TRUE(eventually([&] { return log().contains(QStringLiteral("phone locked")); }, 10000)) << context();
    ASSERT_TRUE(openStatusMenu(en.phoneLockedNow)) << context();
    const auto lockLine = find(both(ofClass(QStringLiteral("QAction")), text(en.phoneLockedNow)));
    ASSERT_TRUE(lockLine);
    EXPECT_FALSE(lockLine->enabled) << "a status line, not an entry";
    screenshot(shotName(QStringLiteral("phone"), QStringLiteral("menu-locked"), language, theme));

    // 6. The user ends the session from the menu: a reason, the wait, then "end".
    ASSERT_TRUE(click(both(ofClass(QStringLiteral("QAction")), text(en.menuEndSession)))) << context();
    ASSERT_TRUE(waitFor(text(en.endQuestion), 5000)) << context();
    type(QStringLiteral("The chapter is done early"));
    screenshot(shotName(QStringLiteral("phone"), QStringLiteral("exit-wait"), language, theme));
    const Match end = both(inWindow(QStringLiteral("ShieldWindow")),
                           both(button(en.endSession), [](const UiNode &n) { return n.enabled; }));
    EXPECT_FALSE(find(end)) << "the way out opens only after the wait";
    ASSERT_TRUE(waitFor(end, 75000)) << context();
    screenshot(shotName(QStringLiteral("phone"), QStringLiteral("exit-open"), language, theme));
    ASSERT_TRUE(click(end)) << context();
    EXPECT_EQ(session->mode, SessionMode::pomodoro);

    // The phone is released: it receives the end of the same session.
    ASSERT_TRUE(eventually([&] { return phone.commands().size() == 2; }, 10000)) << context();
    EXPECT_EQ(phone.commands().last().value(QStringLiteral("type")).toString(), QStringLiteral("end"));
    EXPECT_EQ(phone.commands().last().value(QStringLiteral("id")).toString(), id);
    EXPECT_TRUE(eventually([&] { return !QFile::exists(sessionFile); }, 5000));
    const auto history = JSONStore(dataDir).load<QList<SessionRecord>>(dataFile::history());
    ASSERT_TRUE(history && history->size() == 1) << context();
    EXPECT_EQ(history->first().outcome, SessionOutcome::aborted);
    // With no session the menu has no lock line left.
    ASSERT_TRUE(openStatusMenu(en.menuQuit)) << context();
    EXPECT_FALSE(find(text(en.phoneLockedNow))) << context();
    screenshot(shotName(QStringLiteral("phone"), QStringLiteral("ended-menu"), language, theme));
    closeMenus();
    EXPECT_FALSE(log().contains(PhoneWire::base64URL(phone.pairing.key)));
}

} // namespace
