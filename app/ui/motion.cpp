#include "app/ui/motion.h"

#include "platform/backends.h"
#include "platform/motion_setting.h"

#include <memory>

namespace motion {

namespace {

const platform::MotionSetting *placed = nullptr;

const platform::MotionSetting &desktop()
{
    // Kept to the very end: it listens on the session bus, which goes before static objects do.
    static const platform::MotionSetting *setting = platform::createMotionSetting().release();
    return *setting;
}

} // namespace

bool reduced()
{
    return (placed ? *placed : desktop()).reduceMotion();
}

void setSource(const platform::MotionSetting *source)
{
    placed = source;
}

} // namespace motion
