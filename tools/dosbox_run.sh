#!/usr/bin/env bash
# Runs DOS command lines in DOSBox, one after the other in one session, with the folder DRIVE
# mounted as C:. Each command runs from the folder of its program (R1\WINDEMO.EXE runs in
# C:\R1, so that the program finds its picture and its script beside it), and whatever it
# writes stays in DRIVE. One line per command on standard output: "errorlevel N: COMMAND".
# Exit code: 0 when every command ended with errorlevel 0, 1 when one did not, 2 when the
# session itself failed (bad arguments, no DOSBox, a time-out, DOSBox ending before the last
# command); 1 also when --window finds no display, as the window host does.
# DOSBox is never left running: it is killed at the time-out and when this script ends.
set -euo pipefail

usage() {
    cat >&2 <<'EOF'
usage: dosbox_run.sh [--window] [--timeout SECONDS] [--captures DIR] [--cycles N] DRIVE COMMAND...
  --window          show DOSBox in a window on $DISPLAY (otherwise headless, SDL's dummy driver)
  --timeout SECONDS end the session after this long, as failed (headless: 60; window: none)
  --captures DIR    where DOSBox's screenshot key (Ctrl-F5) writes its pictures (otherwise
                    DOSBox's own default, ./capture)
  --cycles N        emulate N instructions a millisecond (cycles=fixed N) instead of the
                    fastest the host gives (cycles=max)
EOF
    exit 2
}
fail() { echo "dosbox_run: $*" >&2; exit 2; }

window=0
timeout=""
captures=""
cycles=max
while [ $# -gt 0 ]; do
    case $1 in
    --window) window=1 ;;
    --timeout) [ $# -ge 2 ] || usage; timeout=$2; shift ;;
    --captures) [ $# -ge 2 ] || usage; mkdir -p "$2"; captures=$(realpath "$2"); shift ;;
    --cycles) [ $# -ge 2 ] || usage
        [[ $2 =~ ^[1-9][0-9]*$ ]] || fail "--cycles wants a whole number, not $2"
        cycles="fixed $2"; shift ;;
    --help | -h) usage ;;
    -*) echo "dosbox_run: unknown option $1" >&2; usage ;;
    *) break ;;
    esac
    shift
