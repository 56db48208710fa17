#pragma once

#include "core/app_language.h"
#include "core/instant.h"

#include <QString>
#include <QTimeZone>
#include <optional>

// How a notice about a lost or set-aside session names it: its goal, isolated from the
// sentence's direction, and its day in the language's calendar and digits, each where known
// (`goal` empty, `date` none when not); with neither, "a session".
QString noticeSession(AppLanguage language, const std::optional<Instant> &date, const QString &goal,
                      const QTimeZone &zone);
