#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

namespace platform {

// The program's GNOME Shell extension: its files in the form the running shell loads, and
// how its state is read. GNOME 45 and later load extensions as modules; 43 and 44 in the
// older import form. The program ships one text and puts the right form around it.
namespace shellExtension {

inline constexpr char kUuid[] = "quenlow@sorvanel.org";
// Raised whenever the extension's behaviour changes, so an older one is told apart.
inline constexpr quint32 kVersion = 1;
inline constexpr char kProgramBusName[] = "org.sorvanel.Quenlow";
inline constexpr char kObjectPath[] = "/org/sorvanel/Shell";
inline constexpr char kInterface[] = "org.sorvanel.Shell1";
// The oldest shell the extension is written for.
inline constexpr int kOldestShell = 43;

// The major version of a shell version text ("43.9" -> 43, "45.beta" -> 45); nothing when it
// is not one.
std::optional<int> shellMajor(const QString &shellVersion);
// The extension's files for that shell, by their path inside the extension's folder; empty
// for a shell older than it supports.
QMap<QString, QByteArray> filesFor(int shellMajor);
// The extension's folder under the user's data folder ($XDG_DATA_HOME).
QString folderIn(const QString &dataHome);
// Writes the files into `folder`, each only when it differs. Returns whether any changed;
// nothing when a write failed.
std::optional<bool> install(const QString &folder, const QMap<QString, QByteArray> &files);

// The shell's list of enabled extensions ("enabled-extensions" as gsettings prints it) with
// the program's extension added; nothing when it is there already or the text is not a list.
std::optional<QString> withExtensionEnabled(const QString &enabledList);

// What the shell and its settings say about the extension, as far as known.
struct Facts {
    // The shell's state of the extension (org.gnome.Shell.Extensions: 1 enabled, 2 disabled,
    // 3 error, 4 out of date, 5 downloading, 6 initialized, 99 uninstalled); nothing when the
    // shell does not know it (installed after the shell started).
    std::optional<int> shellState;
    // "disable-user-extensions" is set.
    bool userExtensionsOff = false;
    // The running extension answered the program, with its version.
    std::optional<quint32> answeredVersion;
    // The files were written or changed by this start.
    bool installedNow = false;

    bool operator==(const Facts &) const = default;
};

enum class Status {
    // Running and answering: sessions hold on this desktop.
    ready,
    // Installed or updated now; the shell loads it at the next login.
    needsLogin,
    // The user turned it off.
    disabled,
    // It failed to load or runs without answering.
    broken,
    // An extension of an older program runs; the new one loads at the next login.
    outdated,
    // The desktop's switch for every user extension is off.
    userExtensionsOff,
    // Not known yet: nothing has answered so far.
    unknown,
};

Status statusOf(const Facts &facts);

} // namespace shellExtension

} // namespace platform
