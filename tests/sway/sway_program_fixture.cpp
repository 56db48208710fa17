/*
 * Points the test process at a private sway by rewriting its environment, and only then runs the
 * base fixture's set-up. Questions about windows are answered from sway's own tree: each one
 * fetches a new get_tree reply through swaymsg and walks it depth first, so an answer is a
 * snapshot. The queries and startApp use the server that startDesktop creates, so startDesktop has
 * to come first.
 */
#include "tests/sway/sway_program_fixture.h"

#include "tests/e2e/e2e_support.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <functional>

namespace swaytest {

namespace {

// The first window of sway's tree the test says yes to, with the workspace it stands on.
std::optional<QPair<QJsonObject, QString>> windowWhere(const QJsonObject &node,
                                                       const std::function<bool(const QJsonObject &)> &test,
                                                       const QString &workspace = {})
{
    const QString here = node.value(QLatin1String("type")).toString() == QLatin1String("workspace")
                             ? node.value(QLatin1String("name")).toString()
                             : workspace;
    // Only nodes with a pid are tested, so a workspace or container that happens to bear the
    // wanted title is passed over.
    if (node.contains(QLatin1String("pid")) && test(node))
        return qMakePair(node, here);
    for (const char *list : {"nodes", "floating_nodes"})
        for (const QJsonValue &child : node.value(QLatin1String(list)).toArray())
            if (auto found = windowWhere(child.toObject(), test, here))
                return found;
    return std::nullopt;
}

} // namespace

void SwayProgramFixture::startDesktop(bool xwayland)
{
    sway.emplace(xwayland);
    // A failed ASSERT leaves only this function, so a caller that goes on must check for a fatal
    // failure itself.
    ASSERT_TRUE(sway->start()) << qPrintable(sway->problem());
    if (xwayland) {
        const QString x = sway->xDisplay();
        ASSERT_FALSE(x.isEmpty()) << "sway runs no XWayland";
        qputenv("DISPLAY", x.toLocal8Bit());
    } else {
        qunsetenv("DISPLAY");
        needsXDisplay = false;
    }
    qputenv("WAYLAND_DISPLAY", sway->waylandDisplay().toLocal8Bit());
    qputenv("SWAYSOCK", sway->swaySocket().toLocal8Bit());
    qputenv("XDG_SESSION_TYPE", "wayland");
    ProgramFixture::SetUp();
}

void SwayProgramFixture::TearDown()
{
    ProgramFixture::TearDown();
    // The applications outlive the program's tear-down and go while sway, which lives as long as
    // the fixture, still serves them.
    apps.clear();
}

// A reply that is no JSON gives an empty object, which the queries report as "not found".
QJsonObject SwayProgramFixture::tree() const
{
    return QJsonDocument::fromJson(sway->ask({QStringLiteral("-t"), QStringLiteral("get_tree")})).object();
}

QString SwayProgramFixture::placeOf(const QString &title) const
{
    const auto found =
        windowWhere(tree(), [&](const QJsonObject &n) { return n.value(QLatin1String("name")).toString() == title; });
    return found ? found->second : QString();
}

qint64 SwayProgramFixture::focusedPid() const
{
    const auto found =
        windowWhere(tree(), [](const QJsonObject &n) { return n.value(QLatin1String("focused")).toBool(); });
    return found ? qint64(found->first.value(QLatin1String("pid")).toDouble()) : 0;
}

QString SwayProgramFixture::shellOf(qint64 pid) const
{
    const auto found = windowWhere(
        tree(), [&](const QJsonObject &n) { return qint64(n.value(QLatin1String("pid")).toDouble()) == pid; });
    return found ? found->first.value(QLatin1String("shell")).toString() : QString();
}

// The pointer belongs to `apps` and is good until TearDown; a failed start stores a null entry.
QProcess *SwayProgramFixture::startApp(const QString &id, const QString &title)
{
    apps.push_back(sway->startWindow(id, title));
    return apps.back().get();
}

} // namespace swaytest
