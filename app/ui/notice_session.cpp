#include "app/ui/notice_session.h"

#include "app/ui/app_strings.h"
#include "core/bidi_text.h"

QString noticeSession(AppLanguage language, const std::optional<Instant> &date, const QString &goal,
                      const QTimeZone &zone)
{
    // The day and its month stay on one line: a notice's lines break wherever they fill up.
    const QString day =
        date ? appLanguage::shortDate(language, *date, zone).replace(QLatin1Char(' '), QChar(0x00A0)) : QString();
    return AppStrings::forLanguage(language).namedSession(goal.isEmpty() ? QString() : bidi::isolated(goal), day);
}
