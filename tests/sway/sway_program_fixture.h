#pragma once

// The real program on a headless sway of the test's own, beside native Wayland applications
// run as the compositor's user, with sway's own view of the windows to check against.

#include "tests/e2e/program_fixture.h"
#include "tests/sway/sway_server.h"
#include "tests/wlroots/headless_compositor.h"

#include <QJsonObject>
#include <QProcess>
#include <memory>
#include <optional>
#include <vector>

namespace swaytest {

class SwayProgramFixture : public e2e::ProgramFixture {
protected:
    // Starts sway, with XWayland for `xwayland`, and makes its desktop the one the program
    // and its guard start in: sway's Wayland socket and IPC, and XWayland's display.
    void startDesktop(bool xwayland);
    void TearDown() override;

    QJsonObject tree() const;
    // The workspace of the window with this title ("__i3_scratch": the scratchpad); empty
    // when it is not there.
    QString placeOf(const QString &title) const;
    // The process of the window that has the keyboard; 0 when none.
    qint64 focusedPid() const;
    // How sway holds the window of this process: "xwayland" or "xdg_shell"; empty without one.
    QString shellOf(qint64 pid) const;
    // A native Wayland window of an application; null unless it showed.
    QProcess *startApp(const QString &id, const QString &title);

    std::optional<SwayServer> sway;
    std::vector<wltest::TestWindow> apps;
};

} // namespace swaytest
