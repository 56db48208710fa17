#include "tests/e2e/program_fixture.h"

#include "tests/e2e/e2e_support.h"
#include "tests/support/screenshots.h"

#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QMap>
#include <QPainter>
#include <QPixmap>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <xcb/xcb.h>

namespace e2e {

void ProgramFixture::SetUp()
{
    if (needsXDisplay) {
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "run under scripts/with-x11";
    }
    ASSERT_TRUE(home.isValid());
    dataDir = home.path() + QStringLiteral("/data/Sorvanel");
    configDir = home.path() + QStringLiteral("/config");
    lockPath = dataDir + QStringLiteral("/instance.lock");
    agentPath = configDir + QStringLiteral("/autostart/sorvanel-watchdog.desktop");
    probePath = home.path() + QStringLiteral("/ui-probe");
    QDir().mkpath(home.path() + QStringLiteral("/data"));
    QDir().mkpath(configDir);
}

namespace {

// The last `count` lines of a text, whole.
QString lastLines(const QString &text, int count)
{
    QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (lines.size() > count)
        lines = lines.mid(lines.size() - count);
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace

void ProgramFixture::keepFailureBrief() const
{
    // A failed journey leaves a few lines in the build folder that the test command prints
    // again after its summary, where a long run's log is still read in full.
    const QString dir = QStringLiteral(SORVANEL_TEST_BUILD_DIR "/test-failures");
    QDir().mkpath(dir);
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString name =
        test ? QString::fromUtf8(test->test_suite_name()) + QLatin1Char('.') + QString::fromUtf8(test->name())
             : QStringLiteral("unknown");
    QString brief = QStringLiteral("=== ") + name + QStringLiteral("\n--- events.log, last lines\n")
                    + lastLines(log(), 14) + QStringLiteral("--- program output, last lines\n") + lastLines(output(), 6)
                    + QStringLiteral("--- texts on screen, by window\n");
    QMap<QString, QStringList> texts;
    for (const UiNode &n : widgets())
        if (!n.text.isEmpty() && texts[n.windowClass].size() < 8)
            texts[n.windowClass].append(n.text.left(40));
    for (auto it = texts.cbegin(); it != texts.cend(); ++it)
        brief += it.key() + QStringLiteral(": ") + it.value().join(QStringLiteral(" | ")) + QLatin1Char('\n');
    QString fileName = name;
    fileName.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_.-]")), QStringLiteral("_"));
    QFile file(dir + QLatin1Char('/') + fileName + QStringLiteral(".txt"));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(brief.toUtf8());
}

void ProgramFixture::TearDown()
{
    if (HasFailure())
        keepFailureBrief();
    // The toolkit must take the program's own main thread for its main thread, not one of
    // the helpers the start runs beside it; it says so when it does not.
    EXPECT_FALSE(output().contains(QStringLiteral("not created in the main() thread"))) << output().toStdString();
    // The program, its relaunches and their guards, whatever state the test left.
    for (qint64 pid : processesWith({QStringLiteral("--lock"), lockPath}))
        ::kill(pid_t(pid), SIGKILL);
    for (qint64 pid : started)
        ::kill(pid_t(pid), SIGKILL);
    for (qint64 pid : processesWith({kProgram}))
        if (environmentOf(pid).contains(home.path().toLocal8Bit()))
            ::kill(pid_t(pid), SIGKILL);
    eventually([&] { return !lockIsHeld(lockPath); }, 3000);
}

QProcessEnvironment ProgramFixture::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configDir);
    env.insert(QStringLiteral("SORVANEL_UI_PROBE"), probePath);
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    for (auto it = programEnvironment.cbegin(); it != programEnvironment.cend(); ++it) {
        if (it.value().isEmpty())
            env.remove(it.key());
        else
            env.insert(it.key(), it.value());
    }
    return env;
}

qint64 ProgramFixture::launch(const QStringList &arguments)
{
    QProcess p;
    p.setProgram(kProgram);
    p.setArguments(arguments);
    p.setProcessEnvironment(environment());
    p.setStandardOutputFile(home.path() + QStringLiteral("/program.log"), QIODevice::Append);
    p.setStandardErrorFile(home.path() + QStringLiteral("/program.log"), QIODevice::Append);
    qint64 pid = 0;
    EXPECT_TRUE(p.startDetached(&pid));
    started.append(pid);
    return pid;
}

