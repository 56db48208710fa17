#pragma once

#include "platform/running_app.h"

#include <QList>

namespace platform::toplevelApps {

// What a compositor backend found in one report of the windows, to be told in this order.
struct Notices {
    QList<RunningApp> launched;
    QList<RunningApp> shown;
    QList<RunningApp> activated;

    bool isEmpty() const { return activated.isEmpty() && launched.isEmpty() && shown.isEmpty(); }
};

} // namespace platform::toplevelApps
