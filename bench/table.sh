#!/usr/bin/env bash
# One table of the learner actions at 10,000, 100,000 and 300,000 questions (ours, the bare
# SQLite floor, their ratio and the commits per action), then start-up to the drawn menu and
# peak memory on the 100,000-question bank.
# Usage: bench/table.sh [BUILD_FOLDER]   (after cmake --build; needs python3 and Xvfb)
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for n in 10000 100000 300000; do
  "$build/tools/make-bank/make-bank" --questions "$n" --out "$work/bank$n.mdb" >/dev/null
  "$build/bench/bench_actions" --bank="$work/bank$n.mdb" --benchmark_min_time=1 \
    --benchmark_format=json >"$work/actions$n.json" 2>"$work/actions$n.log"
done

python3 - "$work" <<'PY'
import json, sys
work = sys.argv[1]
pairs = [("open a practice set (smallest chapter)", "OpenPractice"),
         ("record one answer with its statistics", "RecordAnswer"),
         ("generate a paper (kind 1)", "MakePaper"),
         ("mark a paper", "MarkPaper"),
         ("close practice (last answer + study time)", "ClosePractice")]
print("| action | questions | ours (ms) | floor (ms) | ratio | commits |")
print("|---|---|---|---|---|---|")
for n in (10000, 100000, 300000):
    rows = {b["name"]: b for b in json.load(open(f"{work}/actions{n}.json"))["benchmarks"]}
    for label, key in pairs:
        ours = rows.get(key + "_Program")
        floor = rows.get(key + "_Floor")
        if not ours:
            continue
        o = ours["real_time"]
        f = floor["real_time"] if floor else None
        ratio = f"{o / f:.1f}" if f else "-"
        commits = ours.get("commits", "-")
        print(f"| {label} | {n:,} | {o:.2f} | {f'{f:.2f}' if f else '-'} | {ratio} | {commits:g} |")
PY

# Start-up on the 100,000-question bank: the installed program folder with that bank.
cmake --install "$build" --prefix "$work/program" >/dev/null
rm -f "$work/program/data/"*.mdb
cp "$work/bank100000.mdb" "$work/program/data/QB51846.mdb"
bash "$(dirname "$0")/startup.sh" "$work/program" "$build/bench/bench_bare_window" 7
