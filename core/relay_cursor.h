#pragma once

#include <QStringView>

// A relay message's id, taken as the cursor a stream resumes from. The relay chooses it and
// it goes, percent-encoded, into the address of every reconnection, so any id of 1 to
// `maxLength` characters without control characters is taken; a longer one, or one that
// holds a control character, is passed over.
namespace relayCursor {

constexpr qsizetype maxLength = 128;

bool isPlausible(QStringView id);

} // namespace relayCursor
