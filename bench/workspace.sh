#!/usr/bin/env bash
# Runs the X11 workspace benchmark inside a private X server with a window manager.
# Usage: bench/workspace.sh [BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=${1:-$here/../build}
export SORVANEL_BENCH_PRIVATE_X11=1
exec "$here/../scripts/with-x11" "$build/bin/bench_workspace" --benchmark_min_time=0.2
