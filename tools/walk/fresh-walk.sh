#!/usr/bin/env bash
# The first minutes of a fresh save as a newcomer meets them: the client headless, unpaced, on the
# onboarding-walk scenario (a player who taps what the pointers show), one screenshot per minute
# of game time. Each minute is its own run from an empty data dir with the same seed; the runs
# start alike but may part ways later (what loads in the background lands on different frames),
# so minute N shows a playthrough N minutes in, not always the one of minute N-1.
#   tools/walk/fresh-walk.sh [out-dir] [minutes] [width] [height]
set -euo pipefail
cd "$(dirname "$0")/../.."
OUT=${1:-walk}
MINUTES=${2:-10}
WIDTH=${3:-720}
HEIGHT=${4:-1280}
CLIENT=${ORVANTIS_CLIENT:-build/debug/orvantis}
JOBS=${WALK_JOBS:-4}
[ -x "$CLIENT" ] || { echo "no client at $CLIENT (build the orvantis target first)" >&2; exit 1; }
mkdir -p "$OUT"
run_minute() {
  local m=$1 dir
  dir=$(mktemp -d)
  ORVANTIS_DATA_DIR=$dir SDL_AUDIODRIVER=dummy "$CLIENT" --headless --unpaced --seed 1 \
    --width "$WIDTH" --height "$HEIGHT" --scenario onboarding-walk --seconds $((m * 60)) \
    --screenshot "$OUT/minute-$(printf %02d "$m").png" >"$OUT/minute-$(printf %02d "$m").log" 2>&1
  rm -rf "$dir"
}
for m in $(seq 1 "$MINUTES"); do
  run_minute "$m" &
  while [ "$(jobs -rp | wc -l)" -ge "$JOBS" ]; do wait -n; done
done
wait
ls "$OUT"/minute-*.png
