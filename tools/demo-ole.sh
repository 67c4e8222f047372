#!/usr/bin/env bash
# The OLE part of the demo: the stand-in host serves olebridge.dll under Wine, and an automation
# client in another process creates the host's automation objects, reads Id and Name, calls
# Execute and finds the running object; then the host quits the server and unloads the module.
# Run by tools/demo.sh (through ./dev demo, which builds first and sets up the Wine prefix).
# ORV_WIN32_BIN names another folder of Win32 programs than build/win32/bin.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
win="${ORV_WIN32_BIN:-$root/build/win32/bin}"
answer_wait=20   # seconds for each answer of the host (its quit waits 5 s at most)
client_wait=60   # seconds for a client run
host_limit=300   # seconds for the whole run of the host

echo "== automation server: orvhost serve olebridge.dll, a client in another process"
coproc HOST {
  exec timeout --kill-after=10 "$host_limit" wine "$win/orvhost.exe" serve "$win/olebridge.dll"
}
host_pid=$HOST_PID
host_in=${HOST[1]}
host_out=${HOST[0]}
stop_host() {
  if kill -0 "$host_pid" 2>/dev/null; then
    echo "demo-ole: stopping the host (pid $host_pid)" >&2
    kill "$host_pid" 2>/dev/null || true
  fi
}
trap stop_host EXIT

hear() {
  if ! read -r -t "$answer_wait" -u "$host_out" answer; then
    echo "demo-ole: the host did not answer in ${answer_wait}s" >&2
    exit 1
  fi
}
ask() {
  echo "$1" >&"$host_in"
  hear
  printf '   host   %-9s -> %s\n' "$1" "$answer"
}
client() {
  echo "   client automation_client $*"
  local rc=0
  timeout --kill-after=10 "$client_wait" wine "$win/automation_client.exe" "$@" |
    sed 's/^/            /' || rc=$?
  echo "            (exit $rc)"
}

hear
echo "   host   started        -> $answer"
client --wait 15000 create execute "plot sheet A1" active create execute "zoom extents" active
ask requests
ask grants
ask objects
ask live
echo "   (live 1: the clients are gone; the running-object registration holds the newest object)"
ask quit
echo "   after quit, no client reaches the class or a running object:"
client create active || true
ask live
ask unload
ask mapped

exec {host_in}>&-
for _ in $(seq 100); do
  kill -0 "$host_pid" 2>/dev/null || break
  sleep 0.1
done
stop_host
rc=0
wait "$host_pid" || rc=$?
trap - EXIT
echo "   host exited with $rc"
