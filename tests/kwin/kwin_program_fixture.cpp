#include "tests/kwin/kwin_program_fixture.h"

#include <QTest>
#include <algorithm>

namespace kwintest {

namespace {

const QString kObserverBus = QStringLiteral("kwin-program-observer");

} // namespace

void KWinProgramFixture::startDesktop(bool xwayland)
{
    ASSERT_TRUE(kwin.start(xwayland)) << qPrintable(kwin.problem());
    const QProcessEnvironment env = kwin.environment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR", "DBUS_SESSION_BUS_ADDRESS"})
        qputenv(name, env.value(QLatin1String(name)).toLocal8Bit());
    if (!xwayland) {
        qunsetenv("DISPLAY");
        needsXDisplay = false;
    }
    qunsetenv("XAUTHORITY");
    qputenv("XDG_SESSION_TYPE", "wayland");
    qputenv("XDG_CURRENT_DESKTOP", "KDE");
    ProgramFixture::SetUp();
    platform::KWinScriptWorkspace::Options options;
    options.bus = kwin.connect(kObserverBus);
    options.scriptDirectory = scripts.path();
    options.scriptPrefix = QStringLiteral("program-observer");
    options.applicationDirs = {QStringLiteral("/nonexistent")};
    observer = platform::KWinScriptWorkspace::create(options);
    ASSERT_TRUE(observer);
    observer->setSessionRunning(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return observer->isConnected(); }, 30000));
}

void KWinProgramFixture::TearDown()
{
    ProgramFixture::TearDown();
    for (QProcess *p : {&blocked, &allowed})
        if (p->state() != QProcess::NotRunning) {
            p->kill();
            p->waitForFinished(5000);
        }
    observer.reset();
    QDBusConnection::disconnectFromBus(kObserverBus);
}

bool KWinProgramFixture::startApp(QProcess &p, const QString &id, const QString &title)
{
    QProcessEnvironment env = kwin.environment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(SORVANEL_TEST_BIN_DIR "/wayland_test_window"), {id, title});
    return QTest::qWaitFor([&] { return !observer->runningApplications(id).isEmpty(); }, 30000);
}

std::optional<bool> KWinProgramFixture::hidden(const QString &id) const
{
    const QList<platform::RunningApp> apps = observer->runningApplications(id);
    if (apps.isEmpty())
        return std::nullopt;
    return std::all_of(apps.cbegin(), apps.cend(), [](const platform::RunningApp &a) { return a.isHidden; });
}

bool KWinProgramFixture::inFront(qint64 pid) const
{
    const std::optional<platform::RunningApp> front = observer->frontmostApplication();
    return front && front->pid == pid;
}

} // namespace kwintest
