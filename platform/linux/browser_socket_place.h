#pragma once

#include <QString>

// Where the program listens for its native-messaging host: a socket in a folder of the
// program's own in the user's runtime folder, which only the user can enter. The program and
// the host both find it here.
namespace platform::browserSocket {

// "$XDG_RUNTIME_DIR/sorvanel", or "/tmp/sorvanel-UID" where the runtime folder is not set.
QString folder();
QString path();
// Makes the folder (mode 0700) when it is missing. True when it is then a folder, not a
// link, owned by this user and closed to everyone else.
bool prepareFolder();
// True when the folder is as `prepareFolder` leaves it; the host connects only then.
bool folderIsSafe();

} // namespace platform::browserSocket
