/*
 * Composes the texts of the statistics page from a language and plain values, keeping no state.
 * Names pass through projectName before they are isolated, so the localized word for the other
 * bucket is treated like any other name. Durations, dates and amounts are formatted for the
 * language given, not for the current one.
 */
#include "app/stats/stats_texts.h"

#include "app/ui/app_strings.h"
#include "core/bidi_text.h"
#include "core/daily_chart_geometry.h"
#include "core/project_slots.h"
#include "core/stats_types.h"

#include <QStringList>

QString statsTexts::projectName(AppLanguage language, const QString &name)
{
    return projectText::equal(name, ProjectSlots::otherName) ? AppStrings::forLanguage(language).otherProjects : name;
}

QString statsTexts::sessionDetails(AppLanguage language, const SessionRecord &record, const QTimeZone &zone)
{
    const AppStrings &s = AppStrings::forLanguage(language);
    QStringList parts;
    // Without an intent sessionTitle already shows the profile, so it is left out here to avoid
    // saying it twice.
    if (!record.intent.isEmpty())
        parts << bidi::isolated(record.profileName);
    parts << appLanguage::shortDate(language, record.startedAt, zone);
    parts << s.focusedAmount(appLanguage::duration(language, record.focusedSeconds));
    // A record without a round count drops this part, while a count of zero is still shown.
    if (record.completedRounds)
        parts << s.roundsAmount(*record.completedRounds);
    parts << s.returnsAmount(record.returns);
    return bidi::directionMark(language) + parts.join(s.listSeparator);
}

QString statsTexts::sessionTitle(const SessionRecord &record)
{
    return record.intent.isEmpty() ? record.profileName : record.intent;
}

QString statsTexts::endedEarly(AppLanguage language, const QString &reason)
{
    return bidi::directionMark(language) + AppStrings::forLanguage(language).endedEarly(bidi::isolated(reason));
}

QString statsTexts::projectHelp(AppLanguage language, const QString &name, double seconds, qint64 sessions)
{
    const AppStrings &s = AppStrings::forLanguage(language);
    return bidi::directionMark(language)
           + s.projectHelp(bidi::isolated(projectName(language, name)), appLanguage::duration(language, seconds),
                           sessions);
}

QString statsTexts::dayShare(AppLanguage language, const QString &project, double minutes)
{
    // The share arrives in minutes, but the duration formatter takes seconds, hence the
    // conversion.
    return bidi::directionMark(language) + bidi::isolated(projectName(language, project)) + QLatin1String(": ")
           + appLanguage::duration(language, dailyChart::displaySeconds(minutes));
}
