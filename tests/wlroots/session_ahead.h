#pragma once

#include "core/active_session.h"
#include "core/app_language.h"
#include "core/app_settings.h"
#include "core/clock.h"
#include "core/data_files.h"
#include "core/json_store.h"
#include "core/segment.h"

#include <QDir>

namespace wltest {

// What a journey's program finds in its data folder at its start: English texts, and a
// session saved ahead that allows only `allowed`, one round of work of `seconds`, begun now.
// The session, or nothing when it could not be written.
inline std::optional<ActiveSession> saveSessionAhead(const QString &dataDir, const QString &allowed, int seconds)
{
    QDir().mkpath(dataDir);
    AppSettings settings;
    settings.language = AppLanguage::english;
    const ActiveSession session(QStringLiteral("Writing"), SessionMode::pomodoro, QStringLiteral("chapter two"),
                                SystemClock::instance().now(), {{SegmentKind::work, double(seconds)}}, {allowed}, {});
    JSONStore store(dataDir);
    if (!store.save(settings, dataFile::settings()) || !store.save(session, dataFile::activeSession()))
        return std::nullopt;
    return session;
}

} // namespace wltest
