#!/usr/bin/env bash
# Start-up to a fully drawn menu: starts the installed program (and a bare Qt window, the
# floor) under an Xvfb of its own, several times each, and prints the median time from launch
# to the first complete frame and the program's peak memory then.
# Usage: bench/startup.sh PROGRAM_FOLDER BARE_WINDOW [RUNS] [extra environment, e.g. QT_QUICK_BACKEND=software]
set -euo pipefail
folder=$1
bare=$2
runs=${3:-7}
shift $(( $# >= 3 ? 3 : $# ))
extra=("$@")
work=$(mktemp -d)
trap 'kill "${xvfb:-}" 2>/dev/null || true; rm -rf "$work"' EXIT

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

# time_to_frame PROGRAM: prints "<ms> <peak KB>" for one start.
time_to_frame() {
  local probe="$work/probe" start pid frame hwm
  rm -f "$probe"
  start=$(date +%s%3N)
  env "${extra[@]}" PREPDESK_STARTUP_PROBE="$probe" "$1" >/dev/null 2>&1 &
  pid=$!
  for _ in $(seq 300); do [ -s "$probe" ] && break; sleep 0.01; done
  frame=$(cat "$probe" 2>/dev/null || echo 0)
  sleep 0.2
  hwm=$(awk '/VmHWM/ {print $2}' "/proc/$pid/status" 2>/dev/null || echo 0)
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  echo "$((frame - start)) $hwm"
}

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

for what in program floor; do
  program=$([ "$what" = program ] && echo "$folder/Prepdesk" || echo "$bare")
  time_to_frame "$program" >/dev/null # warm the page cache
  : >"$work/$what"
  for _ in $(seq "$runs"); do time_to_frame "$program" >>"$work/$what"; done
done
echo "start to drawn menu: $(cut -d' ' -f1 "$work/program" | median) ms (floor, bare window: $(cut -d' ' -f1 "$work/floor" | median) ms)"
echo "peak memory with the menu drawn: $(( $(cut -d' ' -f2 "$work/program" | median) / 1024 )) MB (floor: $(( $(cut -d' ' -f2 "$work/floor" | median) / 1024 )) MB)"
