#!/usr/bin/env bash
# Runs the suites labelled "postgres" against a throw-away PostgreSQL cluster.
#
#   tools/ci/postgres-tests.sh PRESET|BUILD_DIR [ctest args...]
#
# With ORVANTIS_TEST_POSTGRES already set, the suites run against that server and no cluster is
# made. Otherwise PostgreSQL is installed from Debian when missing, a cluster is made in a temp
# directory (as the user postgres when run as root: the server refuses to run as root), started
# on a free loopback port with a random password, and removed afterwards, also when the suites
# fail or the script is interrupted. A machine where PostgreSQL cannot be installed or started
# prints one line saying so and skips the suites (exit 0); failing suites fail the script.
set -uo pipefail

where=${1:?usage: postgres-tests.sh PRESET|BUILD_DIR [ctest args...]}
shift
if [ -d "$where" ]; then tests=(--test-dir "$where"); else tests=(--preset "$where"); fi

say() { echo "[postgres] $*"; }
skip() {
  say "PostgreSQL is not available ($1): skipping the PostgreSQL suites"
  exit 0
}

# A vacuum frees only what no other session's snapshot still sees, and the suites beside it open
# stores of their own: the case that measures what a vacuum freed runs after the rest, alone.
alone='PostgresStore\.ReplacedPayloadsAreVacuumedAndTheirPagesReused'

run_suites() {
  local url=$1
  shift
  export ORVANTIS_TEST_POSTGRES=$url ORVANTIS_TEST_SERVER_ON_POSTGRES=1
  local arg
  for arg in "$@"; do
    # A caller's own selection runs as given.
    case $arg in -R | -E | --tests-regex | --exclude-regex) ctest "${tests[@]}" -L postgres --output-on-failure "$@"; return; ;; esac
  done
  local rc=0
  ctest "${tests[@]}" -L postgres -E "$alone" --output-on-failure "$@" || rc=$?
  ctest "${tests[@]}" -L postgres -R "$alone" --output-on-failure || rc=$?
  return $rc
}

if [ -n "${ORVANTIS_TEST_POSTGRES:-}" ]; then
  say "using the server named by ORVANTIS_TEST_POSTGRES"
  run_suites "$ORVANTIS_TEST_POSTGRES" "$@"
  exit $?
fi

find_bin() {
  local d
  if [ -n "${ORVANTIS_PG_BIN:-}" ] && [ -x "$ORVANTIS_PG_BIN/initdb" ]; then
    echo "$ORVANTIS_PG_BIN"
    return 0
  fi
  for d in /usr/lib/postgresql/15/bin $(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V -r); do
    [ -x "$d/initdb" ] && [ -x "$d/pg_ctl" ] && { echo "$d"; return 0; }
  done
  # A build of PostgreSQL outside Debian's layout, found on the PATH.
  if command -v initdb >/dev/null 2>&1 && command -v pg_ctl >/dev/null 2>&1; then
    d=$(dirname "$(command -v initdb)")
    [ -x "$d/pg_ctl" ] && { echo "$d"; return 0; }
  fi
  return 1
}

bin=$(find_bin)
if [ -z "$bin" ]; then
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    # Never wait for a password: a machine without passwordless sudo just skips.
    command -v sudo >/dev/null 2>&1 || skip "not installed, and no sudo to install it"
    sudo="sudo -n"
  fi
  command -v apt-get >/dev/null 2>&1 || skip "not installed, and no apt-get"
  say "installing postgresql from Debian"
  export DEBIAN_FRONTEND=noninteractive
  if ! $sudo apt-get install -y -qq --no-install-recommends postgresql >/dev/null 2>&1; then
    $sudo apt-get update -qq >/dev/null 2>&1
    $sudo apt-get install -y -qq --no-install-recommends postgresql >/dev/null 2>&1 || skip "the package could not be installed"
  fi
  bin=$(find_bin) || skip "initdb not found after installing"
fi

# The server runs as an unprivileged user: ourselves, or postgres when we are root.
as_owner() { "$@"; }
owner=$(id -un)
if [ "$(id -u)" -eq 0 ]; then
  id postgres >/dev/null 2>&1 || skip "running as root and there is no user postgres to run the server"
  command -v runuser >/dev/null 2>&1 || skip "running as root without runuser"
  owner=postgres
  as_owner() { runuser -u postgres -- "$@"; }
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/orvantis-pg.XXXXXX" 2>/dev/null) || skip "no temp directory"
data=$work/data
log=$work/server.log
started=0
cleanup() {
  if [ "$started" -eq 1 ]; then
    as_owner "$bin/pg_ctl" -D "$data" -m immediate -w -t 20 stop >/dev/null 2>&1 ||
      { [ -f "$data/postmaster.pid" ] && kill -9 "$(head -1 "$data/postmaster.pid")" 2>/dev/null; }
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
chmod 700 "$work"
[ "$owner" != "$(id -un)" ] && chown "$owner" "$work"

password=$(head -c 18 /dev/urandom | base64 | tr '+/' '-_')
printf '%s\n' "$password" >"$work/pw"
chmod 600 "$work/pw"
[ "$owner" != "$(id -un)" ] && chown "$owner" "$work/pw"

# No fsync: the cluster lives for one test run.
if ! as_owner "$bin/initdb" -D "$data" -U orvantis --pwfile="$work/pw" --auth-local=scram-sha-256 \
  --auth-host=scram-sha-256 -E UTF8 --locale=C --no-sync >"$work/initdb.log" 2>&1; then
  skip "initdb failed: $(tail -1 "$work/initdb.log")"
fi
rm -f "$work/pw"

port_free() { ! (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
port=""
started=1  # from here on the cleanup stops whatever a failed or timed-out start left running
for _ in 1 2 3 4 5; do
  candidate=$((20000 + RANDOM % 40000))
  port_free "$candidate" || continue
  if as_owner "$bin/pg_ctl" -D "$data" -l "$log" -w -t 30 \
    -o "-p $candidate -k '$work' -c listen_addresses=127.0.0.1 -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=200" \
    start >/dev/null 2>&1; then
    port=$candidate
    break
  fi
done
[ -n "$port" ] || skip "the server did not start: $(tail -1 "$log" 2>/dev/null)"

say "throw-away cluster on 127.0.0.1:$port"
run_suites "postgresql://orvantis:$password@127.0.0.1:$port/postgres" "$@"
