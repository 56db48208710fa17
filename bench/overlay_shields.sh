#!/usr/bin/env bash
# Runs the shield benchmark inside a private X server with a window manager.
# Usage: bench/overlay_shields.sh [BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=${1:-$here/../build}
export SORVANEL_BENCH_PRIVATE_X11=1
export SORVANEL_FONT_DIR=${SORVANEL_FONT_DIR:-$build/bin/Fonts}
shift || true
exec "$here/../scripts/with-x11" "$build/bin/bench_overlay_shields" "$@"
