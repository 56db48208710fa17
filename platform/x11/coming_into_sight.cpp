#include "platform/x11/coming_into_sight.h"

#include <utility>

namespace platform {

// Coming again while waiting in the same batch resets an earlier reach to false.
void ComingIntoSight::came(qint32 app)
{
    (awaiting_ ? next_ : pending_).insert(app, false);
}

void ComingIntoSight::reached(qint32 app)
{
    for (QHash<qint32, bool> *waiting : {&pending_, &next_}) {
        const auto it = waiting->find(app);
        if (it != waiting->end())
            *it = true;
    }
}

QHash<qint32, bool> ComingIntoSight::answered()
{
    // An answer without a question judges nothing and leaves the waiting applications in place.
    if (!std::exchange(awaiting_, false))
        return {};
    return std::exchange(pending_, std::exchange(next_, {}));
}

} // namespace platform
