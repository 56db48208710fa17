#pragma once

// The compositor's own word on its windows, through tests/helpers/wlr_toplevel_probe run as
// the compositor's user, and a task list the test drives as the user's hand.

#include "tests/wlroots/headless_compositor.h"

#include <QMap>
#include <QProcess>
#include <QStringList>
#include <memory>
#include <optional>

namespace wltest {

class ToplevelProbe {
public:
    // Waits, bounded, until the probe has heard of the windows already there.
    explicit ToplevelProbe(const HeadlessCompositor &compositor);
    ~ToplevelProbe();
    ToplevelProbe(const ToplevelProbe &) = delete;
    ToplevelProbe &operator=(const ToplevelProbe &) = delete;

    bool ok() const { return listed_; }
    // The states the compositor last told of the newest window with this title
    // ("activated", "minimized", "fullscreen"); nothing when it has no such window.
    std::optional<QStringList> states(const QString &title);
    bool has(const QString &title, const QString &state)
    {
        return states(title).value_or(QStringList()).contains(state);
    }
    // The title of the window the compositor says is active; empty when none is.
    QString activeTitle();
    // What the compositor was told of every window so far, a line each, for a failure.
    QString story()
    {
        read();
        return story_;
    }
    // Asks the compositor, as a task list does, to act on the newest window of that title:
    // "activate", "minimize", "unminimize" or "close".
    void order(const QString &verb, const QString &title);

private:
    struct Window {
        QString title;
        QStringList states;
    };
    void read();
    std::unique_ptr<QProcess> process_;
    QMap<unsigned, Window> windows_;
    QString story_;
    bool listed_ = false;
};

} // namespace wltest
