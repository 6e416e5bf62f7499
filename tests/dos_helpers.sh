# Sourced by the DOS runs: tools/dosbox_run.sh runs DOS command lines in headless DOSBox; the
# DOS build is in build/dos, made by `make dos` (or in $DOS_BUILD); the .COM fixtures of
# tests/dos/*.asm are assembled on the spot. A run without DOSBox, nasm or the DOS build is
# skipped with a line that says which is missing. $1: the suite's build dir.
set -euo pipefail
build=$(realpath "$1")
source_dir=$(realpath "$(dirname "${BASH_SOURCE[0]}")/..")
dosbox_run="$source_dir/tools/dosbox_run.sh"
dos_build=${DOS_BUILD:-$source_dir/build/dos}
png_compare="$build/tests/png_compare"
work=$(mktemp -d)
# The harness's own scratch folders go under $work too, so that a DOSBox left running
# would show by its command line.
export TMPDIR=$work
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }

SKIPPED=77
# The suite's verdict line names the why of each skip.
skip() { # why hint
    echo "SKIPPED: $(basename "$0" .sh): $1 ($2)"
    exit "$SKIPPED"
}
need_dosbox() { command -v dosbox >/dev/null || skip "no DOSBox" "tools/setup.sh installs it"; }
need_dos_build() {
    for file in WINDEMO.EXE RECTVIEW.EXE VINCA.BMP FAULT.EXE; do
        [ -e "$dos_build/$file" ] || skip "no DOS build" "no $dos_build/$file; make dos makes it"
    done
}

# Assembles tests/dos/NAME.asm into the .COM program PATH.
dos_fixture() { # name path
    command -v nasm >/dev/null || skip "no nasm" "tools/setup.sh installs it"
    nasm -f bin -o "$2" "$source_dir/tests/dos/$1.asm"
}

# Runs the harness; sets code and out (its standard output), and err.
dos_run() {
    code=0
    "$dosbox_run" "$@" >"$work/out" 2>"$work/err" || code=$?
    out=$(cat "$work/out")
    err=$(cat "$work/err")
}

# Fails when a DOSBox of this test is still running.
# A process of the run that is ending as the check looks is given two seconds; what is still
# there then was left behind.
check_no_dosbox_left() { # what
    local left=""
    for _ in $(seq 20); do
        left=$(pgrep -af "$work" || true)
        [ -z "$left" ] && return 0
        sleep 0.1
    done
    fail "$1: DOSBox still running: $left"
    pkill -KILL -f "$work" || true
}

finish() { # what passed
    [ "$failures" -eq 0 ] || { echo "$failures failed"; exit 1; }
    echo "$1"
}