qint64 ProgramFixture::programPid(bool watchdog)
{
    QStringList words{kProgram};
    if (watchdog)
        words << QStringLiteral("--watchdog");
    // The guard's own arguments name the program and "--watchdog" too: it is not the program.
    const QList<qint64> guards = processesWith({QStringLiteral("--lock"), lockPath});
    for (qint64 pid : processesWith(words))
        if (!guards.contains(pid) && environmentOf(pid).contains(home.path().toLocal8Bit()) && startedAs(pid, kProgram))
            return pid;
    return 0;
}

bool ProgramFixture::keepsAnswering(qint64 pid, int ms) const
{
    QElapsedTimer running;
    running.start();
    bool answering = true;
    eventually(
        [&] {
            answering = processAlive(pid) && !widgets().isEmpty();
            return !answering || running.elapsed() >= ms;
        },
        ms + 30000);
    return answering && running.elapsed() >= ms;
}

QString ProgramFixture::log() const
{
    QFile f(dataDir + QStringLiteral("/events.log"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QString ProgramFixture::output() const
{
    QFile f(home.path() + QStringLiteral("/program.log"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QList<UiNode> ProgramFixture::widgets() const
{
    QLocalSocket socket;
    socket.connectToServer(probePath);
    if (!socket.waitForConnected(1000))
        return {};
    socket.write("widgets\n");
    QByteArray answer;
    while (!answer.endsWith('\n')) {
        if (!socket.waitForReadyRead(3000))
            return {};
        answer += socket.readAll();
    }
    QList<UiNode> nodes;
    for (const QJsonValue &v : QJsonDocument::fromJson(answer).array())
        nodes.append(UiNode::fromJson(v.toObject()));
    return nodes;
}

std::optional<UiNode> ProgramFixture::find(const Match &m) const
{
    for (const UiNode &n : widgets())
        if (m(n))
            return n;
    return std::nullopt;
}

QList<UiNode> ProgramFixture::findAll(const Match &m) const
{
    QList<UiNode> found;
    for (const UiNode &n : widgets())
        if (m(n))
            found.append(n);
    return found;
}

std::optional<UiNode> ProgramFixture::waitFor(const Match &m, int ms) const
{
    std::optional<UiNode> found;
    eventually([&] { return (found = find(m)).has_value(); }, ms);
    return found;
}

bool ProgramFixture::waitGone(const Match &m, int ms) const
{
    return eventually([&] { return !find(m).has_value(); }, ms);
}

void ProgramFixture::clickAt(QPoint p, int button) const
{
    // "mousemove --sync" waits for a motion that never comes when the pointer is already there.
    if (QCursor::pos() == p) {
        QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("click"), QString::number(button)});
        return;
    }
    QProcess::execute(QStringLiteral("xdotool"),
                      {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(p.x()),
                       QString::number(p.y()), QStringLiteral("click"), QString::number(button)});
}

bool ProgramFixture::click(const Match &m, int ms) const
{
    QElapsedTimer clock;
    clock.start();
    std::optional<UiNode> n = waitFor(m, ms);
    if (!n)
        return false;
    // A page that has just come up may still be placing its widgets: the click goes where
    // the widget is seen twice in a row, so it never lands where the widget was a moment ago.
    for (;;) {
        QTest::qWait(40);
        const std::optional<UiNode> again = find(m);
        if (again && again->rect == n->rect)
            break;
        if (clock.elapsed() > ms)
            return false;
        if (again)
            n = again;
    }
    clickAt(n->center());
    return true;
}

namespace {

// Gives every character of the text that the keyboard map lacks a key of its own, and
// leaves it there. Left to itself, xdotool maps such a character for one key press and
// restores the map at once; a program that reads the map after the restore gets another
// character or none (Persian text lost letters that way).
void keepKeysFor(const QString &text)
{
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    const xcb_setup_t *setup = xcb_connection_has_error(c) ? nullptr : xcb_get_setup(c);
    xcb_get_keyboard_mapping_reply_t *map = nullptr;
    if (setup)
        map = xcb_get_keyboard_mapping_reply(
            c, xcb_get_keyboard_mapping(c, setup->min_keycode, setup->max_keycode - setup->min_keycode + 1), nullptr);
    if (!map) {
        xcb_disconnect(c);
        return;
    }
    const int perKey = map->keysyms_per_keycode;
    const xcb_keysym_t *syms = xcb_get_keyboard_mapping_keysyms(map);
    QList<xcb_keysym_t> keys(syms, syms + xcb_get_keyboard_mapping_keysyms_length(map));
    std::free(map);
    const qsizetype count = perKey > 0 ? keys.size() / perKey : 0;
    qsizetype spare = 0;
    bool changed = false;
    for (const uint cp : text.toUcs4()) {
        const xcb_keysym_t sym = cp < 0x100 ? cp : (0x01000000 | cp);
        if (cp < 0x20 || keys.contains(sym))
            continue;
        // The next key with nothing on it.
        while (spare < count
               && std::any_of(keys.begin() + spare * perKey, keys.begin() + (spare + 1) * perKey,
                              [](xcb_keysym_t k) { return k != 0; }))
            ++spare;
        if (spare >= count)
            break;
        for (int i = 0; i < perKey; ++i)
            keys[spare * perKey + i] = sym;
        xcb_change_keyboard_mapping(c, 1, xcb_keycode_t(setup->min_keycode + spare), uint8_t(perKey),
                                    keys.constData() + spare * perKey);
        changed = true;
    }
    if (changed) {
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        // The program reads the new map when it hears of the change.
        QTest::qWait(200);
    }
    xcb_disconnect(c);
}

} // namespace

void ProgramFixture::type(const QString &text) const
{
    keepKeysFor(text);
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"),
                                                  QStringLiteral("30"), QStringLiteral("--"), text});
}

void ProgramFixture::key(const QString &keys) const
{
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("--"), keys});
}

