#include "tests/labwc/labwc_server.h"

#include <QFileInfo>

namespace labwctest {

QStringList LabwcServer::command()
{
    // XWayland stays once started: on its own, labwc ends it a while after its last X client
    // left, and the X server started next would not let this process in.
    const QString config =
        writeOwned(QStringLiteral("rc.xml"), "<?xml version=\"1.0\"?>\n<labwc_config>\n"
                                             "  <core><xwaylandPersistence>yes</xwaylandPersistence></core>\n"
                                             "</labwc_config>\n");
    if (config.isEmpty())
        return {};
    return {QStringLiteral("labwc"), QStringLiteral("-C"), QFileInfo(config).absolutePath()};
}

} // namespace labwctest
