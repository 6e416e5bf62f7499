#!/usr/bin/env bash
# Counts with callgrind the instructions windemo runs itself, apart from the software PC, per
# step of fixed scripts on the headless host: a follow-mode drag step of the picture window,
# a rate-limited step, a pointer move, and the start-up. Instruction counts do not move with
# the machine's load, so two builds compare on a busy machine.
#
# The build is the release one without link-time optimisation and without profile feedback,
# at -O2, in a tree of its own: each door into the software PC stays a call, which callgrind
# tells apart. The program's own instructions are the inclusive cost of dos::main less the
# inclusive cost of every door (the functions of namespace dos, which the software PC
# implements and which do not call one another), plus the mouse handler, which the mouse
# door calls back. The C library's work for the program (memset, the picture's fread) is the
# program's; the host and the software PC are not.
#
# A step's count is the difference between two runs of a script that differ only in how
# many steps they take, divided by the difference: the rest of each run cancels out.
# With --json, the counts also go to FILE as benchmark results, each case named as its
# benchmark in bench/session_bench.cpp, for bench_table to put beside the bus counts.
# usage: tools/count_instructions.sh [--json FILE] [TREE]   (default build/count)
set -euo pipefail
root=$(realpath "$(dirname "$0")/..")
json=""
if [[ ${1:-} == --json ]]; then
    [[ $# -ge 2 ]] || { echo "usage: count_instructions.sh [--json FILE] [TREE]" >&2; exit 2; }
    json=$2
    shift 2
fi
tree=${1:-$root/build/count}
jobs=${JOBS:-6}
source "$root/tools/step_scripts.sh"
command -v valgrind >/dev/null || { echo "count_instructions: valgrind is not installed" >&2; exit 1; }

"$root/tools/quietly.sh" cmake -S "$root" -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" -DLINK_TIME_OPTIMISATION=OFF \
    -DPROFILE_GENERATE= -DPROFILE_USE= -DBUILD_TESTS=OFF
cmake --build "$tree" -j "$jobs" --target windemo windemo_picture >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ln -s "$(realpath "$tree/windemo/vinca.bmp")" "$work/vinca.bmp"

# Own and software-PC instructions of one run of a script: "own pc".
count() {
    local name=$1
    (cd "$work" && valgrind --tool=callgrind --callgrind-out-file="$name.out" \
        "$(realpath "$tree/windemo/windemo")" --script "$name.txt" >/dev/null 2>"$name.log") ||
        { cat "$work/$name.log" >&2; echo "count_instructions: $name failed" >&2; exit 1; }
    callgrind_annotate --inclusive=yes --threshold=100 "$work/$name.out" | awk '
        { cost = $1; gsub(",", "", cost) }
        / \?\?\?:dos::main\(\) / { main += cost; next }
        / \?\?\?:dos::/ { doors += cost; next }
        / \?\?\?:mouse_event_handler\(/ { handler += cost }
        END {
            if (main == 0) { print "count_instructions: no dos::main in the profile" > "/dev/stderr"; exit 1 }
            printf "%d %d\n", main - doors + handler, doors - handler
        }'
}

FEW=10
MANY=60
results=()
printf '%-28s %14s %14s\n' "case" "own instr" "software PC"
for entry in "${STEP_CASES[@]}"; do
    read -r kind name label <<<"$entry"
    if [[ $kind == start ]]; then
        step_script start 0 >"$work/start.txt"
        read -r own pc < <(count start)
    else
        step_script "$kind" $FEW >"$work/$kind-few.txt"
        step_script "$kind" $MANY >"$work/$kind-many.txt"
        read -r own_few pc_few < <(count "$kind-few")
        read -r own_many pc_many < <(count "$kind-many")
        steps=$((2 * (MANY - FEW)))
        own=$(((own_many - own_few) / steps))
        pc=$(((pc_many - pc_few) / steps))
    fi
    printf '%-28s %14d %14d\n' "$label" "$own" "$pc"
    results+=("{\"name\": \"$name\", \"instructions\": $own, \"pc_instructions\": $pc}")
done
if [[ -n $json ]]; then
    printf '{"benchmarks": [%s]}\n' "$(IFS=,; echo "${results[*]}")" >"$json.tmp"
    mv "$json.tmp" "$json"
fi
