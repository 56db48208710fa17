/*
 * Edits work on a local copy, so AppData gets one assignment however many fields change; the
 * blocker restores signals on return.
 */
#include "app/main_window/edit_settings.h"

#include "app/app_data.h"
#include "app/ui/app_toggle.h"

#include <QSignalBlocker>

void editSettings(AppData &data, const std::function<void(AppSettings &)> &change)
{
    AppSettings settings = data.settings();
    change(settings);
    data.setSettings(settings);
}

void showSettingOn(AppToggle *toggle, bool on)
{
    const QSignalBlocker block(toggle);
    toggle->setOn(on);
}
