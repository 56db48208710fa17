#pragma once

#include "core/instant.h"

#include <QString>
#include <QStringList>
#include <QUuid>
#include <optional>

// Names of the files in the data folder.
namespace dataFile {
inline QString profiles()
{
    return QStringLiteral("profiles.json");
}
inline QString thoughts()
{
    return QStringLiteral("thoughts.json");
}
// Deleted thoughts, kept apart so "thoughts.json" stays the plain list it always was.
inline QString thoughtTombstones()
{
    return QStringLiteral("thought-tombstones.json");
}
inline QString history()
{
    return QStringLiteral("history.json");
}
inline QString historyCleared()
{
    return QStringLiteral("history-cleared.json");
}
// The backup before, while statistics are being cleared: it comes back if they cannot be.
inline QString historyClearedBefore()
{
    return QStringLiteral("history-cleared-before.json");
}
inline QString settings()
{
    return QStringLiteral("settings.json");
}
inline QString quoteDeck()
{
    return QStringLiteral("quote-deck.json");
}
inline QString activeSession()
{
    return QStringLiteral("active-session.json");
}
// Room kept beside a running session for its record, which goes there when the session ends
// with no room for the history: a list with that one record, or an empty one. Each session
// has a room of its own, so a write cut short damages no other session's record.
inline QString endedSessionRoom(const QUuid &id)
{
    return QStringLiteral("ended-session-") + id.toString(QUuid::WithoutBraces) + QStringLiteral(".json");
}
// The names of the rooms, as a wildcard.
inline QString endedSessionRooms()
{
    return QStringLiteral("ended-session-*.json");
}
// The session a room was kept for; null for a name that is no room's.
inline QUuid endedSessionOwner(const QString &name)
{
    const QString prefix = QStringLiteral("ended-session-");
    const QString suffix = QStringLiteral(".json");
    if (!name.startsWith(prefix) || !name.endsWith(suffix))
        return {};
    const QUuid id =
        QUuid::fromString(QStringView(name).sliced(prefix.size(), name.size() - prefix.size() - suffix.size()));
    return !id.isNull() && endedSessionRoom(id) == name ? id : QUuid();
}
// Where earlier versions kept the records of every ended session in one list: read, and
// removed once they are in the history; never written.
inline QString endedSession()
{
    return QStringLiteral("ended-session.json");
}
// Where a session's saved file goes when its end could be kept nowhere else, so it never
// runs again: the name carries what its record needs beyond the file, the moment the session
// ended and how ("completed" or "aborted"), as in
// "active-session.json.unrecorded-20250301T091502.250Z-aborted".
inline QString unrecordedSession(Instant endedAt, const QString &outcome)
{
    return activeSession() + QStringLiteral(".unrecorded-")
           + instant::toDateTime(endedAt).toString(QStringLiteral("yyyyMMdd'T'HHmmss.zzz'Z'")) + QLatin1Char('-')
           + outcome;
}
// The names of those files, as a wildcard.
inline QString unrecordedSessions()
{
    return activeSession() + QStringLiteral(".unrecorded-*");
}
// What the name of such a file tells of the session's end. Earlier versions named only the
// moment it was set aside, to the second, and no outcome.
struct UnrecordedEnd {
    Instant at = 0;
    std::optional<QString> outcome;
};
// Nothing for a name that is no such file's (a copy of one set aside in its turn, say).
inline std::optional<UnrecordedEnd> unrecordedEnd(const QString &name)
{
    const QString prefix = activeSession() + QStringLiteral(".unrecorded-");
    if (!name.startsWith(prefix))
        return std::nullopt;
    const QString rest = name.mid(prefix.size());
    const qsizetype dash = rest.indexOf(QLatin1Char('-'));
    const QString stamp = dash < 0 ? rest : rest.left(dash);
    const bool early = dash < 0;
    const QDate day = QDate::fromString(stamp.left(8), QStringLiteral("yyyyMMdd"));
    const QTime time =
        QTime::fromString(stamp.mid(8), early ? QStringLiteral("'T'HHmmss'Z'") : QStringLiteral("'T'HHmmss.zzz'Z'"));
    const QDateTime at(day, time, QTimeZone::utc());
    if (!day.isValid() || !time.isValid() || !at.isValid())
        return std::nullopt;
    UnrecordedEnd end{instant::fromDateTime(at), std::nullopt};
    if (!early) {
        end.outcome = rest.mid(dash + 1);
        if (*end.outcome != QLatin1String("completed") && *end.outcome != QLatin1String("aborted"))
            return std::nullopt;
    }
    return end;
}
inline QString phoneLink()
{
    return QStringLiteral("phone-link.json");
}
inline QString eventsLog()
{
    return QStringLiteral("events.log");
}
// Every file the program writes in the data folder, the rooms by their wildcard.
inline QStringList all()
{
    return {profiles(), thoughts(),  thoughtTombstones(), history(),           historyCleared(), historyClearedBefore(),
            settings(), quoteDeck(), activeSession(),     endedSessionRooms(), endedSession(),   phoneLink(),
            eventsLog()};
}
} // namespace dataFile
