#pragma once

#include "core/app_settings.h"

#include <functional>

class AppData;
class AppToggle;

// Writes one field of the settings: reads the whole value, changes the field and
// assigns the whole value back, so every edit saves and applies at once.
void editSettings(AppData &data, const std::function<void(AppSettings &)> &change);

// Shows a stored value on a switch without the switch writing it back.
void showSettingOn(AppToggle *toggle, bool on);
