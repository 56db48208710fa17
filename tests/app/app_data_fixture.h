/*
 * Each test builds its AppData with open() over the files in tmp; destroying it and opening again
 * plays a restart, as only those files and the clock carry over.
 */
#pragma once

// The program's data on a folder of the test's own, with a hand-moved clock and a phone
// link that keeps what it would send.

#include "app/app_data.h"
#include "core/json_store.h"
#include "tests/app/thought_recording_phone_link.h"
#include "tests/fakes/fake_clock.h"

#include <QDateTime>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace app_data_test {

class AppDataTest : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    // Fixed in UTC, so log lines start with 2026-05-02T07:08:09Z whatever the machine's time zone.
    FakeClock clock{instant::fromDateTime(QDateTime(QDate(2026, 5, 2), QTime(7, 8, 9), QTimeZone::utc()))};
    std::unique_ptr<JSONStore> store;
    ThoughtRecordingPhoneLink *link = nullptr;

    // Replaces the store an earlier AppData still refers to, so that one must be destroyed first.
    std::unique_ptr<AppData> open()
    {
        store = std::make_unique<JSONStore>(tmp.path(), clock);
        return std::make_unique<AppData>(*store, clock, [this](JSONStore &s, std::function<void(const QString &)> log) {
            auto l = std::make_unique<ThoughtRecordingPhoneLink>(s, std::move(log));
            // Taken before the move empties l; it owns nothing and dangles once the link is
            // destroyed.
            link = l.get();
            return std::unique_ptr<PhoneLink>(std::move(l));
        });
    }
    QString path(const QString &name) const { return tmp.path() + "/" + name; }
    QByteArray read(const QString &name) const
    {
        QFile f(path(name));
        // A missing file reads as empty, so logLines() is then empty too.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void write(const QString &name, const QByteArray &bytes) const
    {
        QFile f(path(name));
        // On failure this leaves only write(); the calling test runs on.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QStringList logLines() const { return QString::fromUtf8(read("events.log")).split('\n', Qt::SkipEmptyParts); }
};

} // namespace app_data_test
