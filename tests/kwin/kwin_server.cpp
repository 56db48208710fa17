/*
 * Runs a session bus and a headless KWin of the test's own under one runtime directory, and types
 * into KWin over a Wayland connection. start() prepares the directory (bus, desktop entry, a copy
 * of KWin, the script that tells the display), and startKWin() launches KWin and waits until it
 * can be used. environment() gives KWin and its clients the same base variables, with the X
 * display added once startKWin() has read it. KWin lives on the bus, so the bus is started first
 * and ended after it.
 */
#include "tests/kwin/kwin_server.h"

#include "fake-input-client-protocol.h"
#include "tests/support/compositor_root.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QTest>
#include <cstring>
#include <wayland-client.h>

namespace kwintest {

namespace {
const char kSocket[] = "kwin-test";
}

// KWin's own input for tests and remote input, on a Wayland connection of the test's own.
struct KWinServer::Keyboard {
    wl_display *display = nullptr;
    wl_registry *registry = nullptr;
    org_kde_kwin_fake_input *input = nullptr;

    // connect() can fail half way, so each part is checked; the display goes last because the
    // other two belong to it.
    ~Keyboard()
    {
        if (input)
            org_kde_kwin_fake_input_destroy(input);
        if (registry)
            wl_registry_destroy(registry);
        if (display)
            wl_display_disconnect(display);
    }
    bool connect(const QString &socket)
    {
        display = wl_display_connect(socket.toLocal8Bit().constData());
        if (!display)
            return false;
        registry = wl_display_get_registry(display);
        // Static because libwayland keeps the pointer to the listener, not a copy.
        static const wl_registry_listener listener = {
            [](void *data, wl_registry *registry, uint32_t name, const char *interface, uint32_t version) {
                auto *self = static_cast<Keyboard *>(data);
                // Key requests came with version 4 of the interface, so an older one counts as
                // absent; a newer one is still bound at 4.
                if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && version >= 4)
                    self->input = static_cast<org_kde_kwin_fake_input *>(
                        wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 4));
            },
            [](void *, wl_registry *, uint32_t) {}};
        wl_registry_add_listener(registry, &listener, this);
        // The round trip returns after the server has announced its globals and the listener has
        // seen them, so a null input here means that KWin does not offer a usable interface.
        if (wl_display_roundtrip(display) < 0 || !input)
            return false;
        org_kde_kwin_fake_input_authenticate(input, "Sorvanel tests", "typing as the user");
        return wl_display_roundtrip(display) >= 0;
    }
    // Takes evdev key codes and releases each key before the next is pressed: N, O goes out as N
    // down, N up, O down, O up. The round trip waits until KWin has taken the requests, not until
    // a window shows the text.
    bool type(const QList<int> &keys)
    {
        for (const int key : keys) {
            org_kde_kwin_fake_input_keyboard_key(input, uint32_t(key), 1);
            org_kde_kwin_fake_input_keyboard_key(input, uint32_t(key), 0);
        }
        return wl_display_roundtrip(display) >= 0;
    }
};

KWinServer::KWinServer() = default;

KWinServer::~KWinServer()
{
    keyboard_.reset();
    stopKWin();
    if (bus_) {
        bus_->terminate();
        bus_->waitForFinished(5000);
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("kwin-test-probe"));
}

QProcessEnvironment KWinServer::environment() const
{
    // Starts empty rather than from the process's own environment, so that no variable of the
    // desktop the tests run in is passed on.
    QProcessEnvironment env;
    env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/local/bin:/usr/bin:/bin"));
    env.insert(QStringLiteral("HOME"), runtime_.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), runtime_.path() + QStringLiteral("/config"));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress_);
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    env.insert(QStringLiteral("WAYLAND_DISPLAY"), QLatin1String(kSocket));
    if (!x11Display_.isEmpty()) {
        env.insert(QStringLiteral("DISPLAY"), x11Display_);
        env.insert(QStringLiteral("XAUTHORITY"), xauthority_);
    }
    return env;
}

