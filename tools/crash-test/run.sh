#!/usr/bin/env bash
# Crash test of the learner's bank: the driver performs learner actions on a copy of the
# sample bank and is killed (kill -9) at a random moment, again and again; after every kill the
# bank must still be consistent (crash-driver --check).
#
#   tools/crash-test/run.sh <build folder> [kills=30] [seed]
#
# CTest runs a short round of 30 kills. A long round on demand, for example 1,000 kills
# (about 10 minutes on two cores):
#
#   cmake --build <build folder> --target crash-driver fixture_banks
#   tools/crash-test/run.sh <build folder> 1000 7
#
# The seed fixes the waits before the kills and the driver's random choices.
# A bank that fails the check is kept, with the driver's output of that run, under
# <build folder>/tools/crash-test/failed/.
set -u

build=${1:?usage: run.sh <build folder> [kills] [seed]}
kills=${2:-30}
seed=${3:-$(($(date +%s) % 32768))}
build=$(cd "$build" && pwd)
driver=$build/tools/crash-test/crash-driver
sample=$build/tests/fixtures/sample.mdb

if [[ ! -x $driver ]]; then
  echo "crash-test: $driver is missing (build the crash-driver target)" >&2
  exit 2
fi
if [[ ! -f $sample ]]; then
  echo "crash-test: $sample is missing (build the fixture_banks target)" >&2
  exit 2
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/crash-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/data"
bank=$work/data/QB51846.mdb
cp "$sample" "$bank"
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
if [[ -z ${XDG_RUNTIME_DIR:-} ]]; then
  mkdir -m 700 "$work/runtime"
  export XDG_RUNTIME_DIR=$work/runtime
fi

if ! "$driver" --prepare "$work" > "$work/prepare.log" 2>&1; then
  echo "crash-test: preparing the bank failed:" >&2
  cat "$work/prepare.log" >&2
  exit 2
fi

RANDOM=$seed
echo "crash-test: $kills kills, seed $seed"
passed=0
failed=0
actions=0
killed=0
# Which action each kill interrupted: "answer", "mark", ... ("none": between two actions, in a
# step that writes nothing, or before the first action).
declare -A hit=()
started=$SECONDS
for ((round = 1; round <= kills; round++)); do
  log=$work/run.log
  "$driver" "$work" "$((seed * 100003 + round))" > "$log" 2>&1 &
  pid=$!
  wait_ms=$((50 + (RANDOM * 32768 + RANDOM) % 751))
  sleep "$((wait_ms / 1000)).$(printf '%03d' $((wait_ms % 1000)))"
  if kill -0 "$pid" 2> /dev/null; then
    kill -9 "$pid" 2> /dev/null
    ((killed++))
  fi
  wait "$pid" 2> /dev/null
  rc=$?
  done_here=$(grep -c '^[0-9]' "$log")
  last=$(tail -n 1 "$log")
  interrupted=none
  if [[ $last == '> '* ]]; then
    interrupted=${last#> }
    interrupted=${interrupted%% *}
  fi
  hit[$interrupted]=$((${hit[$interrupted]:-0} + 1))
  actions=$((actions + done_here))
  problem=""
  # 137: ended by the kill; anything else means the driver stopped by itself.
  if [[ $rc -ne 137 ]]; then
    problem="the driver stopped by itself (exit $rc)"
  fi
  if ! "$driver" --check "$work" > "$work/check.log" 2>&1; then
    problem="${problem:+$problem; }the bank is inconsistent"
  fi
  if [[ -z $problem ]]; then
    ((passed++))
    continue
  fi
  ((failed++))
  keep=$build/tools/crash-test/failed/round-$round
  rm -rf "$keep"
  mkdir -p "$keep"
  cp "$bank"* "$keep/"
  cp "$log" "$keep/driver.log"
  cp "$work/check.log" "$keep/check.log"
  echo "crash-test: round $round after $wait_ms ms: $problem"
  echo "  last finished action: $(grep '^[0-9]' "$log" | tail -n 1)"
  if [[ $last == '> '* ]]; then
    echo "  interrupted action: ${last#> }"
  fi
  grep -v -e '^[0-9]' -e '^> ' "$log" | head -n 5 | sed 's/^/  driver: /'
  grep -v '^check:' "$work/check.log" | head -n 20 | sed 's/^/  /'
  echo "  kept in $keep"
  # The next rounds start again from a consistent bank.
  cp "$sample" "$bank"
  rm -f "$bank-wal" "$bank-shm"
  "$driver" --prepare "$work" > /dev/null 2>&1 || exit 2
done

echo "crash-test: $killed kills, $actions actions completed, $failed inconsistent, $((SECONDS - started)) s"
summary=""
for kind in $(printf '%s\n' "${!hit[@]}" | sort); do
  summary+=" $kind ${hit[$kind]},"
done
echo "crash-test: kills landed in:${summary%,}"
echo "crash-test: $passed passed, $failed failed"
[[ $failed -eq 0 ]]
