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
    if (session.wayland) {
        // Without an X display there is no XWayland to go through. Qt's own choice is not
        // left to stand there: on some desktops it picks xcb, which has nothing to open.
        session.qtPlatform = environment.value(QStringLiteral("DISPLAY")).isEmpty() ? QByteArrayLiteral("wayland")
                                                                                    : QByteArrayLiteral("xcb");
        const QByteArray wished = environment.value(QStringLiteral("QT_QPA_PLATFORM")).toLocal8Bit();
        if (!wished.isEmpty() && wished != *session.qtPlatform)
            session.overriddenPlatform = wished;
    }
    // The name the library would build: the home folder's ".Xauthority". A name the
    // environment holds, even an empty one, stays as it is.
    const QString home = environment.value(QStringLiteral("HOME"));
    if (!environment.contains(QStringLiteral("XAUTHORITY")) && !home.isEmpty())
        session.xAuthority = QFile::encodeName(home == QLatin1String("/") ? QStringLiteral("/.Xauthority")
                                                                          : home + QStringLiteral("/.Xauthority"));
    return session;
}

} // namespace platform
