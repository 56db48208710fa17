#include "platform/linux/display_session.h"

#include <QFile>

namespace platform {

DisplaySession DisplaySession::of(const QProcessEnvironment &environment)
{
    DisplaySession session;
    session.wayland =
        environment.value(QStringLiteral("XDG_SESSION_TYPE")).compare(QStringLiteral("wayland"), Qt::CaseInsensitive)
            == 0
        || !environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty();
    // Without an X display there is no XWayland to go through: Qt's own choice stands.
    if (session.wayland && environment.value(QStringLiteral("QT_QPA_PLATFORM")).isEmpty()
        && !environment.value(QStringLiteral("DISPLAY")).isEmpty())
        session.qtPlatform = QByteArrayLiteral("xcb");
    // The name the library would build: the home folder's ".Xauthority". A name the
    // environment holds, even an empty one, stays as it is.
    const QString home = environment.value(QStringLiteral("HOME"));
    if (!environment.contains(QStringLiteral("XAUTHORITY")) && !home.isEmpty())
        session.xAuthority = QFile::encodeName(home == QLatin1String("/") ? QStringLiteral("/.Xauthority")
                                                                          : home + QStringLiteral("/.Xauthority"));
    return session;
}

} // namespace platform
