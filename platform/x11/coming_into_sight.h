#pragma once

#include <QHash>
#include <QtGlobal>

namespace platform {

// Applications that came into sight, waiting to be judged as the user's reach or as having
// come by themselves. They are judged once the window manager has answered a question sent
// after they came: by then it has made the window it brought back the active one, if it did
// (a switcher, a task list). Judged at once, the window would be hidden again while the front
// still reads as before, and the reach lost.
class ComingIntoSight {
public:
    // The application came into sight. One that comes while an answer is awaited waits for
    // the next answer: the question went out before it came.
    void came(qint32 app);
    // The user reached for the application (its window became the active one, or a task
    // list asked for it) while it waits.
    void reached(qint32 app);
    // Whether a question must be sent now: some wait, and no answer is awaited.
    bool shouldAsk() const { return !awaiting_ && !pending_.isEmpty(); }
    void asked() { awaiting_ = true; }
    bool isAwaiting() const { return awaiting_; }
    // The answer came: the applications it judges, each with whether the user reached for
    // it; those that came meanwhile wait for the next.
    QHash<qint32, bool> answered();

private:
    QHash<qint32, bool> pending_;
    QHash<qint32, bool> next_;
    bool awaiting_ = false;
};

} // namespace platform
