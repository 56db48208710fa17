#pragma once

#include "core/app_language.h"
#include "core/session_record.h"

#include <QString>
#include <QTimeZone>

// The composed lines of the statistics page. A line that mixes the user's text with
// words of the interface keeps the user's text inside isolates and starts with the
// language's direction mark, so a name of the other direction cannot reorder the rest.
namespace statsTexts {

// The localized word for the other bucket in place of its key; any other name as it is.
QString projectName(AppLanguage language, const QString &name);

// "3 Mar, 1 hr 40 min of focus, 4 full rounds, 1 return", led by the profile when the
// card's title shows the goal instead.
QString sessionDetails(AppLanguage language, const SessionRecord &record, const QTimeZone &zone);
// The card's title: the goal when one was typed, else the profile.
QString sessionTitle(const SessionRecord &record);
QString endedEarly(AppLanguage language, const QString &reason);
// The tooltip of one project bar.
QString projectHelp(AppLanguage language, const QString &name, double seconds, qint64 sessions);
// One row of the day card: the project and its share.
QString dayShare(AppLanguage language, const QString &project, double minutes);

} // namespace statsTexts
