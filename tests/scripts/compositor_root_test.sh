#!/usr/bin/env bash
# scripts/make-compositor-root against roots in a folder of the test's own, with a stand-in
# for mmdebstrap that makes a root holding only what a whole one must hold: a missing root, a
# half-made one (a stamp of another package list, a compositor missing, what a stopped maker
# left) is made again; a whole one is kept; --check tells which is which.
# Usage: compositor_root_test.sh SOURCE_DIR (as root)
set -euo pipefail
script=$1/scripts/make-compositor-root
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SORVANEL_COMPOSITOR_ROOT=$work/cache/debian13-root-test

mkdir -p "$work/bin"
cat >"$work/bin/mmdebstrap" <<'STANDIN'
#!/usr/bin/env bash
target=${@: -2:1}
echo "made" >>"$(dirname "$target")/stand-in-runs"
mkdir -p "$target/usr/bin" "$target/etc"
for f in gnome-shell kwin_wayland sway labwc Xwayland setpriv; do
  printf '#!/bin/sh\n' >"$target/usr/bin/$f"
  chmod +x "$target/usr/bin/$f"
done
: >"$target/etc/passwd"
: >"$target/etc/group"
STANDIN
chmod +x "$work/bin/mmdebstrap"
export PATH=$work/bin:$PATH

failures=0
expect() { # NAME EXPECTED-EXIT COMMAND...
  local name=$1 want=$2 got=0
  shift 2
  "$@" >"$work/out" 2>&1 || got=$?
  if [[ $got != "$want" ]]; then
    echo "FAIL $name: exit $got, expected $want"; cat "$work/out"; failures=$((failures + 1))
  fi
}
runs() { cat "$work/cache/stand-in-runs" 2>/dev/null | wc -l; }

expect "a missing root is not whole" 1 "$script" --check
expect "a missing root is made" 0 "$script"
expect "the made root is whole" 0 "$script" --check
[[ $(runs) == 1 ]] || { echo "FAIL the root was made $(runs) times"; failures=$((failures + 1)); }
expect "a whole root is kept" 0 "$script"
[[ $(runs) == 1 ]] || { echo "FAIL a whole root was made again"; failures=$((failures + 1)); }

echo "another package list" >"$SORVANEL_COMPOSITOR_ROOT/.sorvanel-root"
expect "a root of another package list is not whole" 1 "$script" --check
expect "a root of another package list is made again" 0 "$script"
expect "and is whole then" 0 "$script" --check

rm "$SORVANEL_COMPOSITOR_ROOT/usr/bin/kwin_wayland"
expect "a root without a compositor is not whole" 1 "$script" --check
mkdir -p "$work/cache/.making.left"
expect "a damaged root is made again" 0 "$script"
expect "and is whole then" 0 "$script" --check
[[ ! -e $work/cache/.making.left ]] || { echo "FAIL a stopped maker's leftovers stayed"; failures=$((failures + 1)); }
[[ $(runs) == 3 ]] || { echo "FAIL the root was made $(runs) times, expected 3"; failures=$((failures + 1)); }
[[ $(SORVANEL_COMPOSITOR_ROOT= "$script" --path) == /var/cache/sorvanel/debian13-root-* ]] || {
  echo "FAIL the root's place does not name its package list"; failures=$((failures + 1)); }

# Roots of other package lists: one unused for a week goes when a root is made, a recent one
# stays.
for other in stale recent; do
  mkdir -p "$work/cache/debian13-root-$other"
  echo "another list" >"$work/cache/debian13-root-$other/.sorvanel-root"
done
touch -d '8 days ago' "$work/cache/debian13-root-stale"
rm "$SORVANEL_COMPOSITOR_ROOT/usr/bin/sway"
expect "a root is made beside others" 0 "$script"
[[ ! -e $work/cache/debian13-root-stale ]] || { echo "FAIL a root unused for a week stayed"; failures=$((failures + 1)); }
[[ -e $work/cache/debian13-root-recent ]] || { echo "FAIL a recently used root was removed"; failures=$((failures + 1)); }
[[ -e $SORVANEL_COMPOSITOR_ROOT/usr/bin/sway ]] || { echo "FAIL the root was removed with the others"; failures=$((failures + 1)); }

# A root that cannot be made: the rows that need it are told so and fail.
printf '#!/bin/sh\nexit 1\n' >"$work/bin/mmdebstrap"
rm -rf "$SORVANEL_COMPOSITOR_ROOT"
expect "a failed making fails" 1 "$script"
expect "and leaves no root" 1 "$script" --check
expect "the compositor rows fail without one" 1 "$1/scripts/in-compositor-root" /usr/bin/true
grep -q "did not run" "$work/out" || { echo "FAIL in-compositor-root did not say why"; failures=$((failures + 1)); }

((failures == 0)) && echo "compositor root: every case passes"
exit $((failures > 0))
