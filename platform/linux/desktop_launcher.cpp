/*
 * Turns a desktop-file ID into a running process. `index` supplies the entries, `commandFor`
 * resolves an entry to an executable and its arguments, and `start` runs them detached with a
 * start-up id of their own. The index is cached with the time stamps of its folders and scanned
 * again when these differ. A reading begun by `prefetch` is shared by the whole process, and each
 * launcher tries to adopt it once, before its first comparison of stamps.
 */
#include "platform/linux/desktop_launcher.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUuid>
#include <future>
#include <mutex>

namespace platform {

namespace {

struct Reading {
    QHash<QString, qint64> stamps;
    DesktopEntryIndex index;
};

// The one reading started ahead of time, and the folders it is of.
struct Prefetched {
    std::mutex mutex;
    QStringList dirs;
    // Shared, so several launchers can each take the result. As it comes from `std::async`,
    // letting go of the last reference waits for a reading still running, also at program exit.
    std::shared_future<Reading> reading;
};

Prefetched &prefetched()
{
    static Prefetched p;
    return p;
}

} // namespace

DesktopLauncher::DesktopLauncher(const QStringList &applicationDirs)
    : dirs_(applicationDirs.isEmpty() ? desktopEntry::applicationDirs() : applicationDirs)
{}

void DesktopLauncher::prefetch(const QStringList &applicationDirs)
{
    Prefetched &p = prefetched();
    const std::lock_guard lock(p.mutex);
    const QStringList dirs = applicationDirs.isEmpty() ? desktopEntry::applicationDirs() : applicationDirs;
    // A reading of the same folders is kept whether it is running or finished.
    if (p.reading.valid() && p.dirs == dirs)
        return;
    p.dirs = dirs;
    // The folders' stamps are taken before the reading, so a change made while it runs is
    // seen as a change and read again.
    p.reading = std::async(std::launch::async, [dirs] {
                    // Braced initialisers are evaluated left to right, which is what puts the
                    // stamps before the scan; keep this order.
                    return Reading{stampsOf(dirs), DesktopEntryIndex::scan(dirs)};
                }).share();
}

void DesktopLauncher::adoptPrefetched()
{
    // Asked once only: adopting the reading later would put an older index over a newer one.
    if (askedForPrefetched_)
        return;
    askedForPrefetched_ = true;
    std::shared_future<Reading> reading;
    {
        Prefetched &p = prefetched();
        const std::lock_guard lock(p.mutex);
        if (!p.reading.valid() || p.dirs != dirs_)
            return;
        // Copied under the lock but waited for outside it, so a slow scan does not hold up others
        // who need the mutex.
        reading = p.reading;
    }
    const Reading &r = reading.get();
    stamps_ = r.stamps;
    index_ = r.index;
}

QHash<QString, qint64> DesktopLauncher::stampsOf(const QStringList &dirs)
{
    QHash<QString, qint64> out;
    for (const QString &dir : dirs) {
        const QFileInfo info(dir);
        // A missing folder gets -1, so its later creation shows as a changed stamp.
        out.insert(dir, info.exists() ? info.lastModified().toMSecsSinceEpoch() : -1);
    }
    return out;
}

const DesktopEntryIndex &DesktopLauncher::index()
{
    // The timer is invalid until the first call, which therefore always goes on to check the
    // folders.
    if (lastCheck_.isValid() && lastCheck_.elapsed() < 2000)
        return index_;
    adoptPrefetched();
    lastCheck_.start();
    const QHash<QString, qint64> now = stamps();
    // An empty index is scanned again at each check, even with equal stamps. After an adopted
    // reading the stamps normally match, and no second scan is made.
    if (now != stamps_ || index_.isEmpty()) {
        stamps_ = now;
        index_ = DesktopEntryIndex::scan(dirs_);
    }
    // This refers to the member itself, which a later call may replace, so finish with an entry
    // before calling again.
    return index_;
}

std::optional<QString> DesktopLauncher::locate(const QString &bundleID)
{
    if (!desktopEntry::isSafeID(bundleID))
        return std::nullopt;
    const DesktopEntry *entry = index().byID(bundleID);
    if (!entry)
        return std::nullopt;
    return entry->path;
}

std::optional<std::pair<QString, QStringList>> DesktopLauncher::commandFor(const DesktopEntry &entry)
{
    QStringList args = desktopEntry::execArguments(entry.exec);
    if (args.isEmpty() || args.first().isEmpty())
        return std::nullopt;
    // `tryExec` is only a test for whether the application is present; what gets started still
    // comes from the Exec line. A bare name is looked up in the search path.
    if (!entry.tryExec.isEmpty()) {
        const QString found =
            QDir::isAbsolutePath(entry.tryExec) ? entry.tryExec : QStandardPaths::findExecutable(entry.tryExec);
        if (found.isEmpty() || !QFileInfo(found).isExecutable())
            return std::nullopt;
    }
    // The program is taken off the front, leaving only its arguments: "vim -R notes" becomes the
    // full path of vim with "-R" and "notes".
    QString program = args.takeFirst();
    if (!QDir::isAbsolutePath(program))
        program = QStandardPaths::findExecutable(program);
    if (program.isEmpty() || !QFileInfo(program).isExecutable())
        return std::nullopt;
    if (entry.terminal)
        return inTerminal(program, args);
    return std::make_pair(program, args);
}

std::optional<std::pair<QString, QStringList>> DesktopLauncher::inTerminal(const QString &program,
                                                                           const QStringList &arguments)
{
    // The desktop's chosen terminal first: the freedesktop launcher takes the command as it
    // is, the Debian alternative and xterm take it after "-e".
    const std::pair<const char *, QStringList> terminals[] = {
        {"xdg-terminal-exec", {}},
        {"x-terminal-emulator", {QStringLiteral("-e")}},
        {"xterm", {QStringLiteral("-e")}},
    };
    for (const auto &[name, lead] : terminals) {
        const QString terminal = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (terminal.isEmpty())
            continue;
        // For top in xterm this gives xterm's path with "-e" and top's path, followed by top's own
        // arguments.
        return std::make_pair(terminal, QStringList(lead) << program << arguments);
    }
    return std::nullopt;
}

std::optional<DesktopLauncher::Launch> DesktopLauncher::start(const QString &bundleID)
{
    if (!desktopEntry::isSafeID(bundleID))
        return std::nullopt;
    const DesktopEntry *entry = index().byID(bundleID);
    if (!entry)
        return std::nullopt;
    const auto command = commandFor(*entry);
    if (!command)
        return std::nullopt;
    // A fresh start-up id: a terminal that runs as one server process puts it on the window
    // it opens for this start, the only sign left that the window is this launch's.
    Launch launch;
    launch.startupID =
        QStringLiteral("sorvanel-") + QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral("_TIME0");
    // Starts from a copy of this process's environment, so the child keeps its display and session
    // variables and gains only the start-up id.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DESKTOP_STARTUP_ID"), launch.startupID);
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProgram(command->first);
    process.setArguments(command->second);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    const QString dir = entry->workingDirectory;
    // A working directory that is unset or no longer exists falls back to the home folder.
    process.setWorkingDirectory(!dir.isEmpty() && QFileInfo(dir).isDir() ? dir : QDir::homePath());
    // Detached, the child outlives the local `process`. For a terminal entry the pid is that of
    // the terminal command, not of the program inside it.
    if (!process.startDetached(&launch.pid))
        return std::nullopt;
    return launch;
}

} // namespace platform