bool KWinServer::start(bool xwayland)
{
    xwayland_ = xwayland;
    if (!runtime_.isValid())
        return false;
    QFile::setPermissions(runtime_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    busAddress_ = QStringLiteral("unix:path=") + runtime_.path() + QStringLiteral("/bus");
    bus_ = std::make_unique<QProcess>();
    bus_->setProgram(QStringLiteral("dbus-daemon"));
    bus_->setArguments({QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                        QStringLiteral("--address=") + busAddress_});
    bus_->start();
    if (!QTest::qWaitFor([&] { return QFile::exists(runtime_.path() + QStringLiteral("/bus")); }, 10000)) {
        problem_ = QStringLiteral("the session bus did not start");
        return false;
    }
    QDir().mkpath(runtime_.path() + QStringLiteral("/kwin"));
    // KWin lends its fake-input interface only to programs whose desktop entry asks for it:
    // this one, to type as the user.
    const QString entries = runtime_.path() + QStringLiteral("/.local/share/applications");
    QDir().mkpath(entries);
    QFile entry(entries + QStringLiteral("/sorvanel-test-typist.desktop"));
    if (!entry.open(QIODevice::WriteOnly))
        return false;
    entry.write("[Desktop Entry]\nType=Application\nName=Typist\nNoDisplay=true\nExec=");
    entry.write(QCoreApplication::applicationFilePath().toLocal8Bit());
    entry.write("\nX-KDE-Wayland-Interfaces=org_kde_kwin_fake_input\n");
    entry.close();
    const QString copy = runtime_.path() + QStringLiteral("/kwin/kwin_wayland");
    if (!QFile::copy(compositorRoot::file(QStringLiteral("/usr/bin/kwin_wayland")), copy)) {
        problem_ = QStringLiteral("kwin_wayland is not installed: run scripts/setup");
        return false;
    }
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::ExeOwner);
    // KWin starts this once its X server takes clients: it tells the test the display KWin
    // chose and the key to it.
    QFile tell(runtime_.path() + QStringLiteral("/kwin/tell-display"));
    if (!tell.open(QIODevice::WriteOnly))
        return false;
    // Written under another name and then renamed, so that startKWin(), which waits for the file
    // to exist, cannot read it half written.
    tell.write("#!/bin/sh\nprintf '%s\\n%s\\n' \"$DISPLAY\" \"$XAUTHORITY\" > \"$XDG_RUNTIME_DIR/display.part\"\n"
               "mv \"$XDG_RUNTIME_DIR/display.part\" \"$XDG_RUNTIME_DIR/display\"\n");
    tell.close();
    tell.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return startKWin();
}

