#!/usr/bin/env python3
"""Runs routes of a real orvantis-server through wrk, each beside /healthz on the same server.

A server of its own is started on a free loopback port with a fresh SQLite file (or the
database given with --db), the rate limits lifted and a tournament always running whose every
submit is accepted. E-mail accounts are signed up through the API and joined to the tournament;
each wrk thread then sends its own accounts' requests in turn: saves with rising versions (about
8 KB of payload, as bench_server_load sends), ever higher tournament scores, or batches of 50
analytics events. Prints wrk's rate and latencies and the share of /healthz.

  bench/server/wrk_load.py [--server build/release/server/orvantis-server] [--routes save,submit]
                           [--connections 64] [--seconds 15] [--accounts 256] [--db URL]
                           [--durability process|machine] [--rounds N]

--db takes sqlite:PATH or a libpq URL (postgresql://user@host:port/database; keep the password
out of it, in PGPASSFILE or ~/.pgpass, which the server's libpq reads). --durability sets the
server's save_durability (machine: each save's batch waits for the database's flush to disk).
--rounds N runs /healthz and the routes in turn N times on the one server and ends with the
medians: /healthz alone swings by half from run to run on a virtual machine, so one pair's
share says more about the moment than about the route. Every round starts where the server
stands: each account's saves one above its stored version, the scores above the last round's
highest. A round of a route that was answered anything but 200 is reported with its refusals and
left out of the medians; the script then exits 1.
"""
import argparse
import base64
import gzip
import json
import os
import random
import re
import statistics
import socket
import struct
import subprocess
import sys
import tempfile
import time
import urllib.error
import urllib.request


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def post(base, path, body, token=None):
    req = urllib.request.Request(base + path, data=json.dumps(body).encode(), method="POST",
                                 headers={"Content-Type": "application/json"})
    if token:
        req.add_header("Authorization", "Bearer " + token)
    with urllib.request.urlopen(req, timeout=30) as r:
        return json.loads(r.read())


def text7(b):
    out = bytearray()
    n = len(b)
    while n >= 0x80:
        out.append((n & 0x7F) | 0x80)
        n >>= 7
    out.append(n)
    return bytes(out) + b


def save_payload():
    """A cloud save of ten records of some kilobytes, half compressible (the client's format)."""
    entries = []
    for i in range(10):
        value = '{"values":"' + os.urandom(300).hex() + "a" * 600 + '"}'
        entries.append(b"\x00" + text7(f"orvantis.record{i}".encode()) + text7(value.encode()))
    entries.append(b"\x01" + text7(b"orvantis.galaxy") + struct.pack("<i", 4))
    binary = b"OVCS" + b"\x01" + struct.pack("<i", len(entries)) + b"".join(entries) + text7(b"")
    return base64.b64encode(gzip.compress(binary, 1)).decode()


def analytics_body():
    events = []
    for i in range(50):
        events.append({"name": "earn_virtual_currency", "ts": 1800000000000 + i,
                       "params": {"currency_type": "gem", "currency_amount": 20, "source_name": "attack_milestone",
                                  "balance_after": 1250, "batched_count": 3, "session_number": 12,
                                  "playtime_sec": 3600, "planet_index": 41, "galaxy_index": 2,
                                  "game_session_id": 1800000000123}})
    return json.dumps({"events": events}, separators=(",", ":"))


def lua_string(s):
    return "[==[" + s + "]==]"


