#!/usr/bin/env bash
# The real program inside a private X server with a window manager: how long a start takes
# until the event loop runs with the status item up, how much memory a running session holds,
# and how much CPU it uses while it idles.
# Usage: bench/startup.sh [BUILD_DIR] [CPU_SECONDS]   (CPU_SECONDS defaults to 60)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=${1:-$here/../build}
cpu_seconds=${2:-60}
start_runs=${SORVANEL_BENCH_START_RUNS:-9}

if [[ -z ${SORVANEL_BENCH_INSIDE_X11:-} ]]; then
  export SORVANEL_BENCH_INSIDE_X11=1
  exec "$here/../scripts/with-x11" bash "${BASH_SOURCE[0]}" "$build" "$cpu_seconds"
fi

program=$(realpath "$build/bin/sorvanel")
[[ -x $program ]] || { echo "startup.sh: no program at $program" >&2; exit 1; }
# The real desktop platform, whatever the caller's test settings say.
unset QT_QPA_PLATFORM
work=$(mktemp -d)

# Every process that belongs to this run: it carries the private folder in its arguments
# (the guard's lock path) or in its environment (the program and its relaunches).
ours() {
  local p
  for p in /proc/[0-9]*; do
    p=${p#/proc/}
    [[ $p == "$$" || $p == "$BASHPID" ]] && continue
    if grep -qaF -- "$work" "/proc/$p/cmdline" 2>/dev/null || grep -qaF -- "$work" "/proc/$p/environ" 2>/dev/null; then
      echo "$p"
    fi
  done
}

cleanup() {
  local round p
  # Guards first, so none of them starts the program again.
  for round in 1 2 3; do
    for p in $(ours); do
      grep -qaF -- "sorvanel-guard" "/proc/$p/cmdline" 2>/dev/null && kill -KILL "$p" 2>/dev/null || true
    done
    for p in $(ours); do kill -KILL "$p" 2>/dev/null || true; done
    [[ -z $(ours) ]] && break
    sleep 0.2
  done
  rm -rf "$work"
}
trap cleanup EXIT

now_ns() { date +%s%N; }

# Starts the program on a private data and config folder; prints its pid.
# Usage: launch HOME_DIR [ARGS...]
launch() {
  local home=$1; shift
  mkdir -p "$home/data/Sorvanel" "$home/config"
  XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config SORVANEL_REPORT_READY=$(now_ns) \
    "$program" "$@" >"$home/out" 2>"$home/err" &
  echo $!
}

# Waits until the program reported its first event-loop turn; prints the milliseconds.
await_ready() {
  local home=$1 i
  for i in $(seq 1 500); do
    if grep -q 'ready after' "$home/out" 2>/dev/null; then
      sed -n 's/.*ready after \([0-9.]*\) ms.*/\1/p' "$home/out" | head -n1
      return 0
    fi
    sleep 0.02
  done
  echo "startup.sh: the program did not report ready" >&2
  cat "$home/err" >&2
  return 1
}

# Asks the program to quit and waits until it has gone.
stop() {
  local i
  kill -TERM "$1" 2>/dev/null || true
  for i in $(seq 1 250); do
    [[ -d /proc/$1 ]] || return 0
    grep -q '^State:.*Z' "/proc/$1/status" 2>/dev/null && return 0
    sleep 0.02
  done
  kill -KILL "$1" 2>/dev/null || true
}

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.1f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# utime + stime of a process, in clock ticks.
cpu_ticks() {
  local stat
  stat=$(<"/proc/$1/stat")
  # The command name may hold spaces; the fields after it are fixed.
  stat=${stat##*) }
  awk '{ print $12 + $13 }' <<<"$stat"
}

rss_mb() { awk '/^VmRSS:/ { printf "%.1f", $2 / 1024 }' "/proc/$1/status"; }

# ---- 1. Start-up: process start to the event loop running with the status item up.
times=()
for run in $(seq 1 "$start_runs"); do
  home=$work/start-$run
  pid=$(launch "$home")
  ms=$(await_ready "$home")
  times+=("$ms")
  stop "$pid"
done
start_median=$(printf '%s\n' "${times[@]}" | median)
printf 'start-up to running event loop: median %s ms over %d runs (runs: %s)   target < 300 ms\n' \
  "$start_median" "$start_runs" "${times[*]}"

# ---- 2 and 3. A running session resumed from its saved file: memory, then idle CPU.
home=$work/session
mkdir -p "$home/data/Sorvanel"
started=$(awk -v t="$(date +%s.%N)" 'BEGIN { printf "%.3f", t - 978307200 }')
id=$(tr 'a-f' 'A-F' </proc/sys/kernel/random/uuid)
cat >"$home/data/Sorvanel/active-session.json" <<EOF
{"id":"$id","profileName":"Bench","mode":"pomodoro","intent":"measure","startedAt":$started,
 "segments":[{"kind":"work","duration":7200}],"allowedBundleIDs":[],"allowedDomains":[],
 "attempts":0,"returns":0,"hiddenBundleIDs":[]}
EOF
pid=$(launch "$home")
await_ready "$home" >/dev/null
# Let the first ticks, the shields' panels and the guard settle.
sleep 3
if ! grep -q 'session resumed' "$home/data/Sorvanel/events.log" 2>/dev/null; then
  echo "startup.sh: the saved session did not resume" >&2
  cat "$home/data/Sorvanel/events.log" >&2 2>/dev/null || true
  exit 1
fi
rss_start=$(rss_mb "$pid")

hz=$(getconf CLK_TCK)
t0=$(now_ns); c0=$(cpu_ticks "$pid")
sleep "$cpu_seconds"
t1=$(now_ns); c1=$(cpu_ticks "$pid")
rss_end=$(rss_mb "$pid")
hwm=$(awk '/^VmHWM:/ { printf "%.1f", $2 / 1024 }' "/proc/$pid/status")
cpu=$(awk -v c="$((c1 - c0))" -v hz="$hz" -v ns="$((t1 - t0))" 'BEGIN { printf "%.2f", 100 * (c / hz) / (ns / 1e9) }')

printf 'resident memory during a session: %s MB after settling, %s MB after %s s (peak %s MB)   target < 80 MB\n' \
  "$rss_start" "$rss_end" "$cpu_seconds" "$hwm"
printf 'CPU while a session idles: %s %% of one core over %s s (%d ticks at %d Hz)   target < 1 %%\n' \
  "$cpu" "$cpu_seconds" "$((c1 - c0))" "$hz"
stop "$pid"
