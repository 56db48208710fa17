#pragma once

// The real program on a headless KWin of the test's own, as in a Plasma session, beside
// native Wayland applications, with a KWin workspace of the test's own that watches the
// windows the way the program does.

#include "platform/wayland/kwin_script_workspace.h"
#include "tests/e2e/program_fixture.h"
#include "tests/kwin/kwin_server.h"

#include <QProcess>
#include <QTemporaryDir>
#include <memory>
#include <optional>

namespace kwintest {

class KWinProgramFixture : public e2e::ProgramFixture {
protected:
    // Starts KWin, with its X server for `xwayland`, and makes its desktop the one the
    // program and its guard start in: KWin's Wayland socket and bus, and the X server.
    void startDesktop(bool xwayland);
    void TearDown() override;

    // A native Wayland window of the application; false when the observer never saw it.
    bool startApp(QProcess &p, const QString &id, const QString &title);
    // Every window of the application minimised; nothing when it has none.
    std::optional<bool> hidden(const QString &id) const;
    // Whether the active window is one of this process.
    bool inFront(qint64 pid) const;
    // Whether KWin holds a window of this process whose caption starts with `caption` full
    // screen and above the others, as KWin itself sees it (asked through a script of the
    // test's own).
    bool heldFullScreenAbove(qint64 pid, const QString &caption);

    KWinServer kwin;
    QTemporaryDir scripts;
    std::unique_ptr<platform::KWinScriptWorkspace> observer;
    // The applications a session allows and blocks; ended with the test.
    QProcess blocked, allowed;
};

} // namespace kwintest
