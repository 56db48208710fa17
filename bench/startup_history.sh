#!/usr/bin/env bash
# Whether a long history slows the start: the real program inside a private X server,
# started with an empty history and with ten years of sessions (30,000 records), each
# timed from launch to the main window's first frame on the screen.
# Goal: the long history starts within 10 % of the empty one.
# Usage: bench/startup_history.sh [BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=${1:-$here/../build}
runs=${SORVANEL_BENCH_START_RUNS:-9}

if [[ -z ${SORVANEL_BENCH_INSIDE_X11:-} ]]; then
  export SORVANEL_BENCH_INSIDE_X11=1
  exec "$here/../scripts/with-x11" bash "${BASH_SOURCE[0]}" "$build"
fi

program=$(realpath "$build/bin/sorvanel")
writer=$(realpath "$build/bin/bench_stats")
[[ -x $program && -x $writer ]] || { echo "startup_history.sh: build sorvanel and bench_stats first" >&2; exit 1; }
unset QT_QPA_PLATFORM
work=$(mktemp -d)
pids=()
cleanup() {
  local p
  for p in "${pids[@]}"; do kill -KILL "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

now_ns() { date +%s%N; }
median() { sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.1f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

"$writer" --write-history="$work/history.json"

# Prints the milliseconds of one start on a fresh data folder; HISTORY is a file or empty.
start_once() {
  local home=$1 history=$2 pid i ms=
  mkdir -p "$home/data/Sorvanel" "$home/config"
  [[ -n $history ]] && cp "$history" "$home/data/Sorvanel/history.json"
  XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config SORVANEL_REPORT_READY=$(now_ns) \
    "$program" >"$home/out" 2>"$home/err" &
  pid=$!
  pids+=("$pid")
  for i in $(seq 1 500); do
    if grep -q 'ready after' "$home/out" 2>/dev/null; then
      ms=$(sed -n 's/.*ready after \([0-9.]*\) ms.*/\1/p' "$home/out" | head -n1)
      break
    fi
    sleep 0.02
  done
  kill -TERM "$pid" 2>/dev/null || true
  for i in $(seq 1 250); do [[ -d /proc/$pid ]] || break; sleep 0.02; done
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  [[ -n $ms ]] || { echo "startup_history.sh: the program did not report ready" >&2; cat "$home/err" >&2; exit 1; }
  echo "$ms"
}

empty=(); long=()
for run in $(seq 1 "$runs"); do
  # Interleaved, so a busy machine weighs on both alike.
  empty+=("$(start_once "$work/empty-$run" "")")
  long+=("$(start_once "$work/long-$run" "$work/history.json")")
done
e=$(printf '%s\n' "${empty[@]}" | median)
l=$(printf '%s\n' "${long[@]}" | median)
ratio=$(awk -v e="$e" -v l="$l" 'BEGIN { printf "%.1f", 100 * (l - e) / e }')
printf 'start with an empty history: median %s ms (runs: %s)\n' "$e" "${empty[*]}"
printf 'start with 30,000 records:   median %s ms (runs: %s)\n' "$l" "${long[*]}"
printf 'difference: %s %%   target within 10 %%\n' "$ratio"
