/*
 * Constructs, moves and destroys the environment where the types its unique_ptr members own are
 * complete, as deleting them requires.
 */
#include "app/app_environment.h"

#include "app/phone/phone_link.h"
#include "platform/browser_bridge.h"
#include "platform/hot_key.h"
#include "platform/instance_lock.h"
#include "platform/motion_setting.h"
#include "platform/process_launcher.h"
#include "platform/script_runner.h"
#include "platform/sound_player.h"
#include "platform/ticker.h"
#include "platform/watchdog_agent.h"
#include "platform/workspace.h"

// Here, where every service's type is whole.
AppEnvironment::AppEnvironment() = default;
// Declaring this rules out copying and move assignment.
AppEnvironment::AppEnvironment(AppEnvironment &&) noexcept = default;
AppEnvironment::~AppEnvironment() = default;
