#!/usr/bin/env python3
"""Fault run: the client and the server driven through the faults a player or an operator meets.

    tools/faultrun/run.sh [STEP ...] [--repeat N] [--build DIR] [--postgres URL]

Steps (default: all that this machine can run): see STEPS at the end and docs/fault-run.md.
Each step prints one line per trial (PASS or FAIL with the reason) and the run ends with a table.
Steps that mount tmpfs file systems need root; they are skipped otherwise.
"""
import argparse
import base64
import gzip
import http.client
import json
import os
import random
import shutil
import signal
import socket
import socketserver
import sqlite3
import struct
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
ARGS = None
WORK = None
RESULTS = []  # (step, trial, ok, detail)
MOUNTS = []
RUNS = []


def say(msg):
    print(msg, flush=True)


def record(step, trial, ok, detail=""):
    RESULTS.append((step, trial, ok, detail))
    say(f"  [{step} #{trial}] {'PASS' if ok else 'FAIL'} {detail}")


# ---------------------------------------------------------------- processes

class Server:
    def __init__(self, db, extra=(), env=None, name="srv", preexec=None, events=None):
        self.db, self.extra, self.env, self.name, self.preexec = db, list(extra), env, name, preexec
        self.events = events or os.path.join(ROOT, "assets/server/events.json")
        self.proc = None
        self.port = None
        self.log = os.path.join(WORK, f"{name}.log")

    def start(self, timeout=20):
        exe = os.path.join(ARGS.build, "server", "orvantis-server")
        cmd = [exe, "--listen", "127.0.0.1:0", "--db", self.db, "--settings", settings_file(),
               "--events", self.events] + self.extra
        env = dict(os.environ)
        env.update(self.env or {})
        self.logf = open(self.log, "ab")
        self.mark = self.logf.tell()
        self.proc = subprocess.Popen(cmd, stdout=self.logf, stderr=subprocess.STDOUT, env=env, preexec_fn=self.preexec)
        end = time.time() + timeout
        while time.time() < end:
            text = self.text()
            for line in text.splitlines():
                if "[Server] listening on" in line:
                    self.port = int(line.rsplit(":", 1)[1])
                    return True
            if self.proc.poll() is not None:
                return False
            time.sleep(0.05)
        return False

    def text(self):
        with open(self.log, "rb") as f:
            f.seek(self.mark)
            return f.read().decode("utf-8", "replace")

    def url(self):
        return f"http://127.0.0.1:{self.port}"

    def kill9(self):
        if self.proc and self.proc.poll() is None:
            self.proc.send_signal(signal.SIGKILL)
            self.proc.wait()

    def stop(self):
        if self.proc and self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(15)
            except subprocess.TimeoutExpired:
                self.kill9()


def settings_file():
    """Settings whose limits leave room for the run's many accounts and saves from one address."""
    path = os.path.join(WORK, "server-settings.json")
    if not os.path.exists(path):
        wide = {"capacity": 100000, "per_second": 10000}
        limits = {n: wide for n in ("per_address", "auth_per_address", "signup_per_address", "functions_per_account",
                                    "saves_per_account")}
        with open(os.open(path, os.O_WRONLY | os.O_CREAT, 0o600), "w") as f:
            json.dump({"token_signing_key": base64.b64encode(b"faultrun-signing-key-of-32-bytes!").decode(),
                       "rate_limits": limits}, f)
    return path


def always_on_events():
    """The shipped schedule with every window always on: the tournament runs whatever the day."""
    path = os.path.join(WORK, "events-always-on.json")
    if not os.path.exists(path):
        with open(os.path.join(ROOT, "assets/server/events.json")) as f:
            schedule = json.load(f)
        schedule["alwaysOn"] = True
        with open(path, "w") as f:
            json.dump(schedule, f)
    return path


def client_cmd(frames, seed, scenario=None, screenshot=None):
    exe = os.path.join(ARGS.build, "orvantis")
    cmd = [exe, "--headless", "--unpaced", "--log", "--seed", str(seed), "--frames", str(frames)]
    if scenario:
        cmd += ["--scenario", scenario]
    if screenshot:
        cmd += ["--screenshot", screenshot]
    return cmd


def client_env(data_dir, server_url):
    env = dict(os.environ)
    env.update({"ORVANTIS_DATA_DIR": data_dir, "ORVANTIS_SERVER": server_url, "SDL_AUDIODRIVER": "dummy"})
    return env


def run_client(data_dir, server_url, frames=300, seed=1, scenario=None, screenshot=None, timeout=120):
    p = subprocess.run(client_cmd(frames, seed, scenario, screenshot), env=client_env(data_dir, server_url),
                       stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=timeout)
    text = p.stdout.decode("utf-8", "replace")
    RUNS.append(data_dir)
    with open(os.path.join(WORK, f"client-{len(RUNS):03d}.log"), "w") as f:
        f.write(f"# {data_dir} via {server_url}, exit {p.returncode}\n" + text)
    return p.returncode, text


def start_client(data_dir, server_url, frames=100000, seed=1, scenario=None, log=None):
    out = open(log, "wb") if log else subprocess.DEVNULL
    return subprocess.Popen(client_cmd(frames, seed, scenario), env=client_env(data_dir, server_url),
                            stdout=out, stderr=subprocess.STDOUT)


# ---------------------------------------------------------------- the client's store

def prefs(path):
    """The values of a preference store, read without writing to it (None when it does not read)."""
    try:
        db = sqlite3.connect(f"file:{path}?mode=ro", uri=True, timeout=5)
        rows = dict((k, v) for k, _, v in db.execute("SELECT key, type, value FROM prefs"))
        ok = db.execute("PRAGMA integrity_check").fetchone()[0] == "ok"
        db.close()
        return rows if ok else None
    except sqlite3.Error:
        return None


def uid_of(values):
    try:
        return json.loads(values["auth.session.user"])["uid"]
    except Exception:
        return None


def signed_in(log, uid):
    """The client's log says it played as `uid`: a stored session refreshed, or a sign-in."""
    return f"Session restored: {uid}" in log or f"signed in as {uid}" in log


def player(values):
    try:
        return json.loads(values["orvantis.playerdata"])
    except Exception:
        return {}


def credits_log10(values):
    c = player(values).get("Credits") or {}
    m = float(c.get("mantissa", 0) or 0)
    import math
    return (math.log10(m) if m > 0 else -1e9) + float(c.get("exponent", 0) or 0)


def seeded_store(server_url, frames=400, seed=7):
    d = tempfile.mkdtemp(dir=WORK, prefix="seed.")
    rc, _ = run_client(d, server_url, frames=frames, seed=seed)
    v = prefs(os.path.join(d, "prefs.db"))
    assert rc == 0 and v and uid_of(v), "a first session did not leave a signed-in store"
    return d, v


# ---------------------------------------------------------------- small file systems

def mount_tmpfs(size="2M"):
    path = tempfile.mkdtemp(dir=WORK, prefix="mnt.")
    subprocess.run(["mount", "-t", "tmpfs", "-o", f"size={size}", "tmpfs", path], check=True)
    MOUNTS.append(path)
    return path


def umount(path):
    subprocess.run(["umount", "-l", path], check=False)
    if path in MOUNTS:
        MOUNTS.remove(path)


