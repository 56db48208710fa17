#pragma once

#include "core/desktop_entry.h"
#include "core/desktop_entry_index.h"

#include <QElapsedTimer>
#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

namespace platform {

// Finds installed applications by desktop-file ID and starts them from their Exec line. Only
// the XDG applications folders are searched, and an ID that could name anything outside
// them ("/", "..") is refused. The program is started with an argument list, never a shell.
class DesktopLauncher {
public:
    // Empty: the XDG applications folders.
    explicit DesktopLauncher(const QStringList &applicationDirs = {});

    // One start of an application: the process started and the start-up id it was given
    // (DESKTOP_STARTUP_ID), which its windows carry as _NET_STARTUP_ID.
    struct Launch {
        qint64 pid = 0;
        QString startupID;
    };

    std::optional<QString> locate(const QString &bundleID);
    bool open(const QString &bundleID) { return start(bundleID).has_value(); }
    // Starts the application; nothing when it could not be started.
    std::optional<Launch> start(const QString &bundleID);

    // The installed applications, read again when a folder changed (checked at most every
    // two seconds).
    const DesktopEntryIndex &index();
    // Starts reading the entries of these folders (empty: the XDG applications folders) on a
    // helper thread. The first index() of a launcher for the same folders takes that reading,
    // waiting for it if need be, and reads again only what changed since it began. The
    // program calls this first thing, so a desktop's hundreds of entries are read while the
    // toolkit starts instead of before the window.
    static void prefetch(const QStringList &applicationDirs = {});
    // The program and arguments an entry starts; nothing when it cannot be started. An
    // entry that asks for a terminal runs inside the desktop's terminal.
    static std::optional<std::pair<QString, QStringList>> commandFor(const DesktopEntry &entry);
    // The desktop's terminal running `program` with `arguments`; nothing without a terminal.
    static std::optional<std::pair<QString, QStringList>> inTerminal(const QString &program,
                                                                     const QStringList &arguments);

private:
    static QHash<QString, qint64> stampsOf(const QStringList &dirs);
    QHash<QString, qint64> stamps() const { return stampsOf(dirs_); }
    void adoptPrefetched();

    QStringList dirs_;
    DesktopEntryIndex index_;
    QHash<QString, qint64> stamps_;
    QElapsedTimer lastCheck_;
    bool askedForPrefetched_ = false;
};

} // namespace platform
