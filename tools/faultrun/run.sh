#!/usr/bin/env bash
# Repeats the fault run against build/debug (see docs/fault-run.md): tools/faultrun/run.sh [STEP ...] [--repeat N]
set -euo pipefail
cd "$(dirname "$0")/../.."
exec python3 tools/faultrun/faultrun.py "$@"
