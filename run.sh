#!/usr/bin/env bash
# Installs what is missing, builds the program and the instrument simulator, and starts the
# program. Unless TQ35X_COM1 already names a serial device (a real instrument), it first starts
# the simulator with a demonstration instrument and points port 1 at it.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
# Only what this script starts is built, so that the window comes without waiting for the test
# programs; ./test.sh builds those.
build_targets=(tq35x tq35x-sim)
source "$root/scripts/prepare.sh"

if [ -z "${TQ35X_COM1:-}" ]; then
  sim_out=$(mktemp)
  "$root/build/sim/main/tq35x-sim" "$root/sim/demo-instrument.txt" >"$sim_out" &
  sim_pid=$!
  trap 'kill "$sim_pid" 2>/dev/null; rm -f "$sim_out"' EXIT
  for _ in $(seq 1 50); do
    [ -s "$sim_out" ] && break
    sleep 0.1
  done
  TQ35X_COM1=$(head -n 1 "$sim_out")
  [ -n "$TQ35X_COM1" ] || { echo "The instrument simulator did not start" >&2; exit 1; }
  export TQ35X_COM1
  echo "Instrument simulator on $TQ35X_COM1"
fi

"$root/build/app/tq35x" "$@"
