#pragma once

namespace platform {
class MotionSetting;
}

// Whether fades, cross-fades and the breathing circle run: the desktop's reduce-motion
// setting, asked at each use.
namespace motion {

bool reduced();
// Puts another source in place (tests); nullptr gives back the desktop's own. The source
// must outlive its use.
void setSource(const platform::MotionSetting *source);

} // namespace motion
