#!/usr/bin/env bash
# Crash test of the learner's bank: the driver performs learner actions on a copy of the
# sample bank and is stopped at a random moment, again and again; after every stop the bank
# must be whole, consistent, and hold every action the driver reported finished
# (crash-driver --check with the driver's output).
#
#   tools/crash-test/run.sh <build folder> [rounds=30] [seed] [--power-cut]
#
# Without --power-cut the driver is killed (kill -9): whatever reached the kernel stays.
# With --power-cut the driver simulates a power cut at a moment drawn from the seed: writes not
# yet synced to disk are lost or torn, the shared memory beside the bank is gone, and the bank
# must still hold every action that finished.
#
# CTest runs short rounds of 30 kills and 20 power cuts. Long rounds on demand, for example
# 1,000 of each (about 10 minutes each on two cores):
#
#   cmake --build <build folder> --target crash-driver fixture_banks
#   tools/crash-test/run.sh <build folder> 1000 7
#   tools/crash-test/run.sh <build folder> 1000 7 --power-cut
#
# The seed fixes the waits before the kills, the moments of the power cuts and the driver's
# random choices. A bank that fails the check is kept, with the driver's output of that run,
# under <build folder>/tools/crash-test/failed/.
set -u

usage="usage: run.sh <build folder> [rounds] [seed] [--power-cut]"
power_cut=0
args=()
for arg in "$@"; do
  case $arg in
    --power-cut) power_cut=1 ;;
    -*)
      echo "$usage" >&2
      exit 2
      ;;
    *) args+=("$arg") ;;
  esac
done
build=${args[0]:?$usage}
rounds=${args[1]:-30}
seed=${args[2]:-$(($(date +%s) % 32768))}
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
if ((power_cut)); then
  what="power cuts"
  # The driver ends itself with this status when its power goes (powercut.h).
  expected_rc=99
else
  what="kills"
  # 137: ended by the kill.
  expected_rc=137
fi
echo "crash-test: $rounds $what, seed $seed"
passed=0
failed=0
actions=0
stopped=0
corrupt=0
inconsistent=0
lost=0
# Which action each stop interrupted: "answer", "mark", ... ("none": between two actions, in a
# step that writes nothing, or before the first action).
declare -A hit=()
# Power cuts: which call to the file system the power went on ("write-wal", "sync-bank", ...).
declare -A call=()
started=$SECONDS
for ((round = 1; round <= rounds; round++)); do
  log=$work/run.log
  wait_ms=0
  if ((power_cut)); then
    # The cut ends the driver by itself, within a few hundred actions.
    timeout -s KILL 300 "$driver" --power-cut "$work" "$((seed * 100003 + round))" > "$log" 2>&1
    rc=$?
    # The shared memory beside the bank does not outlive the machine.
    rm -f "$bank-shm"
  else
    "$driver" "$work" "$((seed * 100003 + round))" > "$log" 2>&1 &
    pid=$!
    wait_ms=$((50 + (RANDOM * 32768 + RANDOM) % 751))
    sleep "$((wait_ms / 1000)).$(printf '%03d' $((wait_ms % 1000)))"
    kill -9 "$pid" 2> /dev/null
    wait "$pid" 2> /dev/null
    rc=$?
  fi
  ((rc == expected_rc)) && ((stopped++))
  done_here=$(grep -c '^[0-9]' "$log")
  last=$(grep -v '^! ' "$log" | tail -n 1)
  interrupted=none
  if [[ $last == '> '* ]]; then
    interrupted=${last#> }
    interrupted=${interrupted%% *}
  fi
  hit[$interrupted]=$((${hit[$interrupted]:-0} + 1))
  if ((power_cut)); then
    on=$(sed -n 's/^! power-cut at I\/O call [0-9]*, \([a-z-]*\);.*/\1/p' "$log")
    call[${on:-unknown}]=$((${call[${on:-unknown}]:-0} + 1))
  fi
  actions=$((actions + done_here))
  problem=""
  if [[ $rc -ne $expected_rc ]]; then
    problem="the driver stopped by itself (exit $rc)"
  fi
  if ! "$driver" --check "$work" "$log" > "$work/check.log" 2>&1; then
    verdict=$(sed -n 's/^verdict: //p' "$work/check.log")
    [[ $verdict == *corrupt* ]] && ((corrupt++))
    [[ $verdict == *inconsistent* ]] && ((inconsistent++))
    [[ $verdict == *lost* ]] && ((lost++))
    problem="${problem:+$problem; }the bank is ${verdict:-unchecked}"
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
  if ((power_cut)); then
    echo "crash-test: round $round: $problem"
  else
    echo "crash-test: round $round after $wait_ms ms: $problem"
  fi
  echo "  last finished action: $(grep '^[0-9]' "$log" | tail -n 1 | cut -c1-200)"
  if [[ $last == '> '* ]]; then
    echo "  interrupted action: ${last#> }"
  fi
  grep -v -e '^[0-9]' -e '^> ' "$log" | head -n 5 | cut -c1-300 | sed 's/^/  driver: /'
  grep -v -e '^check:' -e '^durability:' -e '^verdict:' "$work/check.log" | head -n 20 | sed 's/^/  /'
  echo "  kept in $keep"
  # The next rounds start again from a consistent bank.
  cp "$sample" "$bank"
  rm -f "$bank-wal" "$bank-shm"
  "$driver" --prepare "$work" > /dev/null 2>&1 || exit 2
done

echo "crash-test: $stopped $what, $actions actions completed, $corrupt corrupt, $inconsistent inconsistent," \
  "$lost with a finished action lost, $((SECONDS - started)) s"
summary=""
for kind in $(printf '%s\n' "${!hit[@]}" | sort); do
  summary+=" $kind ${hit[$kind]},"
done
echo "crash-test: $what landed in:${summary%,}"
if ((power_cut)); then
  summary=""
  for kind in $(printf '%s\n' "${!call[@]}" | sort); do
    summary+=" $kind ${call[$kind]},"
  done
  echo "crash-test: the power went on:${summary%,}"
fi
# CPU time of the drivers and checks: the second line of times (this shell's children).
times > "$work/times"
cpu=$(tail -n 1 "$work/times")
echo "crash-test: CPU time of drivers and checks: user ${cpu% *}, system ${cpu#* }"
echo "crash-test: $passed passed, $failed failed"
[[ $failed -eq 0 ]]
