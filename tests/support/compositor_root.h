#pragma once

// The compositor tests run on this machine's compositors and again on a newer generation's,
// from the Debian 13 root that scripts/make-compositor-root keeps (SORVANEL_COMPOSITOR_ROOT
// names it for those runs). Only the compositor comes from the root; the tests, their clients
// and the program stay here and meet it through sockets under /tmp.

#include <QString>
#include <QStringList>

namespace compositorRoot {

// The root the compositor runs from, or empty for this machine's own.
QString path();

// The program and arguments that start `program` (a path as the compositor's system has it)
// from the root, or as they are without one.
struct Command {
    QString program;
    QStringList arguments;
};
Command command(const QString &program, const QStringList &arguments);

// Where a file of the compositor's system (an absolute path) is on this machine.
QString file(const QString &absolute);

} // namespace compositorRoot
