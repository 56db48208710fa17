#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// A command line the user typed, taken apart the way a terminal would read it, but never run
// through a shell: words split at blanks; 'single quotes' keep everything as written; "double
// quotes" keep blanks and take a backslash only before " \ $ or `; outside quotes a backslash
// keeps the next character as it is. Nothing is expanded (no variables, no globbing, no ~).
namespace commandLine {

// The program (first word) and its arguments; nothing when a quote is left open or the line
// ends in a lone backslash. An empty or blank line gives an empty list.
std::optional<QStringList> split(const QString &line);

} // namespace commandLine

// The program's own command line, read before the toolkit starts, so that the help, the version
// and a mistake need no display. The toolkit's own options (-platform, -display, -style and the
// like) pass on to it as they always did.
namespace programArguments {

struct Reading {
    enum class Action { run, help, version, mistake };
    Action action = Action::run;
    // Started by the watchdog to go on with a session.
    bool watchdog = false;
    // Asks the running copy to open its quick-thought panel (a key bound in the desktop).
    bool thought = false;
    // For a mistake: what was not understood, as one line to show.
    QString mistake;
};

// `arguments` without the program's own name. The first help, version or mistake decides.
Reading read(const QStringList &arguments);
// The help text, several lines ending in a line break.
QString usage(const QString &programName);

} // namespace programArguments
