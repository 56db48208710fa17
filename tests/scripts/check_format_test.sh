#!/usr/bin/env bash
# scripts/check-format against small sources: a well-laid-out file passes, and each kind of
# disorder fails it (include blocks out of order, the file's own header not first, a line
# laid out by hand).
# Usage: check_format_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

good_includes='#include "lib/widget.h"

#include "lib/other.h"

#include <QWidget>
#include <vector>'
good_body='
int answer()
{
    return 42;
}'

failures=0
# check NAME EXPECTED(pass|fail) INCLUDES BODY
check() {
  local name=$1 expected=$2 dir="$work/$1"
  mkdir -p "$dir/lib"
  cp "$source_dir/.clang-format" "$dir/"
  printf '%s\n%s\n' "$3" "$4" >"$dir/lib/widget.cpp"
  local got=pass
  "$source_dir/scripts/check-format" "$dir/lib/widget.cpp" >"$dir/out" 2>&1 || got=fail
  if [[ $got != "$expected" ]]; then
    echo "FAILED: $name: expected the check to $expected, it did $got:" >&2
    cat "$dir/out" >&2
    failures=$((failures + 1))
  elif [[ $got == fail ]] && ! grep -q "lib/widget.cpp" "$dir/out"; then
    echo "FAILED: $name: the check failed without naming the file:" >&2
    cat "$dir/out" >&2
    failures=$((failures + 1))
  fi
}

check well-laid-out pass "$good_includes" "$good_body"
check system-block-before-toolkit-block fail '#include "lib/widget.h"

#include "lib/other.h"

#include <vector>

#include <QWidget>' "$good_body"
check program-headers-after-toolkit fail '#include "lib/widget.h"

#include <QWidget>
#include <vector>

#include "lib/other.h"' "$good_body"
check own-header-last fail '#include "lib/other.h"
#include "lib/widget.h"

#include <QWidget>
#include <vector>' "$good_body"
check system-before-toolkit-in-one-block fail '#include "lib/widget.h"

#include "lib/other.h"

#include <vector>
#include <QWidget>' "$good_body"
check misformatted-line fail "$good_includes" '
int answer()
{
    int  x=42; return x;
}'
check line-over-the-limit fail "$good_includes" "
int answer(int first, int second, int third, int fourth, int fifth, int sixth, int seventh, int eighth, int ninth, int tenth, int eleventh);"

if ((failures)); then exit 1; fi
echo "check-format: every case as expected"
