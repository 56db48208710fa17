#!/usr/bin/env bash
# From the user's activation of a blocked window to a shield over it holding the keyboard, on
# a headless GNOME Shell with the program's extension (scripts/with-gnome-shell). The shield
# is the tests' stand-in for the program's: an override-redirect window through XWayland.
# Usage: bench/gnome_shield.sh BUILD
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
command -v gnome-shell >/dev/null || { echo "gnome_shield: no gnome-shell here, skipped"; exit 0; }
SORVANEL_SHELL_INSTALL=$build/bin/shell_extension_install \
SORVANEL_SHELL_COPY=$here/tests/gnome/user-stand-in@sorvanel.test \
SORVANEL_SHELL_EXTENSIONS="quenlow@sorvanel.org user-stand-in@sorvanel.test" \
  "$here/scripts/with-gnome-shell" "$build/bin/test_gnome" --gtest_also_run_disabled_tests \
  --gtest_filter=GnomeShellShield.DISABLED_TimesActivationToShieldWithKeyboard 2>/dev/null | grep '^gnome shield:'
