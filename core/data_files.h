#pragma once

#include <QString>
#include <QStringList>

// Names of the files in the data folder.
namespace dataFile {
inline QString profiles() { return QStringLiteral("profiles.json"); }
inline QString thoughts() { return QStringLiteral("thoughts.json"); }
// Deleted thoughts, kept apart so "thoughts.json" stays the plain list it always was.
inline QString thoughtTombstones() { return QStringLiteral("thought-tombstones.json"); }
inline QString history() { return QStringLiteral("history.json"); }
inline QString historyCleared() { return QStringLiteral("history-cleared.json"); }
// The backup before, while statistics are being cleared: it comes back if they cannot be.
inline QString historyClearedBefore() { return QStringLiteral("history-cleared-before.json"); }
inline QString settings() { return QStringLiteral("settings.json"); }
inline QString quoteDeck() { return QStringLiteral("quote-deck.json"); }
inline QString activeSession() { return QStringLiteral("active-session.json"); }
// Room kept beside the running session for its record, which goes there when it ends with
// no room for the history; a list with that one record, or an empty one.
inline QString endedSession() { return QStringLiteral("ended-session.json"); }
inline QString phoneLink() { return QStringLiteral("phone-link.json"); }
inline QString eventsLog() { return QStringLiteral("events.log"); }
// Every file the program writes in the data folder.
inline QStringList all()
{
    return {profiles(), thoughts(), thoughtTombstones(), history(), historyCleared(), historyClearedBefore(),
            settings(), quoteDeck(), activeSession(), endedSession(), phoneLink(), eventsLog()};
}
} // namespace dataFile
