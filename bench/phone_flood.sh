#!/usr/bin/env bash
# The real program inside a private X server while its relay misbehaves for a while (20 s
# unless told): its memory and its share of a processor core. MODE is junk (the stream
# floods with junk, the default), publish-body, publish-300, publish-header, stream-header,
# publish-trailer, stream-trailer, publish-chunk-junk, stream-chunk-junk, publish-extensions,
# stream-extensions, or all; see bench/flood/phone_junk_flood.cpp.
# Usage: bench/phone_flood.sh [BUILD_DIR] [FLOOD_SECONDS] [MODE]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=${1:-$here/../build}
seconds=${2:-20}
mode=${3:-junk}
program=$(realpath "$build/bin/sorvanel")
flood=$(realpath "$build/bin/phone_junk_flood")
for tool in "$program" "$flood"; do
  [[ -x $tool ]] || { echo "phone_flood.sh: build sorvanel and phone_junk_flood first ($tool)" >&2; exit 1; }
done
unset QT_QPA_PLATFORM
if [[ $mode == all ]]; then
  status=0
  for m in junk publish-body publish-300 publish-header stream-header publish-trailer stream-trailer \
    publish-chunk-junk stream-chunk-junk publish-extensions stream-extensions; do
    "$here/../scripts/with-x11" "$flood" "$program" "$seconds" 5 "$m" || status=1
  done
  exit $status
fi
exec "$here/../scripts/with-x11" "$flood" "$program" "$seconds" 5 "$mode"
