/*
 * Writes phoc a configuration with XWayland on, then builds the command line that names it.
 */
#include "tests/phoc/phoc_server.h"

namespace phoctest {

QStringList PhocServer::command()
{
    const QString config =
        writeOwned(QStringLiteral("phoc.ini"), "[core]\nxwayland=true\n[output:HEADLESS-1]\nmode=1280x720\n");
    // An empty path gives an empty command, never a -C without its file.
    if (config.isEmpty())
        return {};
    return {QStringLiteral("phoc"), QStringLiteral("-C"), config};
}

} // namespace phoctest