# Each wrk thread takes every n-th account, so no two threads send for one account; within a
# thread the accounts go in turn.
LUA = r"""
local tokens = {%(tokens)s}
local route = "%(route)s"
local payload = %(payload)s
local analytics = %(analytics)s
local threads = 0
local all = {}
function setup(thread)
  thread:set("id", threads)
  threads = threads + 1
  all[#all + 1] = thread
end
local first_versions = {%(first_versions)s}
local mine, next_i, version = {}, 1, {}
-- A global, so done() reads each thread's last: the next round starts above it.
score = %(first_score)d
function init(args)
  local count = tonumber(%(threads)d)
  for i = 1, #tokens do
    if (i - 1) %% count == id then mine[#mine + 1] = i end
  end
end
function request()
  local i = mine[next_i]
  next_i = next_i %% #mine + 1
  local headers = {["Content-Type"] = "application/json", ["Authorization"] = "Bearer " .. tokens[i]}
  if route == "save" then
    version[i] = (version[i] or first_versions[i]) + 1
    local body = '{"payload":"' .. payload .. '","saveVersion":' .. version[i] ..
      ',"schemaVersion":457,"deviceId":"wrk","summary":{"planetsCleared":5,"highestGalaxy":2}}'
    return wrk.format("POST", "/functions/saveCloudSave", headers, body)
  elseif route == "submit" then
    -- Ever higher, a thousand mantissas to an exponent: a fast run passes a million submits a
    -- thread, and the exponent is bounded at a million.
    score = score + 1
    local sm = string.format("%%.3f", 1 + (score %% 1000) * 0.008)
    return wrk.format("POST", "/functions/submittournamentscore", headers,
      '{"sm":' .. sm .. ',"se":' .. (20 + math.floor(score / 1000)) .. ',"includeLeaderboard":false}')
  else
    return wrk.format("POST", "/analytics", headers, analytics)
  end
end
-- Answers other than 200 by status, with the first bodies of each (what they were matters: a
-- save racing another of its own account is refused with 409 by design, anything else is not).
statuses, samples = {}, {}
function response(status, headers, body)
  if status ~= 200 then
    local key = tostring(status)
    statuses[key] = (statuses[key] or 0) + 1
    if statuses[key] <= 2 then samples[#samples + 1] = key .. " " .. string.sub(body or "", 1, 160) end
  end
end
function done(summary, latency, requests)
  local total, shown, last_score = {}, {}, 0
  for _, t in ipairs(all) do
    last_score = math.max(last_score, t:get("score") or 0)
    for k, n in pairs(t:get("statuses") or {}) do total[k] = (total[k] or 0) + n end
    for _, line in ipairs(t:get("samples") or {}) do
      if #shown < 6 then shown[#shown + 1] = line end
    end
  end
  for k, n in pairs(total) do io.write("status ", k, ": ", n, "\n") end
  for _, line in ipairs(shown) do io.write("answer ", line, "\n") end
  io.write("last score ", string.format("%%d", last_score), "\n")
end
"""


def parse_wrk(out):
    def ms(label):
        m = re.search(r"^\s*" + label + r"\s+([\d.]+)(us|ms|s)\b", out, re.M)
        if not m:
            return float("nan")
        v = float(m.group(1))
        return v / 1000 if m.group(2) == "us" else v * 1000 if m.group(2) == "s" else v
    rate = re.search(r"Requests/sec:\s+([\d.]+)", out)
    non2xx = re.search(r"Non-2xx or 3xx responses: (\d+)", out)
    last_score = re.search(r"^last score (\d+)$", out, re.M)
    statuses = {int(k): int(n) for k, n in re.findall(r"^status (\d+): (\d+)$", out, re.M)}
    return {"rate": float(rate.group(1)) if rate else 0.0, "p50": ms("50%"), "p99": ms("99%"),
            "non2xx": int(non2xx.group(1)) if non2xx else 0, "refused": sum(statuses.values()),
            "last_score": int(last_score.group(1)) if last_score else None,
            "answers": re.findall(r"^(?:status|answer) .*$", out, re.M)}


def stored_versions(base, tokens):
    """Each account's stored save version (0 before its first save): the next round's saves go on
    from there, as the server takes a step of at most a thousand."""
    return [int(post(base, "/functions/loadCloudSave", {}, t).get("saveVersion") or 0) for t in tokens]


def medians(rates):
    """The median of the rounds without refusals, or None when every round had some."""
    clean = [r for r in rates if r is not None]
    return (statistics.median(clean), len(clean)) if clean else (None, 0)


