#include "platform/linux/detached_process_launcher.h"

#include <QFileInfo>
#include <QProcess>

namespace platform {

void DetachedProcessLauncher::startDetached(const QString &program, const QStringList &arguments)
{
    // Only a real executable file; never a lookup through a shell or the search path.
    const QFileInfo info(program);
    if (!info.isAbsolute() || !info.isFile() || !info.isExecutable())
        return;
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.startDetached();
}

} // namespace platform
