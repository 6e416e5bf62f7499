#!/usr/bin/env bash
# Times windemo's DOS build in DOSBox at fixed speeds by the program's own clock (--time, the
# BIOS timer): a follow-mode drag step of the picture window, a rate-limited step, a pointer
# move over the desktop and over the windows, each in ms a motion, and the start-up in ms,
# on the scripts of tools/step_scripts.sh, which tools/count_instructions.sh counts.
#
# A step's time is the difference between the timed steps of a run of MANY steps and one of
# FEW, over the motions between them: the script's opening cancels out. The start-up is the
# median of all the runs' start-ups, from the program's start to its first keyboard poll.
# All runs at one speed share one DOSBox session. DOSBox gives video memory and ports no
# bus delays, so these are the processor's share of the time.
# usage: tools/dos_timings.sh [DIR]   (DIR holds WINDEMO.EXE and VINCA.BMP; default build/dos)
set -euo pipefail
root=$(realpath "$(dirname "$0")/..")
source "$root/tools/step_scripts.sh"
fail() { echo "dos_timings: $*" >&2; exit 1; }
[[ $# -le 1 ]] || { echo "usage: dos_timings.sh [DIR]" >&2; exit 2; }
dir=${1:-$root/build/dos}
for file in WINDEMO.EXE VINCA.BMP; do
    [[ -e $dir/$file ]] || fail "no $dir/$file (make dos makes it)"
done

CYCLES=(20000 60000)
FEW=20
MANY=220
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The runs: each case with FEW and MANY steps, the start-up's with none, in folders R<i>.
runs=()
commands=()
for entry in "${STEP_CASES[@]}"; do
    read -r kind _ <<<"$entry"
    counts=($FEW $MANY)
    [[ $kind != start ]] || counts=(0)
    for n in "${counts[@]}"; do
        i=${#runs[@]}
        mkdir "$work/R$i"
        cp "$dir/WINDEMO.EXE" "$dir/VINCA.BMP" "$work/R$i/"
        step_script "$kind" "$n" >"$work/R$i/SCRIPT.TXT"
        runs+=("$kind $n")
        commands+=("R$i\\WINDEMO.EXE --script SCRIPT.TXT --time > TIME.TXT")
    done
done

# The microseconds of the span NAME (start-up or steps) of run i.
span_us() { # i name
    local line
    line=$(tr -d '\r' <"$work/R$1/TIME.TXT")
    case $2 in
    start-up) [[ $line =~ start-up\ ([0-9]+)\ us ]] ;;
    steps) [[ $line =~ steps\ ([0-9]+)\ us ]] ;;
    esac || fail "run $1 (${runs[$1]}): no $2 in its time line: $line"
    echo "${BASH_REMATCH[1]}"
}

declare -A result # [case,cycles]: the figure, formatted
for cycles in "${CYCLES[@]}"; do
    rm -f "$work"/R*/TIME.TXT
    "$root/tools/dosbox_run.sh" --cycles "$cycles" --timeout 300 "$work" "${commands[@]}" \
        >"$work/out" 2>&1 || fail "the DOS runs at $cycles cycles: $(cat "$work/out")"
    start_ups=()
    declare -A steps_us=()
    for i in "${!runs[@]}"; do
        start_ups+=("$(span_us "$i" start-up)")
        read -r kind n <<<"${runs[$i]}"
        [[ $kind == start ]] || steps_us[$kind,$n]=$(span_us "$i" steps)
    done
    for entry in "${STEP_CASES[@]}"; do
        read -r kind _ <<<"$entry"
        if [[ $kind == start ]]; then
            result[$kind,$cycles]=$(printf '%s\n' "${start_ups[@]}" | sort -n |
                awk '{ v[NR] = $1 } END { printf "%.0f ms", v[int((NR + 1) / 2)] / 1000 }')
        else
            result[$kind,$cycles]=$(awk -v many="${steps_us[$kind,$MANY]}" \
                -v few="${steps_us[$kind,$FEW]}" -v motions=$((2 * (MANY - FEW))) \
                'BEGIN { printf "%.2f ms", (many - few) / motions / 1000 }')
        fi
    done
done

printf '%-28s' "case"
printf '%16s' "${CYCLES[@]/%/ cycles}"
printf '\n'
for entry in "${STEP_CASES[@]}"; do
    read -r kind _ label <<<"$entry"
    printf '%-28s' "$label"
    for cycles in "${CYCLES[@]}"; do
        printf '%16s' "${result[$kind,$cycles]}"
    done
    printf '\n'
done
