#!/usr/bin/env bash
# From the user's activation of a blocked window to a shield over it holding the keyboard, on
# a headless KWin with the program's script. The shield is the tests' stand-in for the
# program's: a window of KWin's X server with the shields' role.
# Usage: bench/kwin_shield.sh BUILD
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
[[ -x /usr/bin/kwin_wayland ]] || { echo "kwin_shield: no kwin_wayland here, skipped"; exit 0; }
"$build/bin/test_kwin" --gtest_also_run_disabled_tests \
  --gtest_filter=KWinShield.DISABLED_TimesActivationToShieldWithKeyboard 2>/dev/null | grep '^kwin shield:'
