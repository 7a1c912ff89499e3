#!/usr/bin/env python3
"""bench/server/wrk_load.py over three short rounds against a server of its own: every round's
saves and submits are answered 200 (each round starts where the server stands) and all three go
into the medians. One connection per wrk thread, so no account has two requests in flight.

  wrk_load_rounds_test.py --server build/debug/server/orvantis-server --script bench/server/wrk_load.py
"""
import argparse
import re
import subprocess
import sys


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--server", required=True)
    ap.add_argument("--script", required=True)
    args = ap.parse_args()
    run = subprocess.run([sys.executable, args.script, "--server", args.server, "--routes", "save,submit",
                          "--rounds", "3", "--seconds", "1", "--accounts", "32", "--connections", "2",
                          "--threads", "2"], capture_output=True, text=True, timeout=120)
    out = run.stdout
    failures = []
    if run.returncode != 0:
        failures.append(f"exit status {run.returncode}")
    rounds = re.findall(r"^(save|submit): (\d+)/s.*non-200 (\d+)", out, re.M)
    if len(rounds) != 6:
        failures.append(f"{len(rounds)} route lines, not 6")
    for route, rate, refused in rounds:
        if int(rate) == 0 or int(refused) != 0:
            failures.append(f"{route}: {rate}/s with {refused} refused")
    medians = re.search(r"^medians of 3 rounds: /healthz \d+/s; save \d+/s, [\d.]+ of /healthz; "
                        r"submit \d+/s, [\d.]+ of /healthz$", out, re.M)
    if not medians:
        failures.append("no medians over all three rounds")
    if not re.search(r"^no refusals$", out, re.M):
        failures.append("refusals reported")
    if failures:
        print(out + run.stderr)
        print("FAILED: " + "; ".join(failures))
        return 1
    print(medians.group(0))
    return 0


if __name__ == "__main__":
    sys.exit(main())