def thread_times(pid):
    """Per thread of the server: its name, and nanoseconds on a core and runnable waiting for one."""
    out = {}
    base = f"/proc/{pid}/task"
    for tid in os.listdir(base):
        try:
            with open(f"{base}/{tid}/comm") as f:
                name = f.read().strip()
            with open(f"{base}/{tid}/schedstat") as f:
                run, wait = (int(x) for x in f.read().split()[:2])
        except (OSError, ValueError):
            continue  # a thread gone meanwhile
        out[tid] = (name, run, wait)
    return out


def cpu_per_answer(before, after, answers, seconds):
    """The server's CPU an answer by thread class (on a core, and waiting for one), and the busiest
    thread's share of the run on a core or waiting: what bounds a route shows as a class near its
    threads' count in cores or as one thread near 1."""
    by_class, busiest = {}, ("", 0.0)
    for tid, (name, run, wait) in after.items():
        _, run0, wait0 = before.get(tid, (name, 0, 0))
        cls = by_class.setdefault(name, [0, 0])
        cls[0] += run - run0
        cls[1] += wait - wait0
        share = (run - run0 + wait - wait0) / (seconds * 1e9)
        if share > busiest[1]:
            busiest = (name, share)
    total = sum(c[0] for c in by_class.values())
    parts = ", ".join(f"{name} {c[0] / answers / 1000:.1f} us (wait {c[1] / answers / 1000:.1f})"
                      for name, c in sorted(by_class.items(), key=lambda kv: -kv[1][0]) if c[0] / answers >= 500)
    return (f"server CPU an answer {total / answers / 1000:.1f} us: {parts}; busiest thread {busiest[0]} "
            f"{busiest[1]:.2f} of the run")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--server", default="build/release/server/orvantis-server")
    ap.add_argument("--routes", default="save,submit")
    ap.add_argument("--connections", type=int, default=64)
    ap.add_argument("--threads", type=int, default=4)
    ap.add_argument("--seconds", type=int, default=15)
    ap.add_argument("--accounts", type=int, default=256)
    ap.add_argument("--db", default="")
    ap.add_argument("--durability", choices=("process", "machine"), default="process")
    ap.add_argument("--rounds", type=int, default=1)
    args = ap.parse_args()
    if args.rounds < 1:
        ap.error("--rounds must be at least 1")

    work = tempfile.mkdtemp(prefix="orvantis-wrk-")
    port = free_port()
    base = f"http://127.0.0.1:{port}"
    lifted = {"capacity": 1e12, "per_second": 1e12}
    settings = {"rate_limits": {k: lifted for k in ("per_address", "auth_per_address", "signup_per_address",
                                                   "signin_per_account", "functions_per_account",
                                                   "saves_per_account", "analytics_per_account")},
                "events": os.path.join(work, "events.json"), "max_connections": 20000,
                "save_durability": args.durability}
    with open(settings["events"], "w") as f:
        json.dump({"alwaysOn": True, "tournament": {"bucketSize": 100, "submitSpacingSeconds": 0,
                                                    "growth": {"perHour": 1000000, "slack": 1000000}}}, f)
    with open(os.path.join(work, "settings.json"), "w") as f:
        json.dump(settings, f)
    db = args.db or "sqlite:" + os.path.join(work, "wrk.db")
    server = subprocess.Popen([args.server, "--listen", f"127.0.0.1:{port}", "--db", db, "--settings",
                               os.path.join(work, "settings.json")], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        for _ in range(200):
            try:
                urllib.request.urlopen(base + "/healthz", timeout=1).read()
                break
            except (urllib.error.URLError, ConnectionError):
                time.sleep(0.05)
        run = random.randrange(1 << 30)
        tokens = []
        for i in range(args.accounts):
            s = post(base, "/auth/v1/signUp", {"email": f"wrk{run}-{i}@example.com", "password": "wrk-password"})
            tokens.append(s["idToken"])
            post(base, "/functions/jointournament", {}, s["idToken"])
        print(f"{args.accounts} accounts signed up and joined; load average {os.getloadavg()[0]:.1f}")

        def wrk(path, script=None):
            cmd = ["wrk", f"-t{args.threads}", f"-c{args.connections}", f"-d{args.seconds}s", "--latency"]
            if script:
                cmd += ["-s", script]
            before, started = thread_times(server.pid), time.monotonic()
            r = parse_wrk(subprocess.run(cmd + [base + path], capture_output=True, text=True).stdout)
            seconds = time.monotonic() - started
            if r["rate"] > 0:
                r["cpu"] = cpu_per_answer(before, thread_times(server.pid), r["rate"] * args.seconds, seconds)
            return r

        routes = args.routes.split(",")
        # A round's rate per route, None for a round with refusals.
        rates = {"/healthz": []}
        refused_rounds = []
        score = 20
        for n in range(args.rounds):
            if args.rounds > 1:
                print(f"round {n + 1} of {args.rounds}")
            health = wrk("/healthz")
            rates["/healthz"].append(health["rate"] if health["non2xx"] == 0 else None)
            print(f"/healthz: {health['rate']:.0f}/s, p50 {health['p50']:.2f} ms, p99 {health['p99']:.2f} ms")
            if health["non2xx"]:
                refused_rounds.append(f"round {n + 1} /healthz: {health['non2xx']} refused")
                print(f"  refused {health['non2xx']}: this round is left out of the medians")
            if "cpu" in health:
                print("  " + health["cpu"])
            for route in routes:
                script = os.path.join(work, route + ".lua")
                # Each wrk starts the script afresh, from where the server stands.
                versions = stored_versions(base, tokens) if route == "save" else [0] * len(tokens)
                with open(script, "w") as f:
                    f.write(LUA % {"tokens": ",".join(lua_string(t) for t in tokens), "route": route,
                                   "payload": lua_string(save_payload()), "analytics": lua_string(analytics_body()),
                                   "threads": args.threads, "first_versions": ",".join(map(str, versions)),
                                   "first_score": score})
                r = wrk("/", script)
                if route == "submit" and r["last_score"] is not None:
                    score = max(score, r["last_score"])
                refused = max(r["non2xx"], r["refused"])
                rates.setdefault(route, []).append(r["rate"] if refused == 0 else None)
                print(f"{route}: {r['rate']:.0f}/s, p50 {r['p50']:.2f} ms, p99 {r['p99']:.2f} ms, "
                      f"{r['rate'] / health['rate']:.3f} of /healthz, non-200 {r['non2xx']}"
                      f"; load average {os.getloadavg()[0]:.1f}")
                if refused:
                    refused_rounds.append(f"round {n + 1} {route}: {refused} refused")
                    print(f"  refused {refused}: this round is left out of the medians")
                if "cpu" in r:
                    print("  " + r["cpu"])
                for line in r["answers"]:
                    print("  " + line)
                wal = db[len("sqlite:"):] + "-wal" if db.startswith("sqlite:") else ""
                if wal and os.path.exists(wal):
                    print(f"  log now {os.path.getsize(wal) / 2**20:.1f} MB")
        if args.rounds > 1:
            health, health_rounds = medians(rates["/healthz"])
            parts = [f"/healthz {health:.0f}/s" + (f" ({health_rounds} rounds)" if health_rounds != args.rounds else "")
                     if health is not None else "/healthz refused in every round"]
            for route in routes:
                rate, clean = medians(rates[route])
                if rate is None:
                    parts.append(f"{route} refused in every round")
                    continue
                share = f", {rate / health:.3f} of /healthz" if health else ""
                parts.append(f"{route} {rate:.0f}/s{share}" + (f" ({clean} rounds)" if clean != args.rounds else ""))
            print(f"medians of {args.rounds} rounds: " + "; ".join(parts))
        if refused_rounds:
            print("rounds with refusals, left out of the medians: " + "; ".join(refused_rounds))
            return 1
        print("no refusals")
        return 0
    finally:
        server.terminate()
        server.wait(timeout=30)
        if not os.environ.get("WRK_KEEP"):
            subprocess.run(["rm", "-rf", work])


if __name__ == "__main__":
    sys.exit(main())
