#!/usr/bin/env bash
# The real program inside a private X server with a window manager and a session bus, every footprint figure
# in one run: how long a start takes until the main window's first frame is on the screen
# (with no history and with ten years of 30,000 records), how much memory a running session
# holds with that history, how much CPU it uses while it idles, and how soon a blocked
# application's activation request brings the shields up.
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
# A desktop session has a session bus, and the program and the bare window meet it as they
# start. Without one, the bus library tries to start one by forking the whole process on a
# helper thread, which stalls the main thread for milliseconds: no desktop measures that.
if [[ -z ${DBUS_SESSION_BUS_ADDRESS:-} && -z ${SORVANEL_BENCH_INSIDE_BUS:-} ]]; then
  export SORVANEL_BENCH_INSIDE_BUS=1
  exec dbus-run-session -- bash "${BASH_SOURCE[0]}" "$build" "$cpu_seconds"
fi

program=$(realpath "$build/bin/sorvanel")
writer=$(realpath "$build/bin/bench_stats")
shields=$(realpath "$build/bin/bench_overlay_shields")
floor=$(realpath "$build/bin/startup_floor_window")
for tool in "$program" "$writer" "$shields" "$floor"; do
  [[ -x $tool ]] || { echo "startup.sh: build sorvanel, bench_stats, bench_overlay_shields and startup_floor_window first ($tool)" >&2; exit 1; }
done
# The real desktop platform, whatever the caller's test settings say.
unset QT_QPA_PLATFORM
work=$(mktemp -d)

