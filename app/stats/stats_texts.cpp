#include "app/stats/stats_texts.h"

#include "app/ui/app_strings.h"
#include "core/daily_chart_geometry.h"
#include "core/stats_types.h"

#include <QStringList>

QChar statsTexts::directionMark(AppLanguage language)
{
    return language == AppLanguage::persian ? QChar(0x200F) : QChar(0x200E);
}

QString statsTexts::isolated(const QString &text) { return QChar(0x2068) + text + QChar(0x2069); }

QString statsTexts::projectName(AppLanguage language, const QString &name)
{
    return projectText::equal(name, ProjectSlots::otherName) ? AppStrings::forLanguage(language).otherProjects : name;
}

QString statsTexts::sessionDetails(AppLanguage language, const SessionRecord &record, const QTimeZone &zone)
{
    const AppStrings &s = AppStrings::forLanguage(language);
    QStringList parts;
    if (!record.intent.isEmpty())
        parts << isolated(record.profileName);
    parts << appLanguage::shortDate(language, record.startedAt, zone);
    parts << s.focusedAmount(appLanguage::duration(language, record.focusedSeconds));
    if (record.completedRounds)
        parts << s.roundsAmount(*record.completedRounds);
    parts << s.returnsAmount(record.returns);
    return directionMark(language) + parts.join(s.listSeparator);
}

QString statsTexts::sessionTitle(const SessionRecord &record)
{
    return record.intent.isEmpty() ? record.profileName : record.intent;
}

QString statsTexts::endedEarly(AppLanguage language, const QString &reason)
{
    return directionMark(language) + AppStrings::forLanguage(language).endedEarly(isolated(reason));
}

QString statsTexts::projectHelp(AppLanguage language, const QString &name, double seconds, qint64 sessions)
{
    const AppStrings &s = AppStrings::forLanguage(language);
    return directionMark(language)
        + s.projectHelp(isolated(projectName(language, name)), appLanguage::duration(language, seconds), sessions);
}

QString statsTexts::dayShare(AppLanguage language, const QString &project, double minutes)
{
    return directionMark(language) + isolated(projectName(language, project)) + QLatin1String(": ")
        + appLanguage::duration(language, dailyChart::displaySeconds(minutes));
}
