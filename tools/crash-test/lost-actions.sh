#!/usr/bin/env bash
# The crash check finds finished actions missing from a bank that is otherwise whole and
# consistent:
# - the driver answers up to its n-th action, an answer, and the bank of the same run stopped
#   one action earlier is checked against the output of the full one;
# - a power cut on a bank whose commits wait for no sync (synchronous=NORMAL) takes finished
#   actions with it, which shows that the simulated cut loses what was not synced.
#
#   tools/crash-test/lost-actions.sh <build folder>
set -u

build=$(cd "${1:?usage: lost-actions.sh <build folder>}" && pwd)
driver=$build/tools/crash-test/crash-driver
sample=$build/tests/fixtures/sample.mdb
if [[ ! -x $driver || ! -f $sample ]]; then
  echo "lost-actions: build the crash-driver and fixture_banks targets first" >&2
  exit 2
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/lost-actions.XXXXXX")
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
if [[ -z ${XDG_RUNTIME_DIR:-} ]]; then
  mkdir -m 700 "$work/runtime"
  export XDG_RUNTIME_DIR=$work/runtime
fi

fail() {
  echo "lost-actions: $*"
  exit 1
}

# A run of a given number of actions with seed 5 on a fresh bank in $work/<name>.
run() {
  mkdir -p "$work/$1/data"
  cp "$sample" "$work/$1/data/QB51846.mdb"
  "$driver" --prepare "$work/$1" > /dev/null 2>&1 || fail "preparing the bank failed"
  "$driver" "$work/$1" 5 "$2" > "$work/$1.log" 2>&1 || fail "the driver failed: $(tail -n 1 "$work/$1.log")"
}

run probe 80
n=$(grep -E '^[0-9]+ answer ' "$work/probe.log" | tail -n 1 | cut -d ' ' -f 1)
[[ -n $n && $n -gt 1 ]] || fail "the driver answered nothing in 80 actions"
run full "$n"
run short "$((n - 1))"
[[ $(grep '^[0-9]' "$work/full.log" | tail -n 1) == "$n answer "* ]] || fail "action $n of the full run is not an answer"

# The full run's bank holds everything its output reports.
"$driver" --check "$work/full" "$work/full.log" > "$work/full.check" 2>&1 ||
  fail "the check fails the bank of the full run: $(grep violation "$work/full.check" | head -n 3)"
# The shorter run's bank is whole and consistent, but it lacks the last answer.
"$driver" --check "$work/short" > "$work/short.check" 2>&1 ||
  fail "the shorter run's bank is not consistent: $(grep violation "$work/short.check" | head -n 3)"
if "$driver" --check "$work/short" "$work/full.log" > "$work/lost.check" 2>&1; then
  fail "the check passed a bank without action $n: $(grep '^[0-9]' "$work/full.log" | tail -n 1 | cut -c1-120)"
fi
grep -q '^verdict: lost$' "$work/lost.check" || fail "expected the verdict lost: $(tail -n 1 "$work/lost.check")"
grep -q "^violation: lost: action $n (answer " "$work/lost.check" || fail "action $n is not named as lost"
echo "lost-actions: the check finds answer $n missing: $(grep -c '^violation: lost' "$work/lost.check") fields"

# A power cut with the log's commits left unsynced.
mkdir -p "$work/cut/data"
cp "$sample" "$work/cut/data/QB51846.mdb"
"$driver" --prepare "$work/cut" > /dev/null 2>&1 || fail "preparing the bank failed"
"$driver" --power-cut --synchronous=NORMAL "$work/cut" 2 > "$work/cut.log" 2>&1
rc=$?
[[ $rc -eq 99 ]] || fail "the driver did not end by a power cut (exit $rc)"
rm -f "$work/cut/data/QB51846.mdb-shm"
if "$driver" --check "$work/cut" "$work/cut.log" > "$work/cut.check" 2>&1; then
  fail "the check passed a bank whose unsynced commits a power cut took"
fi
grep -q '^verdict: lost$' "$work/cut.check" || fail "expected the verdict lost: $(tail -n 1 "$work/cut.check")"
grep -q '^violation: lost: .*(it finished after the last completed sync)$' "$work/cut.check" ||
  fail "the lost actions are not named as finished after the last sync"
echo "lost-actions: a power cut without synced commits loses" \
  "$(grep -c '^violation: lost' "$work/cut.check") fields of finished actions"