# Every process that belongs to a FOLDER of this run: it carries the folder in its arguments
# (the guard's lock path) or in its environment (the program and its relaunches).
ours() {
  local p
  for p in /proc/[0-9]*; do
    p=${p#/proc/}
    [[ $p == "$$" || $p == "$BASHPID" ]] && continue
    if grep -qaF -- "$1" "/proc/$p/cmdline" 2>/dev/null || grep -qaF -- "$1" "/proc/$p/environ" 2>/dev/null; then
      echo "$p"
    fi
  done
}

# Ends every process of FOLDER, guards first, so none of them starts the program again.
end_all() {
  local round p
  for round in 1 2 3; do
    for p in $(ours "$1"); do
      grep -qaF -- "sorvanel-guard" "/proc/$p/cmdline" 2>/dev/null && kill -KILL "$p" 2>/dev/null || true
    done
    for p in $(ours "$1"); do kill -KILL "$p" 2>/dev/null || true; done
    [[ -z $(ours "$1") ]] && break
    sleep 0.2
  done
}

cleanup() {
  end_all "$work"
  rm -rf "$work"
}
trap cleanup EXIT

now_ns() { date +%s%N; }

# Starts the program on a private data and config folder; prints its pid.
# Usage: launch HOME_DIR [ARGS...]
launch() {
  local home=$1; shift
  mkdir -p "$home/data/Sorvanel" "$home/config"
  [[ -z ${history_file:-} ]] || cp "$history_file" "$home/data/Sorvanel/history.json"
  XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config SORVANEL_REPORT_READY=$(now_ns) \
    "$program" "$@" >"$home/out" 2>"$home/err" &
  echo $!
}

# Waits until the program reported the main window's first frame; prints the milliseconds
# since the launch until the event loop first turned with the window shown, until the first
# frame, and the milliseconds of processor time until the first frame.
await_ready() {
  local home=$1 i shown
  for i in $(seq 1 500); do
    if grep -q 'ready after' "$home/out" 2>/dev/null; then
      shown=$(sed -n 's/.*shown after \([0-9.]*\) ms.*/\1/p' "$home/out" | head -n1)
      echo "${shown:-0} $(sed -n 's/.*ready after \([0-9.]*\) ms (\([0-9.]*\) ms of processor time).*/\1 \2/p' "$home/out" | head -n1)"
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

"$writer" --write-history="$work/history.json"

# Each start begins on a quiet desktop: a window that was just closed still keeps the window
# manager and the X server busy for a while, and the start after it would pay for that.
settle() { sleep 0.3; }

# ---- 1. Start-up: process start to the main window's first frame painted, with no history
# and with 30,000 records, interleaved so that a busy machine weighs on both alike.
# The memory of each start is read half a second after its first frame.
empty=(); long=(); empty_shown=(); long_shown=(); empty_cpu=(); long_cpu=(); empty_rss=(); long_rss=()
floor_shown=(); floor_ready=()
for run in $(seq 1 "$start_runs"); do
  # For scale, a bare Qt window of the same size with one label, started the same way.
  home=$work/start-floor-$run
  mkdir -p "$home"
  settle
  SORVANEL_REPORT_READY=$(now_ns) "$floor" >"$home/out" 2>"$home/err" &
  pid=$!
  read -r shown_ms ms _ <<<"$(await_ready "$home")"
  floor_shown+=("$shown_ms"); floor_ready+=("$ms")
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  for kind in empty long; do
    home=$work/start-$kind-$run
    history_file=
    [[ $kind == long ]] && history_file=$work/history.json
    settle
    pid=$(launch "$home")
    read -r shown_ms ms cpu_ms <<<"$(await_ready "$home")"
    sleep 0.5
    mb=$(rss_mb "$pid")
    if [[ $kind == long ]]; then
      long+=("$ms"); long_shown+=("$shown_ms"); long_cpu+=("$cpu_ms"); long_rss+=("$mb")
    else
      empty+=("$ms"); empty_shown+=("$shown_ms"); empty_cpu+=("$cpu_ms"); empty_rss+=("$mb")
    fi
    stop "$pid"
  done
done
history_file=
# "Shown": the event loop's first turn with the main window shown, printed as information.
# "First frame": the window's first frame painted on the screen, the start's figure.
printf 'start to main window shown, no history:     median %s ms over %d runs (runs: %s)   (information)\n' \
  "$(printf '%s\n' "${empty_shown[@]}" | median)" "$start_runs" "${empty_shown[*]}"
printf 'start to main window shown, 30,000 records: median %s ms over %d runs (runs: %s)   (information)\n' \
  "$(printf '%s\n' "${long_shown[@]}" | median)" "$start_runs" "${long_shown[*]}"
printf 'start to first frame on the screen, no history:     median %s ms (runs: %s)   target < 150 ms (main window), < 100 ms (whole program)\n' \
  "$(printf '%s\n' "${empty[@]}" | median)" "${empty[*]}"
printf 'start to first frame on the screen, 30,000 records: median %s ms (runs: %s)   target < 100 ms\n' \
  "$(printf '%s\n' "${long[@]}" | median)" "${long[*]}"
printf 'for scale, a bare Qt window of that size with one label: shown median %s ms, first frame median %s ms\n' \
  "$(printf '%s\n' "${floor_shown[@]}" | median)" "$(printf '%s\n' "${floor_ready[@]}" | median)"
# The program against the bare window of the same run, so a busy or slow machine weighs on both.
# The yardstick is the first frame: the bare window lays out its text only in its first
# paint, so at "shown" it has done less than the program has, and that ratio is information.
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "n/a" }'; }
for pair in "main window shown:${empty_shown[*]}:${floor_shown[*]}:(information, unlike moments)" \
            "first frame:${empty[*]}:${floor_ready[*]}:  target < 1.3x"; do
  IFS=: read -r what ours_runs bare_runs note <<<"$pair"
  ours_ms=$(tr ' ' '\n' <<<"$ours_runs" | median)
  bare_ms=$(tr ' ' '\n' <<<"$bare_runs" | median)
  printf 'start to %s, no history, against the bare window: %s ms / %s ms = %sx %s\n' \
    "$what" "$ours_ms" "$bare_ms" "$(ratio "$ours_ms" "$bare_ms")" "$note"
done
printf 'processor time of those starts: median %s ms with no history, %s ms with 30,000 records\n' \
  "$(printf '%s\n' "${empty_cpu[@]}" | median)" "$(printf '%s\n' "${long_cpu[@]}" | median)"
printf 'resident memory after the start, no history:     median %s MB\n' "$(printf '%s\n' "${empty_rss[@]}" | median)"
printf 'resident memory after the start, 30,000 records: median %s MB   target < 50 MB\n' \
  "$(printf '%s\n' "${long_rss[@]}" | median)"

# ---- 2 and 3. A running session resumed from its saved file: memory, then idle CPU.
# Starts a session saved a moment ago on HOME_DIR and waits until it runs and has settled;
# prints the pid.
resume_session() {
  local home=$1 started id pid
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
  echo "$pid"
}

pid=$(resume_session "$work/session-empty")
rss_empty=$(rss_mb "$pid")
end_all "$work/session-empty"

history_file=$work/history.json
pid=$(resume_session "$work/session")
history_file=
rss_open=$(rss_mb "$pid")
# A session started from the main window hides it; the resumed one shows it, so it is closed
# here the way a user closes it (the window takes the keyboard when the program starts).
window=$(xdotool getactivewindow 2>/dev/null)
xdotool key --window "$window" --clearmodifiers ctrl+w
for _ in $(seq 1 100); do
  xwininfo -id "$window" 2>/dev/null | grep -q 'IsUnMapped' && break
  sleep 0.05
done
xwininfo -id "$window" 2>/dev/null | grep -q 'IsUnMapped' || { echo "startup.sh: the main window did not close" >&2; exit 1; }
sleep 1
rss_start=$(rss_mb "$pid")

hz=$(getconf CLK_TCK)
t0=$(now_ns); c0=$(cpu_ticks "$pid")
sleep "$cpu_seconds"
t1=$(now_ns); c1=$(cpu_ticks "$pid")
rss_end=$(rss_mb "$pid")
hwm=$(awk '/^VmHWM:/ { printf "%.1f", $2 / 1024 }' "/proc/$pid/status")
cpu=$(awk -v c="$((c1 - c0))" -v hz="$hz" -v ns="$((t1 - t0))" 'BEGIN { printf "%.2f", 100 * (c / hz) / (ns / 1e9) }')
end_all "$work/session"

printf 'resident memory during a session, no history, main window open:       %s MB after settling\n' "$rss_empty"
printf 'resident memory during a session, 30,000 records, main window open:   %s MB\n' "$rss_open"
printf 'resident memory during a session, 30,000 records, main window closed: %s MB after settling, %s MB after %s s (peak %s MB)   target < 48 MB\n' \
  "$rss_start" "$rss_end" "$cpu_seconds" "$hwm"
printf 'CPU while a session idles (30,000 records): %s %% of one core over %s s (%d ticks at %d Hz)   target < 0.5 %%\n' \
  "$cpu" "$cpu_seconds" "$((c1 - c0))" "$hz"

# ---- 4. A blocked application's activation request, sent by another X client as a pager
# sends it, to the first full-screen shield mapped, as that client sees the maps.
shield_json=$(SORVANEL_BENCH_PRIVATE_X11=1 SORVANEL_FONT_DIR=${SORVANEL_FONT_DIR:-$build/bin/Fonts} \
  "$shields" --benchmark_filter='^BM_ShieldsUp/' --benchmark_format=json 2>/dev/null)
counter() { sed -n "s/.*\"$1\": *\([0-9.e+-]*\).*/\1/p" <<<"$shield_json" | head -n1; }
shield_ms=$(counter median_ms)
screens=$(counter screens)
[[ -n $shield_ms ]] || { echo "startup.sh: the shield benchmark gave no figure" >&2; exit 1; }
missed=$(counter missed)
printf 'activation request to the first shield mapped: median %.2f ms over %d requests (min %.2f, 90th percentile %.2f, max %.2f; every one of %d screens: median %.2f ms)   target < 10 ms\n' \
  "$shield_ms" "$((50 - ${missed%.*}))" "$(counter min_ms)" "$(counter p90_ms)" "$(counter max_ms)" "${screens%.*}" "$(counter every_median_ms)"
