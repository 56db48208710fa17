#pragma once

#include <QString>
#include <QStringList>
#include <QUuid>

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
// Room kept beside a running session for its record, which goes there when the session ends
// with no room for the history: a list with that one record, or an empty one. Each session
// has a room of its own, so a write cut short damages no other session's record.
inline QString endedSessionRoom(const QUuid &id)
{
    return QStringLiteral("ended-session-") + id.toString(QUuid::WithoutBraces) + QStringLiteral(".json");
}
// The names of the rooms, as a wildcard.
inline QString endedSessionRooms() { return QStringLiteral("ended-session-*.json"); }
// The session a room was kept for; null for a name that is no room's.
inline QUuid endedSessionOwner(const QString &name)
{
    const QString prefix = QStringLiteral("ended-session-");
    const QString suffix = QStringLiteral(".json");
    if (!name.startsWith(prefix) || !name.endsWith(suffix))
        return {};
    const QUuid id = QUuid::fromString(QStringView(name).sliced(prefix.size(), name.size() - prefix.size() - suffix.size()));
    return !id.isNull() && endedSessionRoom(id) == name ? id : QUuid();
}
// Where earlier versions kept the records of every ended session in one list: read, and
// removed once they are in the history; never written.
inline QString endedSession() { return QStringLiteral("ended-session.json"); }
inline QString phoneLink() { return QStringLiteral("phone-link.json"); }
inline QString eventsLog() { return QStringLiteral("events.log"); }
// Every file the program writes in the data folder, the rooms by their wildcard.
inline QStringList all()
{
    return {profiles(), thoughts(), thoughtTombstones(), history(), historyCleared(), historyClearedBefore(),
            settings(), quoteDeck(), activeSession(), endedSessionRooms(), endedSession(), phoneLink(), eventsLog()};
}
} // namespace dataFile
