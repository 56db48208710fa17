#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// One installed application as its freedesktop desktop entry describes it.
struct DesktopEntry {
    // The desktop-file ID without ".desktop": the path below the "applications" folder with
    // "/" turned into "-" ("org.gnome.Terminal", "kde-konsole").
    QString id;
    // The file it was read from.
    QString path;
    // The name in the best matching locale, else the plain Name.
    QString name;
    // The Exec value with the string escapes resolved (quoting and field codes left in).
    QString exec;
    QString tryExec;
    QString icon;
    QString startupWMClass;
    // The working folder to start the program in; empty for the default.
    QString workingDirectory;
    bool noDisplay = false;
    bool terminal = false;
    // The desktops (as XDG_CURRENT_DESKTOP names them) the entry is meant for, or not for.
    QStringList onlyShowIn;
    QStringList notShowIn;

    bool operator==(const DesktopEntry &) const = default;
};

namespace desktopEntry {

// The "applications" folders in precedence order: $XDG_DATA_HOME (default ~/.local/share)
// first, then each folder of $XDG_DATA_DIRS (default /usr/local/share:/usr/share).
QStringList applicationDirs();

// A desktop-file ID that can only name a file inside an applications folder: not empty, no
// "/", no "..", no NUL or line break.
bool isSafeID(const QString &id);

// Resolves the string escapes of a value (\s \n \t \r \\); other backslashes stay.
QString unescapeValue(const QString &raw);
// The inverse of unescapeValue for writing a value into a file.
QString escapeValue(const QString &value);
// A value or key as read from its line: the spaces and tabs around it dropped, nothing else.
QString trimValue(const QString &text);

// Splits an (unescaped) Exec value into its arguments by the quoting rules: arguments are
// separated by spaces; a double-quoted run may hold spaces and the escapes \" \` \$ \\.
// Nothing when a quote is left open.
std::optional<QStringList> splitExec(const QString &exec);
// The arguments to start, from an unescaped Exec value: split, then field codes removed
// (an argument that is only a field code is dropped; "%%" becomes "%"). Empty when malformed.
QStringList execArguments(const QString &exec);
// Builds an (unescaped) Exec value whose execArguments are exactly `arguments`.
QString joinExec(const QStringList &arguments);

// Parses the text of a desktop entry file. `localeNames` picks the localized Name (first
// match wins, "de_DE" also tries "de"). Nothing when the text has no [Desktop Entry] group,
// is not of Type=Application, or is marked Hidden.
std::optional<DesktopEntry> parse(const QString &text, const QString &id, const QString &path,
                                  const QStringList &localeNames = {});

// The ID a file gets below an applications folder; empty when it is not a ".desktop" file
// inside that folder.
QString idForPath(const QString &applicationsDir, const QString &filePath);

// The locale names to look for: the $LANGUAGE list first (unless the locale is "C"), then
// $LC_ALL, $LC_MESSAGES or $LANG, then the system locale ("de_DE", "de").
QStringList systemLocaleNames();

// Whether an entry belongs in the menus of a desktop whose XDG_CURRENT_DESKTOP value is
// `currentDesktop` (colon-separated names): an OnlyShowIn list must name one of them, a
// NotShowIn list must name none.
bool isShownIn(const DesktopEntry &entry, const QString &currentDesktop);

// Whether a program only starts another one (env, a shell, an interpreter, a sandbox
// runner): such a program says nothing about which application runs.
bool isLauncherProgram(const QString &path);

} // namespace desktopEntry