void ProgramFixture::screenshot(const QString &name) const
{
    const QString dir = screenshots::directory();
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir + QStringLiteral("/journeys"));
    // Let the last input's repaint reach the server first.
    QTest::qWait(150);
    // Every screen in its place: with several monitors the X screen is shared among them.
    const QRect whole = QGuiApplication::primaryScreen()->virtualGeometry();
    QPixmap shot(whole.size());
    shot.fill(Qt::black);
    QPainter painter(&shot);
    for (QScreen *screen : QGuiApplication::screens())
        painter.drawPixmap(screen->geometry().topLeft() - whole.topLeft(), screen->grabWindow(0));
    painter.end();
    screenshots::keep(shot.toImage(), dir + QStringLiteral("/journeys/") + name + QStringLiteral(".png"));
}

std::string ProgramFixture::context() const
{
    QString s = QStringLiteral("--- events.log\n") + log() + QStringLiteral("--- program output\n") + output()
                + QStringLiteral("--- on screen\n");
    for (const UiNode &n : widgets())
        if (!n.text.isEmpty() || !n.accessible.isEmpty() || !n.name.isEmpty())
            s += QStringLiteral("%1 [%2] name=%3 acc=%4 text=%5 at %6,%7 %8x%9%10\n")
                     .arg(n.className, n.windowClass, n.name, n.accessible, n.text.left(60))
                     .arg(n.rect.x())
                     .arg(n.rect.y())
                     .arg(n.rect.width())
                     .arg(n.rect.height())
                     .arg(n.enabled ? QString() : QStringLiteral(" disabled"));
    return s.toStdString();
}

void ProgramFixture::drag(QPoint from, QPoint to) const
{
    const auto xdotool = [](const QStringList &arguments) { QProcess::execute(QStringLiteral("xdotool"), arguments); };
    if (QCursor::pos() != from)
        xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(from.x()),
                 QString::number(from.y())});
    xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
    // Several motions, as a hand makes them, so the window follows the pointer.
    constexpr int steps = 6;
    for (int i = 1; i <= steps; ++i) {
        const QPoint p = from + (to - from) * i / steps;
        if (p != QCursor::pos())
            xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(p.x()),
                     QString::number(p.y())});
    }
    xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
}

} // namespace e2e