done
[ $# -ge 2 ] || usage
[ -d "$1" ] || fail "$1 is not a folder"
drive=$(realpath "$1")
shift
commands=("$@")
[ -z "$timeout" ] && [ "$window" -eq 0 ] && timeout=60
[ -z "$timeout" ] || [[ $timeout =~ ^[1-9][0-9]*$ ]] || fail "--timeout wants whole seconds, not $timeout"
command -v dosbox >/dev/null || fail "no dosbox (tools/setup.sh installs it)"

if [ "$window" -eq 1 ]; then
    # DOSBox's SDL would otherwise fall back to drawing on the terminal.
    [ -n "${DISPLAY:-}" ] || { echo "dosbox_run: no display for a window: DISPLAY is not set" >&2; exit 1; }
    video=x11
else
    video=dummy
fi

# The session's own files (configuration, batch files, the errorlevels) stay out of DRIVE:
# they are in a scratch folder mounted as D:.
scratch=$(mktemp -d)
pid=""
stop_dosbox() {
    [ -n "$pid" ] || return 0
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    pid=""
}
finish() {
    stop_dosbox
    rm -rf "$scratch"
}
trap finish EXIT
trap 'exit 2' INT TERM HUP

dos_lines() { sed 's/$/\r/' >"$1"; }

# DOSBox's shell leaves the errorlevel as it was after a command it cannot find, which would
# read as success: every command's program must be in DRIVE, named with or without its
# extension, in any case, as DOS names files.
in_drive() { # program
    local path=${1//\\//} found
    found=$(find "$drive" -ipath "$drive/$path" -o -ipath "$drive/$path.com" \
        -o -ipath "$drive/$path.exe" -o -ipath "$drive/$path.bat" | head -1)
    [ -n "$found" ]
}
for command in "$@"; do
    in_drive "${command%% *}" ||
        { echo "dosbox_run: no program ${command%% *} in $drive" >&2; exit 2; }
done

# LEVEL.BAT appends the errorlevel it is called with: IF ERRORLEVEL n holds for n and above,
# so the last SET that runs names it. (DOSBox's shell opens a redirection even when the IF is
# false, hence SET and one ECHO.)
{
    echo "@echo off"
    echo "set EL=0"
    for n in $(seq 1 255); do echo "if errorlevel $n set EL=$n"; done
    echo "echo %EL%>> D:\\LEVELS.TXT"
} | dos_lines "$scratch/LEVEL.BAT"

{
    echo "@echo off"
    for command in "$@"; do
        program=${command%% *}
        if [[ $program == *\\* ]]; then
            echo "cd \\${program%\\*}"
            echo "${program##*\\}${command#"$program"}"
        else
            echo "$command"
        fi
        echo "call D:\\LEVEL.BAT"
        echo "cd \\"
    done
} | dos_lines "$scratch/RUN.BAT"

# The settings the programs want: extended memory, an S3 card (whose DAC the comparisons
# assume), the fastest CPU DOSBox gives (or a fixed speed, for timings), the host pointer
# mapped straight onto the mouse range, no sound. The window shows each pixel as 2x2: DOSBox
# maps the pointer's window position onto the mouse range by x / (width - 1) and truncates,
# so that only at twice the size does every screen pixel have a window position that lands
# on it (2x + 1).
cat >"$scratch/dosbox.conf" <<EOF
[sdl]
autolock=false
[render]
scaler=normal2x forced
[dosbox]
machine=svga_s3
memsize=16
${captures:+captures=$captures}
[cpu]
core=dynamic
cycles=$cycles
[mixer]
nosound=true
[midi]
mpu401=none
mididevice=none
[sblaster]
sbtype=none
[gus]
gus=false
[speaker]
pcspeaker=false
tandy=off
disney=false
[dos]
xms=true
ems=false
umb=false
[autoexec]
@echo off
mount c "$drive" >nul
mount d "$scratch" >nul
c:
call D:\\RUN.BAT
exit
EOF

# The errorlevels of the commands that have finished, one line each; status 1 when one of
# them was not 0.
levels=()
report() {
    [ ! -e "$scratch/LEVELS.TXT" ] || mapfile -t levels < <(tr -d '\r' <"$scratch/LEVELS.TXT")
    status=0
    for i in "${!levels[@]}"; do
        echo "errorlevel ${levels[$i]}: ${commands[$i]}"
        [ "${levels[$i]}" = 0 ] || status=1
    done
}
now_ms() { echo $(( ${EPOCHREALTIME/./} / 1000 )); }

SDL_VIDEODRIVER=$video dosbox -conf "$scratch/dosbox.conf" </dev/null >"$scratch/dosbox.log" 2>&1 &
pid=$!
[ -z "$timeout" ] || deadline=$(( $(now_ms) + timeout * 1000 ))
while kill -0 "$pid" 2>/dev/null; do
    if [ -n "$timeout" ] && [ "$(now_ms)" -ge "$deadline" ]; then
        stop_dosbox
        report
        fail "timed out after $timeout s in command $((${#levels[@]} + 1)) of $#:" \
            "${commands[${#levels[@]}]}"
    fi
    sleep 0.1
done
wait "$pid" || true
pid=""

report
if [ ${#levels[@]} -lt $# ]; then
    why=$(grep -m1 "^Exit to error" "$scratch/dosbox.log" || true)
    if [ "$window" -eq 1 ] && [[ $why == *"init SDL"* ]]; then
        echo "dosbox_run: no display for a window: ${why#Exit to error: }" >&2
        exit 1
    fi
    fail "DOSBox ended before command $((${#levels[@]} + 1)) of $# finished${why:+: $why}"
fi
exit "$status"
