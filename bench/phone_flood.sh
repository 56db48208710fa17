#!/usr/bin/env bash
# The real program inside a private X server while its relay floods the phone stream with
# junk for 20 s: its memory against the idle figure and its share of a processor core.
# Usage: bench/phone_flood.sh [BUILD_DIR] [FLOOD_SECONDS]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=${1:-$here/../build}
seconds=${2:-20}
program=$(realpath "$build/bin/sorvanel")
flood=$(realpath "$build/bin/phone_junk_flood")
for tool in "$program" "$flood"; do
  [[ -x $tool ]] || { echo "phone_flood.sh: build sorvanel and phone_junk_flood first ($tool)" >&2; exit 1; }
done
unset QT_QPA_PLATFORM
exec "$here/../scripts/with-x11" "$flood" "$program" "$seconds"
