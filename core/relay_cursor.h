#pragma once

#include <QStringView>

// A relay message's id, taken as the cursor a stream resumes from. The relay chooses it and
// it goes into the address of every reconnection, so only an id of the form relays give is
// taken: a few dozen characters of the set an address carries as they are.
namespace relayCursor {

constexpr qsizetype maxLength = 64;

bool isPlausible(QStringView id);

} // namespace relayCursor
