#!/usr/bin/env bash
# Runs the fuzz targets side by side, each for the given seconds: fuzz/run.sh [target|all] [seconds].
# Each target starts from its seeds and regression inputs (fuzz/corpus/<target>, read only) and
# grows a working corpus under build/fuzz/work/<target>/, where crash inputs land as well. A
# target fails on a crash, a sanitizer report, a leak, a broken property, a slow input or memory
# past its limits.
set -uo pipefail
cd "$(dirname "$0")/.."
BIN=build/fuzz/fuzzers
WORK=build/fuzz/work
target=${1:-all}
seconds=${2:-60}

targets=()
if [ "$target" = all ]; then
  for b in "$BIN"/fuzz_*; do [ -x "$b" ] && targets+=("${b##*/fuzz_}"); done
else
  targets=("$target")
fi
[ ${#targets[@]} -gt 0 ] || { echo "[fuzz] no targets in $BIN (build the fuzz preset)" >&2; exit 2; }

export UBSAN_OPTIONS=print_stacktrace=1
declare -A pids
for t in "${targets[@]}"; do
  [ -x "$BIN/fuzz_$t" ] || { echo "[fuzz] unknown target: $t" >&2; exit 2; }
  mkdir -p "$WORK/$t/corpus" "$WORK/$t/crashes"
  opts=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=1536 -malloc_limit_mb=256 -max_len=16384
        -print_final_stats=1 -artifact_prefix="$WORK/$t/crashes/")
  [ -f "fuzz/dict/$t.dict" ] && opts+=(-dict="fuzz/dict/$t.dict")
  "$BIN/fuzz_$t" "${opts[@]}" "$WORK/$t/corpus" "fuzz/corpus/$t" >"$WORK/$t/log" 2>&1 &
  pids[$t]=$!
done

status=0
for t in "${targets[@]}"; do
  if wait "${pids[$t]}"; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$WORK/$t/log")
    cov=$(grep -o 'cov: [0-9]*' "$WORK/$t/log" | tail -1)
    echo "[fuzz] $t: ok, ${runs:-?} runs in ${seconds}s, $cov"
  else
    status=1
    echo "[fuzz] $t: FAILED (log $WORK/$t/log)"
    grep -E 'ERROR|fuzz check failed|SUMMARY|Test unit written' "$WORK/$t/log" | head -8
  fi
done
exit $status
