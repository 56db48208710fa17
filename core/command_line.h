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
