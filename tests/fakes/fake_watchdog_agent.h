/*
 * Keeps install and remove calls in order, with `installed` showing the outcome of the latest one.
 * The notice text is stored apart from them and adds nothing to `calls`.
 */
#pragma once

// A watchdog agent that only records whether it was installed or removed.

#include "platform/watchdog_agent.h"

#include <QList>
#include <QStringList>

namespace fakes {

class FakeWatchdogAgent final : public platform::WatchdogAgent {
public:
    enum class Call { install, remove };
    QList<Call> calls;
    // Replaced by each install and left alone by remove, so it can still be read afterwards.
    QStringList lastExtraArguments;
    bool installed = false;
    QString startFailureNotice;

    void install(const QStringList &extraArguments) override
    {
        calls.append(Call::install);
        lastExtraArguments = extraArguments;
        installed = true;
    }
    void remove() override
    {
        calls.append(Call::remove);
        installed = false;
    }
    void setStartFailureNotice(const QString &text) override { startFailureNotice = text; }
};

} // namespace fakes
