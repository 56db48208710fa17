/*
 * Names the per-user folder and socket path, and checks that the folder belongs to this user
 * alone.
 */
#include "platform/linux/browser_socket_place.h"

#include <QByteArray>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::browserSocket {

QString folder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.startsWith(QLatin1Char('/')))
        return runtime + QStringLiteral("/sorvanel");
    return QStringLiteral("/tmp/sorvanel-") + QString::number(getuid());
}

QString path()
{
    return folder() + QStringLiteral("/browser-link");
}

bool folderIsSafe()
{
    struct stat st {};
    const QByteArray f = folder().toLocal8Bit();
    if (lstat(f.constData(), &st) != 0)
        return false;
    // `lstat` does not follow links, so a link fails the folder test. Mode 0750 fails too, as 0750
    // & 077 leaves 050.
    return S_ISDIR(st.st_mode) && st.st_uid == getuid() && (st.st_mode & 077) == 0;
}

bool prepareFolder()
{
    const QByteArray f = folder().toLocal8Bit();
    // An existing folder may be someone else's, so it still has to pass the check.
    if (mkdir(f.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    return folderIsSafe();
}

} // namespace platform::browserSocket
