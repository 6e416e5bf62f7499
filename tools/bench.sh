#!/usr/bin/env bash
# Runs every benchmark of a tree, saying each as it starts with how long its last run took,
# and each case as it ends; counts the program's own instructions per session case; then
# prints the results as tables. QUICK=1: each case timed briefly, for a run of about a
# minute.
# $1: the benchmark tree.
set -euo pipefail
tree=$1
results=$tree/results
mkdir -p "$results"
rm -f "$results"/*.json "$results"/*.log
timing=(--benchmark_min_warmup_time=0.5)
[[ ${QUICK:-0} == 1 ]] && timing=(--benchmark_min_warmup_time=0.05 --benchmark_min_time=0.05)
for program in "$tree"/bench/*_bench; do
    name=$(basename "$program")
    cases=$("$program" --benchmark_list_tests | wc -l)
    seconds=$results/$name.seconds${QUICK:+.quick}
    expected="time not yet known"
    [[ -s $seconds ]] && expected="about $(cat "$seconds") s last time"
    echo "bench: $name, $cases cases, $expected"
    start=$(date +%s)
    done_cases=0
    # The console report has a line a case; the long runs show how far they are.
    "$program" "${timing[@]}" --benchmark_out="$results/$name.json" --benchmark_out_format=json \
        2>"$results/$name.log" | while read -r line; do
        if [[ $line =~ ^([A-Za-z_][^ ]*)\ +[0-9] ]]; then
            done_cases=$((done_cases + 1))
            echo "  $done_cases/$cases ${BASH_REMATCH[1]}"
        fi
    done || { cat "$results/$name.log"; exit 1; }
    echo $(($(date +%s) - start)) >"$seconds"
done
echo "bench: the program's own instructions, counted by tools/count_instructions.sh"
"$(dirname "$0")"/count_instructions.sh --json "$results/instructions.json" >/dev/null
"$tree"/bench/bench_table "$results"/*_bench.json "$results/instructions.json"
