#pragma once

#include <QString>

// Names of the files in the data folder.
namespace dataFile {
inline QString profiles() { return QStringLiteral("profiles.json"); }
inline QString thoughts() { return QStringLiteral("thoughts.json"); }
// Deleted thoughts, kept apart so "thoughts.json" stays the plain list it always was.
inline QString thoughtTombstones() { return QStringLiteral("thought-tombstones.json"); }
inline QString history() { return QStringLiteral("history.json"); }
inline QString historyCleared() { return QStringLiteral("history-cleared.json"); }
inline QString settings() { return QStringLiteral("settings.json"); }
inline QString quoteDeck() { return QStringLiteral("quote-deck.json"); }
inline QString activeSession() { return QStringLiteral("active-session.json"); }
inline QString phoneLink() { return QStringLiteral("phone-link.json"); }
inline QString eventsLog() { return QStringLiteral("events.log"); }
} // namespace dataFile
