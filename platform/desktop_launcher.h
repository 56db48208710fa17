#pragma once

#include "core/desktop_entry.h"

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

    std::optional<QString> locate(const QString &bundleID);
    bool open(const QString &bundleID);

    // The installed applications, read again when a folder changed (checked at most every
    // two seconds).
    const DesktopEntryIndex &index();
    // The program and arguments an entry starts; nothing when it cannot be started. An
    // entry that asks for a terminal runs inside the desktop's terminal.
    static std::optional<std::pair<QString, QStringList>> commandFor(const DesktopEntry &entry);
    // The desktop's terminal running `program` with `arguments`; nothing without a terminal.
    static std::optional<std::pair<QString, QStringList>> inTerminal(const QString &program, const QStringList &arguments);

private:
    QHash<QString, qint64> stamps() const;

    QStringList dirs_;
    DesktopEntryIndex index_;
    QHash<QString, qint64> stamps_;
    QElapsedTimer lastCheck_;
};

} // namespace platform
