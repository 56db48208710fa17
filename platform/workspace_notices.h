#pragma once

#include "platform/running_app.h"

#include <QList>
#include <utility>

namespace platform {

class Workspace;

// The notices a workspace backend finds, told from the event loop in the order they were
// found, never from inside a request: a listener may call the workspace again, or end it.
class WorkspaceNotices {
public:
    enum class Kind { activated, launched, shown, requested, withdrawn, keptInSight, powerOff };

    explicit WorkspaceNotices(Workspace &workspace) : workspace_(workspace) {}

    void queue(Kind kind, const RunningApp &app = {});
    // From now on, the desktop's request to save before it logs out or powers off (the
    // toolkit's session manager) is told as `powerOff`.
    void tellLogouts();

private:
    void deliver();

    Workspace &workspace_;
    QList<std::pair<Kind, RunningApp>> pending_;
    bool scheduled_ = false;
};

} // namespace platform
