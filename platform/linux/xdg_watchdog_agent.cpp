/*
 * Writes a login entry carrying a fresh random token, then starts a detached guard that is handed
 * the entry's path, the same token, the lock file and the command to relaunch. From then on the
 * entry file is the agent's only link to the guard: replacing or deleting it retires a guard, and
 * no process is signalled from here. The failure notice travels as a guard argument, so it has to
 * be set before install().
 */
#include "platform/linux/xdg_watchdog_agent.h"

#include "core/data_files.h"
#include "core/desktop_entry.h"
#include "core/durable_file.h"
#include "platform/linux/file_instance_lock.h"
#include "platform/linux/install_layout.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QUuid>

namespace platform {

XdgWatchdogAgent::Config XdgWatchdogAgent::defaultConfig(const QString &dataDir)
{
    Config c;
    c.programPath = QCoreApplication::applicationFilePath();
    c.guardPath = InstallLayout::guardProgram();
    c.lockPath = QDir(dataDir).filePath(QString::fromLatin1(instanceLockFileName));
    c.logPath = QDir(dataDir).filePath(dataFile::eventsLog());
    return c;
}

XdgWatchdogAgent::XdgWatchdogAgent(Config config) : config_(std::move(config)) {}

QString XdgWatchdogAgent::agentFilePath() const
{
    QString dir = config_.autostartDir;
    if (dir.isEmpty()) {
        QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
        // A relative XDG_CONFIG_HOME is treated like an unset one, as the base directory rules
        // ask.
        if (configHome.isEmpty() || !QDir::isAbsolutePath(configHome))
            configHome = QDir::homePath() + QStringLiteral("/.config");
        dir = configHome + QStringLiteral("/autostart");
    }
    return QDir(dir).filePath(QString::fromLatin1(agentFileName));
}

void XdgWatchdogAgent::install(const QStringList &extraArguments)
{
    // Cleared first, so each early return below leaves guardProcessID() at 0 instead of a pid from
    // an earlier install.
    guardPid_ = 0;
    const QFileInfo program(config_.programPath);
    if (!program.isAbsolute() || !program.isFile())
        return;

    // The login entry and the guard share this list, so both start the program with the same
    // arguments.
    const QStringList relaunch = QStringList{QStringLiteral("--watchdog")} + extraArguments;
    const QString token = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString exec = desktopEntry::joinExec(QStringList{config_.programPath} + relaunch);
    // One arg() call fills all three places in a single pass, so a "%2" inside the program's path
    // is not mistaken for a placeholder. The command is quoted for Exec first and escaped as a
    // file value second, because a reader undoes the two in the opposite order.
    const QString text = QStringLiteral("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Name=Quenlow\n"
                                        "Exec=%1\n"
                                        "NoDisplay=true\n"
                                        "%2=%3\n")
                             .arg(desktopEntry::escapeValue(exec), QString::fromLatin1(tokenKey), token);

    const QString path = agentFilePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Writing the new token retires any guard of an earlier install.
    if (!durableFile::replace(path, text.toUtf8()))
        return;

    const QFileInfo guard(config_.guardPath);
    // Returning here keeps the entry already written, so the next login still starts the program.
    if (!guard.isFile() || !guard.isExecutable() || config_.lockPath.isEmpty())
        return;
    QStringList args{QStringLiteral("--agent"), path, QStringLiteral("--token"), token, QStringLiteral("--lock"),
                     config_.lockPath};
    const QByteArray display = config_.display.isEmpty() ? qgetenv("DISPLAY") : config_.display;
    if (!display.isEmpty())
        args << QStringLiteral("--display") << QString::fromLocal8Bit(display);
    if (!config_.logPath.isEmpty())
        args << QStringLiteral("--log") << config_.logPath;
    if (!startFailureNotice_.isEmpty())
        args << QStringLiteral("--notice") << startFailureNotice_;
    // The "--" keeps the relaunch command, whose arguments start with dashes too, apart from the
    // guard's own options.
    args << QStringLiteral("--") << config_.programPath << relaunch;

    QProcess process;
    process.setProgram(guard.absoluteFilePath());
    process.setArguments(args);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    // A guard standing in the root folder does not keep the folder or mount it was started from
    // busy.
    process.setWorkingDirectory(QStringLiteral("/"));
    qint64 pid = 0;
    if (process.startDetached(&pid))
        guardPid_ = pid;
}

void XdgWatchdogAgent::remove()
{
    // The guard sees its entry gone and retires.
    QFile::remove(agentFilePath());
    guardPid_ = 0;
}

} // namespace platform
