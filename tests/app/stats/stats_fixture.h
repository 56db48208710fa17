#pragma once

#include "app/app_data.h"
#include "core/json_store.h"
#include "tests/fakes/fake_clock.h"
#include "tests/support/screenshots.h"
#include "tests/support/session_records.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <random>

namespace statsTest {

inline const QTimeZone utcZone = QTimeZone::utc();

inline Instant at(int y, int mo, int d, int h = 12, int mi = 0)
{
    return instant::fromDateTime(QDateTime(QDate(y, mo, d), QTime(h, mi), utcZone));
}

// The moment every statistics widget test looks from: a Friday afternoon.
inline const Instant kNow = at(2026, 3, 20, 15, 0);

using testRecords::record;

// A month of steady use: one to four sessions on most days across six projects, newest
// first, as the history holds them. The same every run.
inline QList<SessionRecord> realisticMonth()
{
    std::mt19937 random(17);
    const QStringList projects{QStringLiteral("نوشتن"),       QStringLiteral("Thesis"), QStringLiteral("زبان"),
                               QStringLiteral("Code review"), QStringLiteral("کار"),    QStringLiteral("Email")};
    const QStringList intents{
        QString(), QStringLiteral("Chapter 3 draft"),      QStringLiteral("مرور واژه‌ها"),
        QString(), QStringLiteral("Fix the parser tests"), QString()};
    QList<SessionRecord> records;
    for (int day = 34; day >= 0; --day) {
        if (random() % 7 == 0)
            continue;
        const int sessions = 1 + int(random() % 4);
        for (int s = 0; s < sessions; ++s) {
            const int p = int(random() % (day % 5 == 0 ? 6 : 4));
            const Instant start = kNow - day * 86400.0 - 6 * 3600 + s * 5400.0 - double(random() % 1800);
            const bool pomodoro = p % 2 == 0;
            const double focused = pomodoro ? 1500.0 * (1 + random() % 4) : 1200.0 + double(random() % 4000);
            std::optional<QString> reason;
            if (random() % 11 == 0)
                reason = QStringLiteral("A call I could not move");
            records.prepend(record(projects[p], start, focused,
                                   pomodoro ? std::optional<qint64>(qint64(focused / 1500)) : std::nullopt,
                                   qint64(random() % 3), intents[int(random() % intents.size())], reason));
        }
    }
    // Each session starts later than the one made before it (a day's sessions are 90 minutes
    // apart, less at most 30), so prepending leaves the newest first.
    return records;
}

class StatsWidgetTest : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    FakeClock clock{kNow};
    std::unique_ptr<JSONStore> store;
    std::unique_ptr<AppData> data;

    void SetUp() override
    {
        screenshots::applyLook(AppLanguage::english, ColorTheme::dusk);
        store = std::make_unique<JSONStore>(tmp.path(), clock);
        data = std::make_unique<AppData>(*store, clock);
    }
    void TearDown() override { screenshots::applyLook(AppLanguage::persian, ColorTheme::dusk); }

    // Every language and theme, then back to the English the tests read.
    static void saveAllLooks(QWidget *widget, const QString &name)
    {
        screenshots::saveAllLooks(widget, name);
        screenshots::applyLook(AppLanguage::english, ColorTheme::dusk);
    }

    QString path(const QString &name) const { return tmp.path() + QLatin1Char('/') + name; }
};

} // namespace statsTest