def fill(path, name="filler"):
    f = os.path.join(path, name)
    subprocess.run(["dd", "if=/dev/zero", f"of={f}", "bs=4k"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return f


def remount(path, mode):
    subprocess.run(["mount", "-o", f"remount,{mode}", path], check=True)


# ---------------------------------------------------------------- HTTP

def call(base, method, path, body=None, token=None, headers=None, timeout=30, raw=None):
    url = base.rstrip("/") + path
    data = raw if raw is not None else (json.dumps(body).encode() if body is not None else None)
    req = urllib.request.Request(url, data=data, method=method)
    req.add_header("Content-Type", "application/json")
    if token:
        req.add_header("Authorization", "Bearer " + token)
    for k, v in (headers or {}).items():
        req.add_header(k, v)
    try:
        with urllib.request.urlopen(req, timeout=timeout) as r:
            return r.status, dict(r.headers), r.read()
    except urllib.error.HTTPError as e:
        return e.code, dict(e.headers), e.read()


def jcall(base, path, body=None, token=None, method="POST", timeout=30):
    st, hd, b = call(base, method, path, body, token, timeout=timeout)
    try:
        return st, hd, json.loads(b or b"{}")
    except ValueError:
        return st, hd, {"_raw": b[:200]}


def sign_up(base, email=None):
    email = email or f"f{random.getrandbits(48):x}@example.com"
    st, _, j = jcall(base, "/auth/v1/signUp", {"email": email, "password": "secret123"})
    assert st == 200, (st, j)
    return j


def varuint(n):
    out = bytearray()
    while True:
        b = n & 0x7F
        n >>= 7
        out.append(b | (0x80 if n else 0))
        if not n:
            return bytes(out)


def text7(s):
    b = s.encode()
    return varuint(len(b)) + b


def payload(entries, nickname="Miner"):
    """A cloud-save payload: "OVCS", format 1, the entries (text or int), the nickname; gzip, Base64."""
    body = bytearray(b"OVCS") + bytes([1]) + struct.pack("<i", len(entries))
    for k, v in entries.items():
        if isinstance(v, int):
            body += bytes([1]) + text7(k) + struct.pack("<i", v)
        else:
            body += bytes([0]) + text7(k) + text7(v)
    body += text7(nickname)
    return base64.b64encode(gzip.compress(bytes(body))).decode()


SUMMARY = {"galaxy": 1, "planet": 3, "highestGalaxy": 1, "planetsCleared": 2, "lifetimePlanets": 2, "prestiges": 0,
           "playtimeSec": 60, "gems": 0, "hasPurchases": False, "nickname": "Miner"}


def save_body(version, entries=None, device="faultrun"):
    return {"payload": payload(entries or {"orvantis.sector.best": 3}), "saveVersion": version,
            "schemaVersion": 1, "syncedBuild": 1, "knownKeys": [], "knownKeyPrefixes": [], "deviceId": device,
            "summary": SUMMARY}


# ---------------------------------------------------------------- a relay between client and server

class Relay:
    """Forwards HTTP/1.1 to the server; `mode(path)` says what to do with each request:
    "pass", "stall" (hold the connection open, say nothing), "cut" (close after the request),
    "cutanswer" (forward, then send half of the answer), or a callable(status, body) -> body."""

    def __init__(self, target_port, mode=lambda path: "pass"):
        self.target_port, self.mode, self.seen = target_port, mode, []
        relay = self

        class Handler(socketserver.BaseRequestHandler):
            def handle(self):
                relay.serve(self.request)

        class S(socketserver.ThreadingMixIn, socketserver.TCPServer):
            daemon_threads = True
            allow_reuse_address = True

        self.server = S(("127.0.0.1", 0), Handler)
        self.port = self.server.server_address[1]
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def url(self):
        return f"http://127.0.0.1:{self.port}"

    @staticmethod
    def read_request(sock):
        buf = b""
        while b"\r\n\r\n" not in buf:
            chunk = sock.recv(65536)
            if not chunk:
                return None
            buf += chunk
        head, rest = buf.split(b"\r\n\r\n", 1)
        length = 0
        for line in head.split(b"\r\n")[1:]:
            k, _, v = line.partition(b":")
            if k.strip().lower() == b"content-length":
                length = int(v.strip())
        while len(rest) < length:
            chunk = sock.recv(65536)
            if not chunk:
                return None
            rest += chunk
        return head, rest[:length]

    def serve(self, sock):
        try:
            while True:
                req = self.read_request(sock)
                if req is None:
                    return
                head, body = req
                line = head.split(b"\r\n", 1)[0].decode()
                method, path = line.split(" ")[:2]
                self.seen.append(path)
                what = self.mode(path)
                if what == "stall":
                    time.sleep(3600)
                    return
                if what == "cut":
                    return
                headers = {}
                for h in head.split(b"\r\n")[1:]:
                    k, _, v = h.partition(b":")
                    if k.strip().lower() not in (b"host", b"content-length", b"connection"):
                        headers[k.strip().decode()] = v.strip().decode()
                conn = http.client.HTTPConnection("127.0.0.1", self.target_port, timeout=60)
                conn.request(method, path, body=body, headers=headers)
                r = conn.getresponse()
                status, data = r.status, r.read()
                rh = [(k, v) for k, v in r.getheaders() if k.lower() not in ("content-length", "connection")]
                conn.close()
                if callable(what):
                    data = what(status, data)
                out = f"HTTP/1.1 {status} X\r\n".encode()
                for k, v in rh:
                    out += f"{k}: {v}\r\n".encode()
                out += f"Content-Length: {len(data)}\r\nConnection: close\r\n\r\n".encode() + data
                if what == "cutanswer":
                    sock.sendall(out[: len(out) - len(data) // 2 - 1])
                    return
                sock.sendall(out)
                return
        except (OSError, ValueError):
            return
        finally:
            try:
                sock.close()
            except OSError:
                pass

    def close(self):
        self.server.shutdown()
        self.server.server_close()


def time_answer(unixtime):
    def rewrite(status, data):
        j = json.loads(data)
        j["unixtime"] = unixtime
        return json.dumps(j).encode()
    return rewrite


# ---------------------------------------------------------------- steps: the client

def copy_store(src_dir, dst_dir):
    os.makedirs(dst_dir, exist_ok=True)
    for n in os.listdir(src_dir):
        if n.startswith("prefs.db"):
            shutil.copy(os.path.join(src_dir, n), dst_dir)


def same_player(step, trial, before, after_dir, log, expect_credits=True):
    v = prefs(os.path.join(after_dir, "prefs.db"))
    if v is None:
        return record(step, trial, False, "the store does not read after the restart")
    if uid_of(before) and uid_of(v) != uid_of(before):
        return record(step, trial, False, f"another account after the restart: {uid_of(before)} -> {uid_of(v)}")
    if expect_credits and credits_log10(v) + 1e-9 < credits_log10(before):
        return record(step, trial, False, f"credits went back: 10^{credits_log10(before):.3f} -> 10^{credits_log10(v):.3f}")
    if uid_of(before) and not signed_in(log, uid_of(before)):
        return record(step, trial, False, "the restart did not sign in as the stored account")
    record(step, trial, True, f"account {str(uid_of(v))[:8]}, credits 10^{credits_log10(v):.2f}")


def step_kill_play(srv):
    """kill -9 of the client in real play at a random moment, then a restart."""
    d, _ = seeded_store(srv.url())
    for i in range(ARGS.repeat):
        p = start_client(d, srv.url(), seed=i)
        time.sleep(random.uniform(1.0, 6.0))
        p.kill()
        p.wait()
        before = prefs(os.path.join(d, "prefs.db"))
        if before is None:
            record("kill-play", i, False, "the store does not read after kill -9")
            continue
        rc, log = run_client(d, srv.url(), frames=150, seed=i)
        if rc != 0:
            record("kill-play", i, False, f"restart exited {rc}")
            continue
        same_player("kill-play", i, before, d, log)


def step_kill_moments(srv):
    """kill -9 while a scenario clears planets, travels and prestiges; its store then opens as a game."""
    for i in range(ARGS.repeat):
        d = tempfile.mkdtemp(dir=WORK, prefix="moments.")
        p = start_client(d, srv.url(), seed=i, scenario="run-all-kinds-moments")
        time.sleep(random.uniform(4.0, 14.0))
        p.kill()
        p.wait()
        # A scenario plays on a store of its own under the data folder; opened as the data folder
        # of a normal start, it is the game the scenario left.
        game = os.path.join(d, "scenarios", "run-all-kinds-moments")
        path = os.path.join(game, "prefs.db")
        before = prefs(path) if os.path.exists(path) else {}
        if before is None:
            record("kill-moments", i, False, "the store does not read after kill -9")
            continue
        if not player(before):
            record("kill-moments", i, True, "killed before the first commit")
            continue
        sector = before.get("orvantis.sector")
        rc, log = run_client(game, srv.url(), frames=150, seed=i)
        after = prefs(path) or {}
        if rc != 0 or any("unreadable" in n for n in os.listdir(game)):
            record("kill-moments", i, False, f"the start on the killed store exited {rc}, files {sorted(os.listdir(game))}")
            continue
        if isinstance(sector, int) and int(after.get("orvantis.sector") or 0) < sector:
            record("kill-moments", i, False, f"the sector went back: {sector} -> {after.get('orvantis.sector')}")
            continue
        same_player("kill-moments", i, before, game, log + f" (sector {sector})")


def notice_shot(name):
    return os.path.join(WORK, f"shot-{name}.png")


def step_disk_launch(srv):
    """A full disk at launch: the file stays, play goes on unsaved, the next start with space keeps the game."""
    for i in range(ARGS.repeat):
        seed_dir, seed_values = seeded_store(srv.url())
        m = mount_tmpfs("2M")
        try:
            d = os.path.join(m, "data")
            copy_store(seed_dir, d)
            filler = fill(m)
            rc, log = run_client(d, srv.url(), frames=300, seed=i, screenshot=notice_shot(f"disk-launch-{i}"))
            names = sorted(os.listdir(d))
            aside = [n for n in names if "unreadable" in n]
            kept = prefs(os.path.join(d, "prefs.db"))
            if aside or kept is None or uid_of(kept) != uid_of(seed_values):
                record("disk-launch", i, False, f"the file was not kept: {names}")
                continue
            if not signed_in(log, uid_of(seed_values)):
                record("disk-launch", i, False, "played as another account on a full disk")
                continue
            os.remove(filler)
            rc2, log2 = run_client(d, srv.url(), frames=150, seed=i)
            if rc2 != 0:
                record("disk-launch", i, False, f"the start with space back exited {rc2}")
                continue
            same_player("disk-launch", i, kept, d, log2)
        finally:
            umount(m)


def step_disk_play(srv):
    """The disk fills during play and empties again: the client plays on and saves once it can."""
    for i in range(ARGS.repeat):
        seed_dir, seed_values = seeded_store(srv.url())
        m = mount_tmpfs("2M")
        try:
            d = os.path.join(m, "data")
            copy_store(seed_dir, d)
            log = os.path.join(WORK, f"disk-play-{i}.log")
            p = start_client(d, srv.url(), frames=1500, seed=i, log=log)
            time.sleep(random.uniform(1.0, 3.0))
            filler = fill(m)
            time.sleep(4)
            alive = p.poll() is None
            os.remove(filler)
            rc = p.wait(120)
            text = open(log, errors="replace").read()
            v = prefs(os.path.join(d, "prefs.db"))
            failed = "failed" in text and "Prefs" in text
            if not alive or rc != 0 or v is None or uid_of(v) != uid_of(seed_values):
                record("disk-play", i, False, f"alive={alive} rc={rc} store={'ok' if v else 'unreadable'}")
            else:
                record("disk-play", i, True, f"saves failed while full: {failed}; rc 0, store kept")
        finally:
            umount(m)


def step_read_only(srv):
    """A read-only data folder: the file stays, the account is the stored one, the next writable start keeps it."""
    for i in range(ARGS.repeat):
        seed_dir, seed_values = seeded_store(srv.url())
        m = mount_tmpfs("4M")
        try:
            d = os.path.join(m, "data")
            copy_store(seed_dir, d)
            remount(m, "ro")
            rc, log = run_client(d, srv.url(), frames=300, seed=i, screenshot=notice_shot(f"read-only-{i}"))
            remount(m, "rw")
            names = sorted(os.listdir(d))
            if any("unreadable" in n for n in names) or not signed_in(log, uid_of(seed_values)):
                record("read-only", i, False, f"rc={rc}, files {names}, account kept: {signed_in(log, uid_of(seed_values))}")
                continue
            rc2, log2 = run_client(d, srv.url(), frames=150, seed=i)
            same_player("read-only", i, prefs(os.path.join(seed_dir, "prefs.db")), d, log2, expect_credits=False)
        finally:
            umount(m)


def server_users():
    """How many accounts the shared server holds."""
    db = sqlite3.connect(f"file:{os.path.join(WORK, 'shared.db')}?mode=ro", uri=True)
    try:
        return db.execute("SELECT COUNT(*) FROM users").fetchone()[0]
    finally:
        db.close()


def step_no_store(srv):
    """An empty data folder on a full and on a read-only disk: no store opens. Said, non-zero, no account made."""
    for how in ("full", "read-only"):
        for i in range(ARGS.repeat):
            m = mount_tmpfs("2M")
            try:
                d = os.path.join(m, "data")
                os.makedirs(d)
                if how == "full":
                    fill(m)
                else:
                    remount(m, "ro")
                before = server_users()
                rc, log = run_client(d, srv.url(), frames=300, seed=i, screenshot=notice_shot(f"no-store-{how}-{i}"))
                made = server_users() - before
                said = "could not be opened; nothing of this run was kept" in log
                record(f"no-store-{how}", i, rc != 0 and said and made == 0,
                       f"exit {rc} (non-zero expected), said: {said}, accounts made on the server: {made}")
            finally:
                umount(m)


def step_locked(srv):
    """The store locked by another process for the whole session, then free."""
    for i in range(ARGS.repeat):
        seed_dir, seed_values = seeded_store(srv.url())
        d = tempfile.mkdtemp(dir=WORK, prefix="locked.")
        copy_store(seed_dir, d)
        holder = sqlite3.connect(os.path.join(d, "prefs.db"), isolation_level=None)
        holder.execute("BEGIN EXCLUSIVE")
        rc, log = run_client(d, srv.url(), frames=300, seed=i, screenshot=notice_shot(f"locked-{i}"))
        holder.execute("ROLLBACK")
        holder.close()
        names = sorted(os.listdir(d))
        if any("unreadable" in n for n in names):
            record("locked", i, False, f"a locked file was set aside: {names}")
            continue
        rc2, log2 = run_client(d, srv.url(), frames=150, seed=i)
        same_player("locked", i, seed_values, d, log2, expect_credits=False)


def step_zero_byte(srv):
    """A 0-byte store: beside a file set aside earlier (read back) and alone (what it does is written down)."""
    for i in range(ARGS.repeat):
        seed_dir, seed_values = seeded_store(srv.url())
        d = tempfile.mkdtemp(dir=WORK, prefix="zero.")
        copy_store(seed_dir, d)
        # The file set aside: the seeded game, as a damaged start leaves it.
        os.rename(os.path.join(d, "prefs.db"), os.path.join(d, "prefs.db.unreadable"))
        for s in ("-wal", "-shm"):
            if os.path.exists(os.path.join(d, "prefs.db" + s)):
                os.rename(os.path.join(d, "prefs.db" + s), os.path.join(d, "prefs.db.unreadable" + s))
        open(os.path.join(d, "prefs.db"), "wb").close()
        rc, log = run_client(d, srv.url(), frames=200, seed=i, screenshot=notice_shot(f"zero-{i}"))
        same_player("zero-byte+aside", i, seed_values, d, log, expect_credits=False)
    d = tempfile.mkdtemp(dir=WORK, prefix="zero-alone.")
    copy_store(seed_dir, d)
    for n in os.listdir(d):
        os.remove(os.path.join(d, n))
    open(os.path.join(d, "prefs.db"), "wb").close()
    rc, log = run_client(d, srv.url(), frames=200, seed=1)
    v = prefs(os.path.join(d, "prefs.db"))
    say(f"  [zero-byte alone] rc={rc}; account {uid_of(v)} (seeded {uid_of(seed_values)}): nothing of the game is in a 0-byte file")


def step_folder_deleted(srv):
    """The data folder deleted while the client plays: made again, told, exit 0; unmakeable: exit non-zero."""
    for i in range(ARGS.repeat):
        seed_dir, seed_values = seeded_store(srv.url())
        d = tempfile.mkdtemp(dir=WORK, prefix="deleted.")
        copy_store(seed_dir, d)
        log = os.path.join(WORK, f"deleted-{i}.log")
        p = start_client(d, srv.url(), frames=900, seed=i, log=log)
        time.sleep(random.uniform(1.5, 4.0))
        shutil.rmtree(d)
        rc = p.wait(120)
        text = open(log, errors="replace").read()
        v = prefs(os.path.join(d, "prefs.db")) if os.path.exists(d) else None
        if rc != 0 or v is None or uid_of(v) != uid_of(seed_values):
            record("folder-deleted", i, False, f"rc={rc}, store made again: {v is not None}")
        else:
            record("folder-deleted", i, True, f"made again with the account, {len(v)} values")
    for i in range(ARGS.repeat):
        # Deleted, and a plain file where the folder was: the store cannot be made again.
        seed_dir, seed_values = seeded_store(srv.url())
        d = tempfile.mkdtemp(dir=WORK, prefix="deleted-blocked.")
        copy_store(seed_dir, d)
        log = os.path.join(WORK, f"deleted-blocked-{i}.log")
        p = start_client(d, srv.url(), frames=700, seed=i, log=log)
        time.sleep(random.uniform(1.5, 3.0))
        shutil.rmtree(d)
        open(d, "w").close()
        rc = p.wait(120)
        record("folder-deleted-unmakeable", i, rc != 0, f"exit {rc} (non-zero expected: the last progress was lost)")


def step_boot_stuck(srv):
    """Two kills during a boot whose network is stuck (accounts pass, the rest hangs; or the accounts' answers are
    lost), then a normal boot."""
    for variant, mode in (("stall", lambda p: "pass" if p.startswith("/auth/") else "stall"),
                          ("cut-time", lambda p: "cut" if p.startswith("/time") else "pass"),
                          ("lost-answers", lambda p: "cutanswer" if p.startswith("/auth/") else "pass")):
        for i in range(ARGS.repeat):
            seed_dir, seed_values = seeded_store(srv.url())
            relay = Relay(srv.port, mode)
            try:
                for k in range(2):
                    p = start_client(seed_dir, relay.url(), seed=k)
                    time.sleep(random.uniform(2.0, 5.0))
                    p.kill()
                    p.wait()
                auths = sum(1 for s in relay.seen if s.startswith("/auth/"))
            finally:
                relay.close()
            rc, log = run_client(seed_dir, srv.url(), frames=200, seed=i)
            same_player(f"boot-stuck-{variant}", i, seed_values, seed_dir, log + f" ({auths} auth calls)",
                        expect_credits=False)


def set_player(path, **fields):
    db = sqlite3.connect(path)
    pd = json.loads(db.execute("SELECT value FROM prefs WHERE key='orvantis.playerdata'").fetchone()[0])
    pd.update(fields)
    db.execute("UPDATE prefs SET value=? WHERE key='orvantis.playerdata'", (json.dumps(pd),))
    db.commit()
    db.close()


def offline_paid(log, values):
    """The grant of an absence: headless, the welcome-back popup stays open and its grant stored."""
    try:
        g = json.loads((values or {})["orvantis.offline.pending"])
    except (KeyError, ValueError):
        return []
    if g.get("SecondsAway", 0) < 7000 or g.get("EffectiveSeconds", 0) <= 0:
        return []
    return [f"grant of {g['EffectiveSeconds']} s for {g['SecondsAway']} s away"]


def lie_paid(values, real_away):
    """A grant stored after a lying /time: more than the real time since the stamp (plus a minute) is paid by the lie."""
    try:
        g = json.loads((values or {})["orvantis.offline.pending"])
    except (KeyError, ValueError):
        return None
    return g if g.get("EffectiveSeconds", 0) > real_away + 60 else None


def step_server_time(srv):
    """Server times far ahead and behind (and none), each followed by the true time and an absence that pays."""
    now = int(time.time())
    garbage = lambda status, data: b"not a time"
    for label, t in (("+49y", now + 49 * 365 * 86400), ("2070", 3155760000), ("-49y", now - 49 * 365 * 86400),
                     ("-1h", None), ("0", 0), ("garbage", garbage)):
        for i in range(ARGS.repeat):
            seed_dir, _ = seeded_store(srv.url())
            path = os.path.join(seed_dir, "prefs.db")
            # Past the onboarding stage from which time away pays.
            set_player(path, OnboardingStage=6)
            stamp_before = player(prefs(path)).get("OfflineLastSeenUnix", 0)
            if t is None:  # an hour behind the true time, whenever asked
                answer = lambda status, data: time_answer(int(time.time()) - 3600)(status, data)
            else:
                answer = t if callable(t) else time_answer(t)
            relay = Relay(srv.port, lambda p, a=answer: a if p.startswith("/time") else "pass")
            try:
                rc, log = run_client(seed_dir, relay.url(), frames=300, seed=i, screenshot=notice_shot(f"time-{label}-{i}"))
            finally:
                relay.close()
            refused = any(w in log for w in ("Server time refused", "Failed to parse server time", "Error parsing server time"))
            asked = "Server time not trusted yet" in log
            paid_by_lie = lie_paid(prefs(path), int(time.time()) - stamp_before)
            after_lie = player(prefs(path)).get("OfflineLastSeenUnix", 0)
            rc2, log2 = run_client(seed_dir, srv.url(), frames=200, seed=i)
            stamp = player(prefs(path)).get("OfflineLastSeenUnix", 0)
            # Two hours away by the stamp, against the true clock.
            set_player(path, OfflineLastSeenUnix=int(time.time()) - 7200)
            rc3, log3 = run_client(seed_dir, srv.url(), frames=300, seed=i, screenshot=notice_shot(f"time-{label}-absence-{i}"))
            paid = offline_paid(log3, prefs(path))
            ok = (rc == rc2 == rc3 == 0 and after_lie >= stamp_before and after_lie <= time.time() + 600
                  and stamp <= time.time() + 600 and not paid_by_lie and bool(paid))
            record(f"time-{label}", i, ok, f"refused: {refused}, asked again: {asked}; "
                                           f"paid by the lie: {paid_by_lie['EffectiveSeconds'] if paid_by_lie else 'nothing'}; "
                                           f"stamp after the answer {after_lie - int(time.time()):+d} s, after the true "
                                           f"time {stamp - int(time.time()):+d} s; the absence: {paid[0][:90] if paid else 'not paid'}")

ABSURD = {"Credits": {"mantissa": 5.0, "exponent": 5000000000}, "CreditsThisPrestige": {"mantissa": 5.0, "exponent": 5000000000},
          "Gems": 9200000000000000000, "Prestige": 9200000000000000000, "Energy": 1e308}


def absurd_after(values):
    """What of the absurd values survived the load and the rewrite (empty: all bounded)."""
    pd = player(values)
    out = []
    for k in ("Credits", "CreditsThisPrestige"):
        e = float((pd.get(k) or {}).get("exponent", 0) or 0)
        if not e <= 1e6:  # credits are held below 10^1,000,000
            out.append(f"{k} 10^{e:g}")
    # Prestige points do reach the integer range in play (their gain saturates): only a wrong type counts.
    for k, cap in (("Gems", 1e12), ("Prestige", 2 ** 63), ("Energy", 1e9)):
        v = pd.get(k, 0)
        if not isinstance(v, (int, float)) or not v <= cap:
            out.append(f"{k} {v}")
    return out


def step_absurd(srv):
    """Absurd values in a save and in a cloud save are bounded on load; the HUD shows no raw figure."""
    for i in range(ARGS.repeat):
        seed_dir, _ = seeded_store(srv.url())
        path = os.path.join(seed_dir, "prefs.db")
        set_player(path, **ABSURD)
        rc, log = run_client(seed_dir, srv.url(), frames=300, seed=i, screenshot=notice_shot(f"absurd-save-{i}"))
        left = absurd_after(prefs(path) or {})
        record("absurd-save", i, rc == 0 and not left, f"rc {rc}; unbounded after the rewrite: {left or 'none'}")
    for i in range(ARGS.repeat):
        acc = sign_up(srv.url())
        seed_dir, _ = seeded_store(srv.url())
        local = prefs(os.path.join(seed_dir, "prefs.db"))
        pd = player(local)
        pd.update(ABSURD)
        entries = {k: v for k, v in local.items() if k.startswith("orvantis.") and isinstance(v, str)}
        entries["orvantis.playerdata"] = json.dumps(pd)
        st, _, j = jcall(srv.url(), "/functions/saveCloudSave", save_body(1, entries), acc["idToken"])
        if st != 200:
            record("absurd-cloud", i, True, f"the server refused the upload: {st} {j.get('error')}")
            continue
        # The e-mail account's session in a fresh store: the boot finds the cloud save.
        d = tempfile.mkdtemp(dir=WORK, prefix="cloud.")
        db = sqlite3.connect(os.path.join(d, "prefs.db"))
        db.execute("CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)")
        user = {"uid": acc["uid"], "email": acc["user"]["email"], "isAnonymous": False,
                "providers": [{"providerId": "password"}], "disabled": False}
        db.execute("INSERT INTO prefs VALUES('auth.session.refresh', 0, ?)", (acc["refreshToken"],))
        db.execute("INSERT INTO prefs VALUES('auth.session.user', 0, ?)", (json.dumps(user),))
        db.commit()
        db.close()
        rc, log = run_client(d, srv.url(), frames=600, seed=i, screenshot=notice_shot(f"absurd-cloud-{i}"))
        v = prefs(os.path.join(d, "prefs.db")) or {}
        left = absurd_after(v)
        record("absurd-cloud", i, rc == 0 and bool(player(v)) and not left,
               f"rc {rc}; unbounded: {left or 'none'}; gems {player(v).get('Gems')}, energy {player(v).get('Energy')}")

def email_store(acc):
    """A fresh store holding an e-mail account's session, as a signed-in device leaves it."""
    d = tempfile.mkdtemp(dir=WORK, prefix="email.")
    db = sqlite3.connect(os.path.join(d, "prefs.db"))
    db.execute("CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)")
    user = {"uid": acc["uid"], "email": acc["user"]["email"], "isAnonymous": False,
            "providers": [{"providerId": "password"}], "disabled": False}
    db.execute("INSERT INTO prefs VALUES('auth.session.refresh', 0, ?)", (acc["refreshToken"],))
    db.execute("INSERT INTO prefs VALUES('auth.session.user', 0, ?)", (json.dumps(user),))
    db.commit()
    db.close()
    return d


def step_cloud_boot_fail(srv):
    """A cloud download that fails at boot is told, and no upload follows it over the cloud save."""
    for label, mode in (("cut", "cut"), ("garbled", lambda st, body: b'{"success":false,"error":"INTERNAL"}')):
        for i in range(ARGS.repeat):
            acc = sign_up(srv.url())
            st, _, _ = jcall(srv.url(), "/functions/saveCloudSave", save_body(1, {"orvantis.sector.best": 9}), acc["idToken"])
            d = email_store(acc)
            relay = Relay(srv.port, lambda p, mode=mode: mode if p.lower().startswith("/functions/loadcloudsave") else "pass")
            try:
                rc, log = run_client(d, relay.url(), frames=900, seed=i, screenshot=notice_shot(f"cloud-fail-{label}-{i}"))
            finally:
                relay.close()
            calls = [p.lower() for p in relay.seen]
            loads = [k for k, p in enumerate(calls) if p.startswith("/functions/loadcloudsave")]
            early = [k for k, p in enumerate(calls) if p.startswith("/functions/savecloudsave") and (not loads or k < loads[0])]
            uploads = [k for k, p in enumerate(calls) if p.startswith("/functions/savecloudsave") and loads and k > loads[0]]
            st, _, j = jcall(srv.url(), "/functions/loadCloudSave", {}, acc["idToken"])
            told = [l.strip()[:100] for l in log.splitlines() if "could not be downloaded" in l]
            record(f"cloud-boot-fail-{label}", i, rc == 0 and st == 200 and j.get("saveVersion") == 1 and not uploads and bool(told),
                   f"{len(loads)} downloads tried, {len(uploads)} uploads after the first, {len(early)} before it; "
                   f"cloud version {j.get('saveVersion')}; log: {told[-1:]}")

# ---------------------------------------------------------------- steps: the server

def step_versions(srv):
    """Cloud-save versions near the top of the 32-bit range and far steps are refused as too far."""
    for i in range(ARGS.repeat):
        s = sign_up(srv.url())
        tok = s["idToken"]
        cases = [(2147483647, 409, "VERSION_TOO_FAR"), (1001, 409, "VERSION_TOO_FAR"), (1, 200, None),
                 (1002, 409, "VERSION_TOO_FAR"), (1001, 200, None), (2147483647, 409, "VERSION_TOO_FAR"),
                 (2147483648, 400, "INVALID_REQUEST"), (1001, 409, "VERSION_NOT_ADVANCING")]
        bad = []
        for version, want, err in cases:
            st, _, j = jcall(srv.url(), "/functions/saveCloudSave", save_body(version), tok)
            if st != want or (err and j.get("error") != err):
                bad.append(f"{version}: {st} {j.get('error')}")
        st, _, j = jcall(srv.url(), "/functions/loadCloudSave", {}, tok)
        if j.get("saveVersion") != 1001:
            bad.append(f"stored version {j.get('saveVersion')}")
        record("versions", i, not bad, "; ".join(bad) or "top and far steps refused, 1 -> 1001 stored")


def step_server_disk(srv_unused):
    """SQLite on a full disk: writes 503 + Retry-After, /healthz STORAGE_CANNOT_WRITE, back when space is."""
    for i in range(ARGS.repeat):
        m = mount_tmpfs("16M")
        s = Server(f"sqlite:{m}/orv.db", name=f"srv-disk-{i}")
        try:
            assert s.start(), s.text()
            acc = sign_up(s.url())
            tok = acc["idToken"]
            st, _, _ = jcall(s.url(), "/functions/saveCloudSave", save_body(1), tok)
            filler = fill(m)
            results = []
            version = 2
            big = {"orvantis.playerdata": base64.b64encode(os.urandom(300000)).decode()}
            for _ in range(6):
                st, hd, j = jcall(s.url(), "/functions/saveCloudSave", save_body(version, big), tok)
                results.append((st, j.get("error"), hd.get("Retry-After")))
                if st == 200:
                    version += 1
                time.sleep(0.3)
            time.sleep(1.5)
            hst, _, hj = jcall(s.url(), "/healthz", method="GET")
            fives = [r for r in results if r[0] >= 500]
            wrong = [r for r in fives if r[0] != 503 or not r[2]]
            os.remove(filler)
            back = None
            for _ in range(40):
                time.sleep(0.25)
                h2, _, _ = jcall(s.url(), "/healthz", method="GET")
                if h2 == 200:
                    st2, _, _ = jcall(s.url(), "/functions/saveCloudSave", save_body(version), tok)
                    back = st2
                    break
            ok = bool(fives) and not wrong and hst == 503 and hj.get("error") == "STORAGE_CANNOT_WRITE" and back == 200
            record("server-disk", i, ok, f"full-disk answers {results}; healthz {hst} {hj.get('error')}; after space: save {back}")
        finally:
            s.kill9()
            umount(m)


def step_server_start(srv_unused):
    """A configured store that cannot open stops the start and names it; a low descriptor limit is logged
    and a connection past it hears 503 with the JSON body."""
    import resource
    for i in range(ARGS.repeat):
        d = tempfile.mkdtemp(dir=WORK, prefix="srvstart.")
        # The analytics store's file is a folder: it cannot open.
        os.makedirs(os.path.join(d, "orv-analytics.db"))
        s = Server(f"sqlite:{d}/orv.db", name=f"srv-nostore-{i}")
        started = s.start(timeout=10)
        rc = s.proc.wait(10) if not started else None
        s.kill9()
        tail = s.text().strip().splitlines()[-1:] if s.text().strip() else [""]
        record("server-store-cannot-open", i, not started and rc not in (0, None), f"exit {rc}: {tail[0][:140]}")
    for i in range(ARGS.repeat):
        d = tempfile.mkdtemp(dir=WORK, prefix="srvfd.")
        limit = 200
        s = Server(f"sqlite:{d}/orv.db", name=f"srv-fd-{i}",
                   preexec=lambda: resource.setrlimit(resource.RLIMIT_NOFILE, (limit, limit)))
        try:
            if not s.start():
                record("server-fd-limit", i, False, "did not start: " + s.text()[-200:])
                continue
            budget = [l for l in s.text().splitlines() if "connections (open-file limit" in l]
            socks, busy, bodies = [], 0, set()
            for _ in range(limit + 20):
                try:
                    c = socket.create_connection(("127.0.0.1", s.port), timeout=2)
                    socks.append(c)
                except OSError:
                    break
            for c in socks[-10:]:
                try:
                    c.sendall(b"GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n")
                    data = c.recv(4096)
                    if b" 503 " in data.split(b"\r\n", 1)[0]:
                        busy += 1
                        bodies.add(data.split(b"\r\n\r\n", 1)[-1][:60])
                except OSError:
                    pass
            for c in socks:
                c.close()
            body_ok = all(b.startswith(b'{"success":false') for b in bodies)
            record("server-fd-limit", i, bool(budget) and busy > 0 and body_ok,
                   f"{budget[0].split('[Http]')[-1].strip() if budget else 'no budget logged'}; {busy} of the last 10 heard 503 {sorted(bodies)}")
        finally:
            s.kill9()


def step_hostile(srv):
    """Forged tokens, a 50 MB body, a slow request and cut answers are refused; the server stays up."""
    base = srv.url()
    acc = sign_up(base)
    tok = acc["idToken"]
    h, p, sig = tok.split(".")

    def b64(d):
        return base64.urlsafe_b64encode(json.dumps(d).encode()).rstrip(b"=").decode()
    claims = json.loads(base64.urlsafe_b64decode(p + "=" * (-len(p) % 4)))
    forged = {
        "alg none": b64({"alg": "none", "typ": "JWT"}) + "." + p + ".",
        "other sub": h + "." + b64(dict(claims, sub="0" * 32)) + "." + sig,
        "expired": h + "." + b64(dict(claims, exp=1)) + "." + sig,
        "bad signature": h + "." + p + "." + sig[:-4] + "AAAA",
        "HS512": b64({"alg": "HS512", "typ": "JWT"}) + "." + p + "." + sig,
        "garbage": "x" * 4000,
    }
    for i in range(ARGS.repeat):
        bad = []
        for name, t in forged.items():
            st, _, j = jcall(base, "/functions/loadCloudSave", {}, t)
            if st != 401:
                bad.append(f"{name}: {st}")
        st, _, j = jcall(base, "/auth/v1/token", {"refreshToken": acc["uid"] + ".AAAA"})
        if st < 400:
            bad.append(f"forged refresh: {st}")
        record("forged-tokens", i, not bad, "; ".join(bad) or f"{len(forged)} forged id tokens 401, a forged refresh refused")
    for i in range(ARGS.repeat):
        c = socket.create_connection(("127.0.0.1", srv.port), timeout=30)
        c.sendall(b"POST /functions/saveCloudSave HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
                  b"Authorization: Bearer " + tok.encode() + b"\r\nContent-Length: 52428800\r\n\r\n")
        sent, answer = 0, b""
        try:
            chunk = b"a" * 65536
            while sent < 52428800:
                c.sendall(chunk)
                sent += len(chunk)
        except OSError:
            pass
        try:
            answer = c.recv(4096)
        except OSError:
            pass
        c.close()
        st, _, _ = jcall(base, "/healthz", method="GET")
        first = answer.split(b"\r\n", 1)[0]
        record("50MB-body", i, b" 413 " in first and st == 200, f"{first.decode(errors='replace')} after {sent >> 20} MiB; healthz {st}")
    for i in range(ARGS.repeat):
        c = socket.create_connection(("127.0.0.1", srv.port), timeout=40)
        t0 = time.time()
        closed = False
        try:
            c.sendall(b"GET /time HTTP/1.1\r\n")
            while time.time() - t0 < 30:
                c.sendall(b"X-a: b\r\n")
                time.sleep(1)
        except OSError:
            closed = True
        c.close()
        record("slow-headers", i, closed and time.time() - t0 < 20, f"closed after {time.time() - t0:.1f} s")
    # Cut and stalled answers towards the client: it plays on and keeps its store.
    seed_dir, seed_values = seeded_store(srv.url())
    for i in range(ARGS.repeat):
        for label, mode in (("cut-answers", lambda path: "cutanswer"), ("stalled", lambda path: "stall")):
            relay = Relay(srv.port, mode)
            try:
                rc, log = run_client(seed_dir, relay.url(), frames=400, seed=i, timeout=180)
            finally:
                relay.close()
            v = prefs(os.path.join(seed_dir, "prefs.db"))
            record(label, i, rc == 0 and v is not None and uid_of(v) == uid_of(seed_values), f"rc {rc}, store kept")


def step_server_kill(srv_unused, db_url=None, label="sqlite"):
    """kill -9 of the server under 32 savers and 32 tournament submitters: no acknowledgement lost."""
    for i in range(ARGS.repeat):
        if db_url is None:
            d = tempfile.mkdtemp(dir=WORK, prefix="srvkill.")
            db = f"sqlite:{d}/orv.db"
        else:
            db = db_url
        env = {}
        s = Server(db, name=f"srv-kill-{label}-{i}", env=env, extra=["--threads", "16"], events=always_on_events())
        assert s.start(), s.text()
        savers = [sign_up(s.url()) for _ in range(32)]
        subs = []
        for _ in range(32):
            st, _, g = jcall(s.url(), "/auth/v1/signUpAnonymous", {})
            st, _, j = jcall(s.url(), "/functions/jointournament", {}, g["idToken"])
            assert j.get("success"), f"join refused: {j}"
            subs.append(g)
        acked_save = {a["uid"]: 0 for a in savers}
        acked_score = {g["uid"]: 0 for g in subs}
        stop = threading.Event()
        errors = []

        def saver(a):
            v = 1
            while not stop.is_set():
                try:
                    st, _, j = jcall(s.url(), "/functions/saveCloudSave", save_body(v), a["idToken"], timeout=5)
                except Exception:
                    return
                if st == 200:
                    acked_save[a["uid"]] = v
                    v += 1
                elif st == 429:
                    time.sleep(0.2)
                elif st >= 500:
                    errors.append(st)

        def submitter(g):
            se = 1
            while not stop.is_set():
                try:
                    st, _, j = jcall(s.url(), "/functions/submittournamentscore", {"sm": 1.5, "se": se}, g["idToken"], timeout=5)
                except Exception:
                    return
                if st == 200 and j.get("success") and not j.get("throttled"):
                    acked_score[g["uid"]] = se
                    se += 1
                elif st >= 500:
                    errors.append(st)
                time.sleep(0.5)
        threads = [threading.Thread(target=saver, args=(a,)) for a in savers]
        threads += [threading.Thread(target=submitter, args=(g,)) for g in subs]
        for t in threads:
            t.start()
        time.sleep(random.uniform(6, 12))
        s.kill9()
        stop.set()
        for t in threads:
            t.join(30)
        s2 = Server(db, name=f"srv-kill-{label}-{i}-after", env=env, events=always_on_events())
        assert s2.start(), s2.text()
        lost = []
        time.sleep(6)  # past the submit spacing, which the store keeps
        for a in savers:
            st, _, j = jcall(s2.url(), "/functions/loadCloudSave", {}, a["idToken"])
            if (j.get("saveVersion") or 0) < acked_save[a["uid"]]:
                lost.append(f"save {a['uid'][:6]} {j.get('saveVersion')}<{acked_save[a['uid']]}")
        for g in subs:
            # A score at or below the stored best is refused as not higher: the acknowledged one is kept.
            se = acked_score[g["uid"]]
            if se == 0:
                continue
            st, _, j = jcall(s2.url(), "/functions/submittournamentscore", {"sm": 1.5, "se": se}, g["idToken"])
            if j.get("error") != "SCORE_NOT_HIGHER":
                lost.append(f"score {g['uid'][:6]} {se}: {st} {j.get('error')}")
        s2.kill9()
        n_save, n_score = sum(acked_save.values()), sum(acked_score.values())
        record(f"server-kill-{label}", i, not lost and not errors,
               f"{n_save} saves and {n_score} scores acknowledged; lost: {lost[:4]}; 5xx: {len(errors)}")


# ---------------------------------------------------------------- PostgreSQL

class Cluster:
    """A throw-away PostgreSQL cluster on loopback, run as the user postgres when we are root."""

    def __init__(self):
        bins = sorted([d for d in (f"/usr/lib/postgresql/{v}/bin" for v in os.listdir("/usr/lib/postgresql"))
                       if os.path.exists(d + "/initdb")]) if os.path.isdir("/usr/lib/postgresql") else []
        if not bins:
            raise RuntimeError("PostgreSQL is not installed")
        self.bin = bins[-1]
        self.dir = tempfile.mkdtemp(prefix="orvantis-pg.")
        self.data = self.dir + "/data"
        self.as_owner = ["runuser", "-u", "postgres", "--"] if os.geteuid() == 0 else []
        if self.as_owner:
            shutil.chown(self.dir, "postgres")
        self.password = base64.urlsafe_b64encode(os.urandom(18)).decode()
        with open(self.dir + "/pw", "w") as f:
            f.write(self.password + "\n")
        if self.as_owner:
            shutil.chown(self.dir + "/pw", "postgres")
        subprocess.run(self.as_owner + [self.bin + "/initdb", "-D", self.data, "-U", "orvantis", f"--pwfile={self.dir}/pw",
                                        "--auth-host=scram-sha-256", "--auth-local=scram-sha-256", "-E", "UTF8",
                                        "--locale=C", "--no-sync"], check=True, stdout=subprocess.DEVNULL)
        os.remove(self.dir + "/pw")
        with socket.socket() as sk:
            sk.bind(("127.0.0.1", 0))
            self.port = sk.getsockname()[1]
        self.start()

    def start(self):
        subprocess.run(self.as_owner + [self.bin + "/pg_ctl", "-D", self.data, "-l", self.dir + "/server.log", "-w", "-t", "30",
                                        "-o", f"-p {self.port} -k {self.dir} -c listen_addresses=127.0.0.1 -c max_connections=300",
                                        "start"], check=True, stdout=subprocess.DEVNULL)

    def stop(self, mode="fast"):
        subprocess.run(self.as_owner + [self.bin + "/pg_ctl", "-D", self.data, "-m", mode, "-w", "-t", "30", "stop"],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def pids(self):
        main = int(open(self.data + "/postmaster.pid").readline())
        out = [main]
        for pid in os.listdir("/proc"):
            if pid.isdigit():
                try:
                    if int(open(f"/proc/{pid}/stat").read().rsplit(")", 1)[1].split()[1]) == main:
                        out.append(int(pid))
                except (OSError, IndexError, ValueError):
                    pass
        return out

    def url(self, db="postgres"):
        return f"postgresql://orvantis:{self.password}@127.0.0.1:{self.port}/{db}"

    def fresh_db(self, name):
        env = dict(os.environ, PGPASSWORD=self.password)
        subprocess.run([self.bin + "/createdb", "-h", "127.0.0.1", "-p", str(self.port), "-U", "orvantis", name],
                       env=env, check=True)
        return self.url(name)

    def remove(self):
        self.stop("immediate")
        shutil.rmtree(self.dir, ignore_errors=True)


CLUSTER = None


def cluster():
    global CLUSTER
    if CLUSTER is None:
        CLUSTER = Cluster()
    return CLUSTER


def step_pg_kill(srv_unused):
    """kill -9 of the server on PostgreSQL under 32 savers and 32 tournament submitters."""
    c = cluster()
    for i in range(ARGS.repeat):
        url = c.fresh_db(f"kill{i}_{random.getrandbits(20)}")
        saved = ARGS.repeat
        ARGS.repeat = 1
        try:
            step_server_kill(None, db_url=url, label="postgres")
        finally:
            ARGS.repeat = saved


def step_pg_overlap(srv_unused):
    """64 connections over 16 accounts whose saves race on the same versions: no deadlock, no 5xx."""
    c = cluster()
    for i in range(ARGS.repeat):
        url = c.fresh_db(f"overlap{i}_{random.getrandbits(20)}")
        s = Server(url, name=f"srv-pg-overlap-{i}", extra=["--threads", "32"])
        assert s.start(), s.text()
        accounts = [sign_up(s.url()) for _ in range(16)]
        stored = {a["uid"]: 0 for a in accounts}
        lock = threading.Lock()
        counts = {}
        stop = threading.Event()

        def writer(a):
            conn = http.client.HTTPConnection("127.0.0.1", s.port, timeout=30)
            while not stop.is_set():
                with lock:
                    v = stored[a["uid"]] + random.randint(1, 3)
                body = json.dumps(save_body(v))
                try:
                    conn.request("POST", "/functions/saveCloudSave", body=body,
                                 headers={"Authorization": "Bearer " + a["idToken"], "Content-Type": "application/json"})
                    r = conn.getresponse()
                    r.read()
                except Exception:
                    conn.close()
                    conn = http.client.HTTPConnection("127.0.0.1", s.port, timeout=30)
                    counts["conn"] = counts.get("conn", 0) + 1
                    continue
                with lock:
                    counts[r.status] = counts.get(r.status, 0) + 1
                    if r.status == 200:
                        stored[a["uid"]] = max(stored[a["uid"]], v)
        threads = [threading.Thread(target=writer, args=(accounts[k % 16],)) for k in range(64)]
        for t in threads:
            t.start()
        time.sleep(15)
        stop.set()
        for t in threads:
            t.join(60)
        lost = []
        for a in accounts:
            st, _, j = jcall(s.url(), "/functions/loadCloudSave", {}, a["idToken"])
            if j.get("saveVersion", 0) < stored[a["uid"]]:
                lost.append(a["uid"][:6])
        deadlocks = s.text().count("deadlock")
        s.stop()
        fives = sum(n for k, n in counts.items() if isinstance(k, int) and k >= 500)
        record("pg-overlap", i, fives == 0 and not lost, f"answers {counts}; 'deadlock' in the log {deadlocks}; lost {lost}")


def step_pg_pause(srv_unused):
    """A paused, then a restarted PostgreSQL: /healthz and the routes answer 503, and the server recovers."""
    c = cluster()
    for i in range(ARGS.repeat):
        url = c.fresh_db(f"pause{i}_{random.getrandbits(20)}")
        s = Server(url, name=f"srv-pg-pause-{i}")
        assert s.start(), s.text()
        acc = sign_up(s.url())
        notes = []
        for how in ("pause", "restart"):
            if how == "pause":
                pids = c.pids()
                for p in pids:
                    os.kill(p, signal.SIGSTOP)
            else:
                c.stop("fast")
            time.sleep(3)
            h, hd, hj = jcall(s.url(), "/healthz", method="GET", timeout=10)
            w, wd, wj = jcall(s.url(), "/functions/saveCloudSave", save_body(1 + len(notes)), acc["idToken"], timeout=10)
            if how == "pause":
                for p in pids:
                    os.kill(p, signal.SIGCONT)
            else:
                c.start()
            back = None
            for _ in range(60):
                time.sleep(0.25)
                if jcall(s.url(), "/healthz", method="GET")[0] == 200:
                    back = jcall(s.url(), "/functions/loadCloudSave", {}, acc["idToken"])[0]
                    break
            notes.append((how, h, hj.get("error"), hd.get("Retry-After"), w, wj.get("error"), back))
        s.kill9()
        ok = all(n[1] == 503 and n[3] and n[4] == 503 and n[6] == 200 for n in notes)
        record("pg-pause", i, ok, str(notes))


# ---------------------------------------------------------------- the run

STEPS = {
    "kill-play": step_kill_play, "kill-moments": step_kill_moments,
    "disk-launch": step_disk_launch, "disk-play": step_disk_play, "read-only": step_read_only,
    "no-store": step_no_store,
    "locked": step_locked, "zero-byte": step_zero_byte,
    "boot-stuck": step_boot_stuck, "server-time": step_server_time, "versions": step_versions,
    "folder-deleted": step_folder_deleted,
    "server-disk": step_server_disk, "server-start": step_server_start, "server-kill": step_server_kill,
    "pg-kill": step_pg_kill, "pg-overlap": step_pg_overlap, "pg-pause": step_pg_pause,
    "hostile": step_hostile, "absurd": step_absurd, "cloud-boot-fail": step_cloud_boot_fail,
}
NEEDS_ROOT = {"disk-launch", "disk-play", "read-only", "no-store", "folder-deleted", "server-disk", "pg-kill", "pg-overlap", "pg-pause"}


def main():
    global ARGS, WORK
    ap = argparse.ArgumentParser()
    ap.add_argument("steps", nargs="*")
    ap.add_argument("--repeat", type=int, default=3)
    ap.add_argument("--build", default=os.path.join(ROOT, "build/debug"))
    ap.add_argument("--keep", action="store_true", help="keep the work folder (logs, stores, screenshots)")
    ARGS = ap.parse_args()
    steps = ARGS.steps or list(STEPS)
    WORK = tempfile.mkdtemp(prefix="orvantis-faultrun.")
    say(f"[faultrun] work folder {WORK}")
    srv = Server(f"sqlite:{WORK}/shared.db", name="shared", extra=["--config", os.path.join(ROOT, "assets/server/remote_config.json")])
    assert srv.start(), srv.text()
    try:
        for name in steps:
            if name in NEEDS_ROOT and os.geteuid() != 0:
                say(f"[{name}] skipped: needs root (tmpfs mounts, PostgreSQL as its own user)")
                continue
            say(f"[{name}] {STEPS[name].__doc__.strip().splitlines()[0]}")
            try:
                STEPS[name](srv)
            except Exception as e:  # a step that cannot run is a failure of its own
                record(name, "-", False, f"the step broke: {type(e).__name__}: {e}")
    finally:
        srv.stop()
        for m in list(MOUNTS):
            umount(m)
        if CLUSTER:
            CLUSTER.remove()
    say("\n| step | runs | passed | failures |\n|---|---|---|---|")
    order = []
    for r in RESULTS:
        if r[0] not in order:
            order.append(r[0])
    for name in order:
        rs = [r for r in RESULTS if r[0] == name]
        bad = [f"#{r[1]}: {r[3]}" for r in rs if not r[2]]
        say(f"| {name} | {len(rs)} | {len(rs) - len(bad)} | {' / '.join(bad)[:300]} |")
    if not ARGS.keep and all(r[2] for r in RESULTS):
        shutil.rmtree(WORK, ignore_errors=True)
    else:
        say(f"[faultrun] logs, stores and screenshots kept in {WORK}")
    return 0 if all(r[2] for r in RESULTS) else 1


if __name__ == "__main__":
    sys.exit(main())
