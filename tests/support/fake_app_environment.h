#pragma once

#include "app/app_environment.h"
#include "tests/fakes/fake_motion_setting.h"

#include <QString>

class Clock;

namespace fakes {
class FakeHotKey;
class FakeInstanceLock;
class FakeMotionSetting;
class FakeTicker;
class FakeWatchdogAgent;
class FakeWorkspace;
} // namespace fakes

namespace testsupport {

// An environment of fakes for the whole program: every service stands in, the status
// item is the strip, and the workspace lists the program itself under `selfPid`. The
// pointers name the fakes of the last environment made, for a test to drive them; they
// live as long as the program that took that environment.
struct FakeAppEnvironment {
    fakes::FakeWorkspace *workspace = nullptr;
    fakes::FakeTicker *ticker = nullptr;
    fakes::FakeWatchdogAgent *watchdog = nullptr;
    fakes::FakeInstanceLock *lock = nullptr;
    fakes::FakeHotKey *hotKey = nullptr;
    fakes::FakeMotionSetting *motion = nullptr;

    AppEnvironment make(const QString &dataDirectory, const Clock &clock, qint32 selfPid);
};

} // namespace testsupport
