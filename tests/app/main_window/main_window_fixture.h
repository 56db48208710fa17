#pragma once

// The main window's pages on top of a session engine wired to fakes, with a phone link
// whose pairing state a test sets by hand.

#include "tests/app/engine_fixture.h"
#include "tests/app/main_window/hand_phone_link.h"
#include "tests/support/screenshots.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>

namespace mainwindow_test {

class MainWindowTest : public engine_test::EngineTest {
protected:
    MainWindowTest()
    {
        engine.reset();
        data = std::make_unique<AppData>(*store, clock, [this](JSONStore &s, std::function<void(const QString &)> log) {
            auto link = std::make_unique<HandPhoneLink>(s, std::move(log));
            phone = link.get();
            return link;
        });
        makeEngine();
        screenshots::applyLook(AppLanguage::english, ColorTheme::dusk);
    }
    ~MainWindowTest() override { screenshots::applyLook(AppLanguage::persian, ColorTheme::dusk); }

    // Profiles with names, saved as the user's list.
    QList<Profile> useProfiles(const QStringList &names, SessionMode mode = SessionMode::pomodoro)
    {
        QList<Profile> list;
        for (const QString &n : names)
            list << Profile(n, mode);
        data->setProfiles(list);
        return list;
    }

    QString profilesFile() const { return store->path(dataFile::profiles()); }

    // Runs the deletions that pages asked for.
    static void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    HandPhoneLink *phone = nullptr;
};

} // namespace mainwindow_test
