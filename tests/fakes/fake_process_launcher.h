#pragma once

// A process launcher that only records what it was asked to start.

#include "platform/process_launcher.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace fakes {

class FakeProcessLauncher final : public platform::ProcessLauncher {
public:
    struct Launch {
        QString program;
        QStringList arguments;
        bool operator==(const Launch &) const = default;
    };
    QList<Launch> launches;

    void startDetached(const QString &program, const QStringList &arguments) override
    {
        launches.append({program, arguments});
    }
};

} // namespace fakes
