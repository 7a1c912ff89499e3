#!/usr/bin/env bash
# Runs every test program whole, in one process each and in shuffled order, side by side over the
# cores. CTest runs each test in a process of its own, so a static one test leaves behind never
# reaches another there; here it does, and the test that trips over it fails.
#
#   tools/ci/whole-programs.sh [BUILD_DIR] [jobs]
#
# The shuffle seed is printed; ORV_TEST_SEED=N repeats a run's order. A failing program's output
# is printed with the command that repeats it alone.
#
# Left out: the tests labelled "wallclock" (a whole program when its pattern is ".*"). Their proof
# is a wall-clock time, which a loaded machine starves; ./run wallclock runs them one at a time.
set -uo pipefail

build=${1:-build/debug}
jobs=${2:-$(nproc)}
list="$build/test-programs.tsv"
[ -f "$list" ] || { echo "[whole] no $list: configure and build first" >&2; exit 2; }
seed=${ORV_TEST_SEED:-$((RANDOM % 99999 + 1))}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# One line per program to run: its path, then its gtest filter.
plan() {
  local _dir program _labels wallclock
  while IFS=$'\t' read -r _dir program _labels wallclock; do
    [ -x "$program" ] || { echo "[whole] $program is not built" >&2; echo "missing $program"; continue; }
    if [ -z "$wallclock" ]; then
      echo "$program *"
      continue
    fi
    [ "$wallclock" = ".*" ] && continue
    # The program's full test names, then those the wall-clock pattern names, left out.
    local skip
    skip=$("$program" --gtest_list_tests | awk '/^[^ ]/ { suite = $1 } /^  / { print suite $1 }' |
      grep -E -- "$wallclock" | paste -sd: -)
    echo "$program ${skip:+-$skip}" | awk '{ print $1, ($2 == "" ? "*" : $2) }'
  done <"$list"
}

run_one() {
  local seed=$1 out=$2 program=$3 filter=$4
  local log
  log="$out/$(echo "$program" | tr / _).log"
  if [ "$program" = missing ]; then
    echo "FAIL $filter (not built)" >"$log.result"
    return
  fi
  # Where CTest runs them: the program's folder, with headless drivers.
  if (cd "$(dirname "$program")" && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
    timeout 600 "$program" --gtest_shuffle --gtest_random_seed="$seed" --gtest_filter="$filter") >"$log" 2>&1; then
    echo "ok $program" >"$log.result"
  else
    echo "FAIL $program --gtest_shuffle --gtest_random_seed=$seed --gtest_filter='$filter'" >"$log.result"
  fi
}
export -f run_one

echo "[whole] test programs whole and shuffled, seed $seed (ORV_TEST_SEED=$seed repeats it)"
start=$SECONDS
plan | xargs -P "$jobs" -L 1 bash -c 'run_one "$@"' _ "$seed" "$out"
ran=$(cat "$out"/*.result 2>/dev/null | wc -l)
failed=$(cat "$out"/*.result 2>/dev/null | grep -c '^FAIL')
for result in "$out"/*.result; do
  grep -q '^FAIL' "$result" || continue
  log=${result%.result}
  echo "[whole] ---- $(cat "$result")"
  # What failed, and the output of the failed tests.
  [ -f "$log" ] && grep -E '^\[  FAILED  \]|Failure|^unknown file|Death|terminate|Segmentation|timeout' "$log" | head -40
  [ -f "$log" ] && tail -5 "$log"
done
echo "[whole] $ran programs, $failed failed, $((SECONDS - start)) s"
[ "$failed" -eq 0 ]
