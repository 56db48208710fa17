/*
 * Lets an environment variable decide where the compositor is started from and where its files are
 * looked up; when it is unset or empty, commands and paths pass through unchanged.
 */
#include "tests/support/compositor_root.h"

#include <QProcessEnvironment>

namespace compositorRoot {

QString path()
{
    return QProcessEnvironment::systemEnvironment().value(QStringLiteral("SORVANEL_COMPOSITOR_ROOT"));
}

Command command(const QString &program, const QStringList &arguments)
{
    if (path().isEmpty())
        return {program, arguments};
    return {QStringLiteral(SORVANEL_SCRIPTS_DIR "/in-compositor-root"), QStringList{program} + arguments};
}

QString file(const QString &absolute)
{
    return path() + absolute;
}

} // namespace compositorRoot
