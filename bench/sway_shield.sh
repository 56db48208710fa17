#!/usr/bin/env bash
# From the user's activation of a blocked window to a shield over it holding the keyboard, on
# a headless sway (as its tests run it). The shield is the tests' stand-in for the program's:
# an X window through XWayland that asks to be full screen, kept activated by the workspace.
# Usage: bench/sway_shield.sh BUILD
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
command -v sway >/dev/null || { echo "sway_shield: no sway here, skipped"; exit 0; }
"$build/bin/test_sway" --gtest_also_run_disabled_tests \
  --gtest_filter=ShieldSway.DISABLED_TimesActivationToShieldWithKeyboard 2>/dev/null | grep '^sway shield:'
