#pragma once

// A headless sway of the test's own (see HeadlessCompositor), with its IPC socket.

#include "tests/wlroots/headless_compositor.h"

#include <QByteArray>

namespace swaytest {

class SwayServer final : public wltest::HeadlessCompositor {
public:
    explicit SwayServer(bool xwayland = false) : HeadlessCompositor(QStringLiteral("sway"), xwayland) {}
    ~SwayServer() override = default;

    // sway's IPC socket.
    QString swaySocket() const { return runtimeDir() + QStringLiteral("/sway-ipc.sock"); }
    // sway's answer to a command or question, through swaymsg; empty when it gave none.
    QByteArray ask(const QStringList &arguments) const;
    QString xDisplay() const override;

private:
    QStringList command() override;
    bool ready() const override;
    void addEnvironment(QProcessEnvironment &env) const override;
    void stopped() override;
};

} // namespace swaytest