bool KWinServer::startKWin()
{
    kwin_ = std::make_unique<QProcess>();
    QProcessEnvironment env = environment();
    // KWin 6 run from the Debian 13 root does not lend its fake input by the desktop entry
    // below to a test program outside that root: the test's own KWin lends it to every client.
    env.insert(QStringLiteral("KWIN_WAYLAND_NO_PERMISSION_CHECKS"), QStringLiteral("1"));
    kwin_->setProcessEnvironment(env);
    kwin_->setProcessChannelMode(QProcess::MergedChannels);
    QStringList arguments{QStringLiteral("--virtual"), QStringLiteral("--width"), QStringLiteral("1280"),
                          QStringLiteral("--height"),  QStringLiteral("720"),     QStringLiteral("--socket"),
                          QLatin1String(kSocket)};
    const QString told = runtime_.path() + QStringLiteral("/display");
    // A file left by an earlier KWin would end the wait below at once with the old display.
    QFile::remove(told);
    x11Display_.clear();
    if (xwayland_)
        arguments << QStringLiteral("--xwayland") << runtime_.path() + QStringLiteral("/kwin/tell-display");
    const compositorRoot::Command command =
        compositorRoot::command(runtime_.path() + QStringLiteral("/kwin/kwin_wayland"), arguments);
    kwin_->setProgram(command.program);
    kwin_->setArguments(command.arguments);
    kwin_->start();
    QDBusConnection probe = QDBusConnection::connectToBus(busAddress_, QStringLiteral("kwin-test-probe"));
    const bool up = QTest::qWaitFor(
        [&] {
            // An exit ends the wait too, rather than letting it run for the full minute, so the
            // state is checked again afterwards. Ready means both the name on the bus and the
            // socket that clients connect to.
            return kwin_->state() == QProcess::NotRunning
                   || (probe.interface()->isServiceRegistered(QStringLiteral("org.kde.KWin"))
                       && QFile::exists(runtime_.path() + QLatin1Char('/') + QLatin1String(kSocket)));
        },
        60000);
    if (!up || kwin_->state() == QProcess::NotRunning) {
        problem_ = QStringLiteral("KWin did not start: ") + QString::fromLocal8Bit(kwin_->readAll().right(3000));
        return false;
    }
    if (xwayland_) {
        if (!QTest::qWaitFor([&] { return QFile::exists(told) || kwin_->state() == QProcess::NotRunning; }, 60000)
            || kwin_->state() == QProcess::NotRunning) {
            problem_ = QStringLiteral("KWin's X server did not start: ")
                       + QString::fromLocal8Bit(kwin_->readAll().right(3000));
            return false;
        }
        QFile f(told);
        f.open(QIODevice::ReadOnly);
        // Line one is the display and line two the key file: ":1", a line break and "/tmp/key"
        // give those two values. value() yields an empty string for a line that is not there.
        const QStringList lines = QString::fromLocal8Bit(f.readAll()).split(QLatin1Char('\n'));
        x11Display_ = lines.value(0);
        xauthority_ = lines.value(1);
    }
    // A keyboard connected to an earlier KWin is of no use with this one; type() connects anew.
    keyboard_.reset();
    return true;
}

QString KWinServer::output()
{
    // readAll() empties the process's buffer, so the text is gathered in output_ and what was
    // gathered is still there after stopKWin().
    if (kwin_)
        output_ += kwin_->readAll();
    return QString::fromLocal8Bit(output_.right(4000));
}

// Connects at the first call and keeps the connection; a failed one is dropped, so that the next
// call tries again.
bool KWinServer::type(const QList<int> &keys)
{
    if (!keyboard_) {
        keyboard_ = std::make_unique<Keyboard>();
        if (!keyboard_->connect(runtime_.path() + QLatin1Char('/') + QLatin1String(kSocket))) {
            keyboard_.reset();
            return false;
        }
    }
    return keyboard_->type(keys);
}

// Asks KWin to end and kills it if it has not done so in ten seconds. Without a process it only
// drops the keyboard, so the destructor can call it after a failed start.
void KWinServer::stopKWin()
{
    keyboard_.reset();
    if (!kwin_)
        return;
    kwin_->terminate();
    if (!kwin_->waitForFinished(10000)) {
        kwin_->kill();
        kwin_->waitForFinished(5000);
    }
    kwin_.reset();
}

// Qt keeps connections by name for the whole process: a name in use gives back the connection
// already open, so callers pick their own and close it with disconnectFromBus().
QDBusConnection KWinServer::connect(const QString &name) const
{
    return QDBusConnection::connectToBus(busAddress_, name);
}

std::unique_ptr<QProcess> KWinServer::startClient(const QStringList &arguments) const
{
    auto p = std::make_unique<QProcess>();
    p->setProcessEnvironment(environment());
    p->setProgram(QStringLiteral(SORVANEL_TEST_BIN_DIR "/wayland_test_client"));
    p->setArguments(arguments);
    p->start();
    const bool ready = QTest::qWaitFor([&] { return p->canReadLine() || p->state() == QProcess::NotRunning; }, 30000);
    // The first line is read off here. A client that ends without a word, stays silent or says
    // something else gives null, and the QProcess destructor kills it if it still runs.
    if (!ready || !p->readLine().startsWith("ready"))
        return nullptr;
    return p;
}

} // namespace kwintest
