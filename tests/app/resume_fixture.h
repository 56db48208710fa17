#pragma once

// An engine that starts again on what an earlier process left: the session it saved, the
// room set aside for its record, the notices a new launch gives.

#include "tests/app/engine_fixture.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QStringList>
#include <memory>

namespace engine_test {

class ResumeTest : public EngineTest {
protected:
    // A session saved by an earlier process that started at kT0.
    ActiveSession saveSession(SessionMode mode, const QStringList &hidden = {})
    {
        Profile p = makeProfile(mode, {kEditor});
        ActiveSession s(p.name, mode, QStringLiteral("goal"), kT0, p.segments(), {kEditor}, {});
        s.attempts = 2;
        s.returns = 1;
        s.hiddenBundleIDs = hidden;
        EXPECT_TRUE(store->save(s, dataFile::activeSession()));
        return s;
    }

    // The room set aside for the running session's record.
    QString room() const { return store->path(dataFile::endedSessionRoom(engine->session()->id)); }
    static QByteArray contents(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void put(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    // A session runs from kT0 and has hidden Mail (pid 20).
    void startHidingMail()
    {
        workspace.addApp(makeApp(20, kMail, QStringLiteral("Mail")));
        workspace.setFrontmost(kSelfPid);
        startAt0(makeProfile(SessionMode::pomodoro, {kEditor}));
        tickAt(60);
        ASSERT_TRUE(workspace.app(20)->isHidden);
    }
    // The launch finds the saved session ended: it does not run, Mail (pid 20) is back, and
    // neither the session's file nor its room is left.
    void expectEndedAtLaunch(const QString &roomPath)
    {
        EXPECT_FALSE(engine->resumeIfNeeded()) << "an ended session never runs again";
        EXPECT_FALSE(engine->isActive());
        EXPECT_TRUE(began.isEmpty());
        EXPECT_FALSE(watchdog.installed);
        EXPECT_FALSE(workspace.app(20)->isHidden);
        EXPECT_FALSE(sessionFileExists());
        EXPECT_FALSE(QFile::exists(roomPath));
    }
    // Every save of the history fails from now on: a folder takes its place (read first).
    void blockHistory()
    {
        data->history();
        ASSERT_TRUE(QDir(store->directory()).mkdir(dataFile::history()));
    }
    // The running session ends early, `minutes` after kT0, with that reason.
    void endEarly(double minutes, const QString &reason)
    {
        clock.set(kT0 + minutes * kMin);
        engine->beginEmergencyExit();
        clock.advance(600);
        engine->confirmEmergencyExit(reason);
        ASSERT_FALSE(engine->isActive());
    }
    // A new launch on `folder`: a new store, the data read again, a new engine.
    void openOn(const QString &folder)
    {
        engine.reset();
        data.reset();
        store = std::make_unique<JSONStore>(folder, clock);
        data = std::make_unique<AppData>(*store, clock);
        makeEngine();
        began.clear();
        watchdog.calls.clear();
    }
    // A new launch on the same folder.
    void relaunch() { openOn(dir.path()); }
    // Empties the data folder and the places ends are noted in, and notes them in `places` from
    // the next launch on.
    void startOverNotingEndsIn(const QList<EndMarks::Place> &places)
    {
        QDir(store->directory()).removeRecursively();
        QDir(marksDir.path()).removeRecursively();
        QDir().mkpath(dir.path());
        endMarkPlaces = places;
    }
    // A new launch on an emptied data folder, with no other app running.
    void relaunchAfresh()
    {
        QDir(store->directory()).removeRecursively();
        relaunch();
        workspace.setApps({makeApp(kSelfPid, SessionController::selfBundleID())});
    }
    QList<DataNotice::Kind> toldKinds()
    {
        QList<DataNotice::Kind> told;
        for (const DataNotice &n : data->takeNotices())
            told.append(n.kind);
        return told;
    }
    // The ends noted outside the data folder, in every place.
    QStringList marks() const
    {
        QStringList found;
        for (const EndMarks::Place &place : endMarkPlaces)
            for (const QString &name : QDir(place.folder).entryList(QDir::Files))
                found.append(place.folder + QLatin1Char('/') + name);
        return found;
    }
};

} // namespace engine_test
