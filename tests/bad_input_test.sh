#!/usr/bin/env bash
# What each program does with bad input: the exit code, one line on stderr that says what
# is wrong, and no half-written file left under the name asked for. One row of doc/hosts.md's
# table of bad inputs a case. $1: build dir.
set -euo pipefail
build=$(realpath "$1")
rectview="$build/rectview/rectview"
windemo="$build/windemo/windemo"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }

# Runs a command with a time limit; sets code, out and err.
run() {
    code=0
    timeout 10 "$@" >"$work/out" 2>"$work/err" </dev/null || code=$?
    out=$(cat "$work/out")
    err=$(cat "$work/err")
}

# expect CASE CODE PATTERN COMMAND...: the exit code, and stderr matching the pattern.
expect() {
    local what=$1 want=$2 pattern=$3
    shift 3
    run "$@"
    [ "$code" -eq "$want" ] || fail "$what: exit $code, not $want (stderr: $err)"
    [ "$code" -ne 124 ] || fail "$what: still running after 10 s"
    grep -q -- "$pattern" <<<"$err" || fail "$what: stderr is '$err', not like '$pattern'"
}

# Nothing under the name asked for, and no temporary file beside it.
expect_no_file() { # case path
    [ ! -e "$2" ] || fail "$1: $2 was left behind"
    if compgen -G "$2.part-*" >/dev/null; then fail "$1: a temporary file was left behind"; fi
}

echo "key esc" >esc.txt

# The command line.
expect "unknown option" 2 "unknown option --frob" "$rectview" --frob
grep -q -- "--help" <<<"$err" || fail "unknown option: no hint to --help"
expect "missing value" 2 "a file name must follow --dump" "$rectview" --script esc.txt --dump
expect "repeated --script" 2 "given twice: --script" "$rectview" --script esc.txt --script esc.txt
expect "two hosts" 2 "only one of" "$rectview" --terminal --script esc.txt
# Whole numbers are digits alone: no sign, no blanks.
for scale in 0 17 +5 " 5" "5 " 0x5 ""; do
    expect "scale '$scale'" 2 "whole number from 1 to 16" "$windemo" --scale "$scale"
done
for help in --help -h; do
    run "$rectview" "$help"
    [ "$code" -eq 0 ] && grep -q "^usage: rectview" <<<"$out" && [ -z "$err" ] ||
        fail "$help: exit $code, stdout '$out', stderr '$err'"
done
run "$windemo" --version
[ "$code" -eq 0 ] && grep -q "^windemo [0-9]" <<<"$out" || fail "--version: exit $code, '$out'"
# The usage and the version are outputs like any other: a write that fails is a failure.
for shown in "--help usage" "-h usage" "--version version"; do
    set -- $shown
    expect "$1 to a full disk" 2 "cannot write the $2: No space left" \
        sh -c "exec '$rectview' $1 >/dev/full"
    expect "$1 to a closed stdout" 2 "cannot write the $2" sh -c "exec '$rectview' $1 >&-"
done

# Scripts that cannot be read or are not text.
expect "missing script" 2 "cannot read the script" "$rectview" --script nothing.txt
expect "directory as script" 2 "it is a directory" "$rectview" --script "$work"
expect "endless NUL bytes" 2 "/dev/zero:1: a NUL byte" "$rectview" --script /dev/zero
printf '\0\0\0\0' >nul.txt
expect "NUL bytes only" 2 "nul.txt:1: a NUL byte" "$rectview" --script nul.txt
printf 'key a\n# fine\nkey b\0key esc\n' >mid_nul.txt
expect "NUL inside a line" 2 "mid_nul.txt:3: a NUL byte" "$rectview" --script mid_nul.txt
{ printf 'key a\n'; head -c 600 /dev/zero | tr '\0' x; printf '\n'; } >long.txt
expect "overlong line" 2 "long.txt:2: line too long" "$rectview" --script long.txt
printf 'key a\nwait soon\n' >bad_step.txt
expect "bad step" 2 "bad_step.txt:2: not a step: wait soon" \
    "$rectview" --script bad_step.txt --dump dump.txt
expect_no_file "bad step" dump.txt
for number in "wait +5" "wait -5" "move +1 2" "key code +65" "key scan  16x"; do
    printf '%s\n' "$number" >sign.txt
    expect "number in '$number'" 2 "sign.txt:1: not a step" "$rectview" --script sign.txt
done
# A line that would retitle or clear the terminal is shown with its control bytes escaped.
printf 'key \033]0;owned\a\nkey \033[2J\n' >escapes.txt
expect "escape sequence in a line" 2 'escapes.txt:1: not a step: key \\x1b]0;owned\\x07$' \
    "$rectview" --script escapes.txt
grep -q $'\033' <<<"$err" && fail "escape sequence in a line: stderr holds an Esc"
expect "escape sequence in an option" 2 'unknown option --\\x1b\[2J' "$rectview" $'--\033[2J'
# A script from a pipe is checked as it runs: the steps before the bad line run, then the
# run stops with the same message.
expect "bad step from a pipe" 2 "not a step: jump" \
    sh -c "printf 'key left\njump\n' | '$rectview' --script /dev/stdin"

# Files that cannot be written, or only in part.
expect "dump to a full disk" 2 "cannot write /dev/full" "$rectview" --script esc.txt --dump /dev/full
expect "trace to a full disk" 2 "cannot write /dev/full" \
    "$rectview" --script esc.txt --trace /dev/full
printf 'move 100 100\nscreenshot big.png\n' >shot_big.txt
expect "screenshot past the file size limit" 2 "cannot write big.png" \
    bash -c "ulimit -f 1; exec '$windemo' --script shot_big.txt"
expect_no_file "screenshot past the file size limit" big.png
printf 'screenshot nowhere/shot.png\n' >shot_missing.txt
expect "screenshot into a missing folder" 2 "cannot write nowhere/shot.png" \
    "$rectview" --script shot_missing.txt
expect "dump into a missing folder" 2 "cannot write nowhere/dump.txt" \
    "$rectview" --script esc.txt --dump nowhere/dump.txt
printf 'move 10 10\nmove 20 20\nkey space\n' >busy.txt
expect "trace past the file size limit" 2 "cannot write trace.txt" \
    bash -c "ulimit -f 8; exec '$windemo' --script busy.txt --trace trace.txt"
expect_no_file "trace past the file size limit" trace.txt

# The recording: refused at the start when it cannot be written, never made of a script,
# and not left behind by a run whose host cannot open.
expect "recording to a full disk" 2 "cannot write /dev/full" \
    "$rectview" --terminal --record /dev/full
expect "recording into a missing folder" 2 "cannot write nowhere/session.txt" \
    "$rectview" --terminal --record nowhere/session.txt
expect "recording a script" 2 "record records a window or a terminal, not --script" \
    "$rectview" --script esc.txt --record session.txt
expect_no_file "recording a script" session.txt
expect "recording without a terminal" 1 "needs a terminal" \
    "$rectview" --terminal --record session.txt
expect_no_file "recording without a terminal" session.txt
# A recording that grows past the file-size limit stops at its last whole line, which still
# replays, and the run says so at the end. The program's short name and the recording's
# long one make the header lines take 979 bytes of the 1 KiB limit: the wait at the end
# still fits, the line of the quit no more.
ln -s "$windemo" w
long_name=$(printf './%.0s' $(seq 226))session.txt
code=0
SDL_VIDEODRIVER=offscreen bash -c "ulimit -f 1; exec timeout \
    --preserve-status -s TERM 2 ./w --window --record $long_name" 2>"$work/err" || code=$?
[ "$code" -eq 2 ] || fail "recording past the file size limit: exit $code, not 2"
grep -q "cannot write $long_name: .*up to its last whole line" "$work/err" ||
    fail "recording past the file size limit: stderr is '$(cat "$work/err")'"
[ "$(tail -c 1 session.txt | od -An -c | tr -d ' ')" = '\n' ] && grep -q "^wait " session.txt ||
    fail "recording past the file size limit: the file is '$(cat session.txt)'"
run "$windemo" --script session.txt
[ "$code" -eq 0 ] || fail "recording past the file size limit: its replay exits $code ($err)"

# No display, or one that does not answer: --window says so in one line that names the
# display and ends with 1 at once; the default host falls back to the terminal, here none,
# without a word about it. Wayland's library looks for its socket in XDG_RUNTIME_DIR, and
# speaks without it.
no_display=(env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER XDG_RUNTIME_DIR="$work")
for row in "DISPLAY=|DISPLAY and WAYLAND_DISPLAY are not set" \
    'DISPLAY=:7919|cannot open display ":7919"' \
    'WAYLAND_DISPLAY=nowhere-7919|cannot open display "nowhere-7919"' \
    'DISPLAY=:7919 WAYLAND_DISPLAY=nowhere-7919|cannot open display ":7919" nor "nowhere-7919"'; do
    names=${row%%|*}
    # shellcheck disable=SC2086 # the names are words
    expect "--window, $names" 1 "^windemo: no display for a window: ${row#*|}$" \
        "${no_display[@]}" $names timeout 5 "$windemo" --window
    [ "$(wc -l <"$work/err")" -eq 1 ] || fail "--window, $names: stderr '$err'"
done
expect "default host, DISPLAY that does not answer" 1 "needs a terminal" \
    "${no_display[@]}" DISPLAY=:7919 "$windemo"
grep -qi "display\|window" <<<"$err" && fail "the default host spoke of the window: '$err'"

# A script writes its screenshots inside the working directory and over no other file of
# the run, refused before the program starts; a read-only file is kept as it is.
mkdir -p inside
ln -sfn /tmp away
printf 'own\n' >own.txt
chmod 444 own.txt
for shot in "/tmp/shot.png:not inside the working directory" \
    "../shot.png:not inside the working directory" \
    "inside/../../shot.png:not inside the working directory" \
    "away/shot.png:not inside the working directory" \
    "/proc/self/mem:not inside the working directory" \
    "where.txt:the script itself" "./where.txt:the script itself" \
    "dump.out:the file of --dump" "inside/../trace.out:the file of --trace"; do
    printf 'key a\nscreenshot %s\nkey esc\n' "${shot%%:*}" >where.txt
    cp where.txt where.kept
    expect "screenshot ${shot%%:*}" 2 "where.txt:2: screenshot ${shot%%:*}: ${shot#*:}" \
        "$rectview" --script where.txt --dump dump.out --trace ./trace.out
    cmp -s where.txt where.kept || fail "screenshot ${shot%%:*}: the script was changed"
    expect_no_file "screenshot ${shot%%:*}" dump.out
done
printf 'screenshot own.txt\n' >read_only.txt
expect "screenshot over a read-only file" 2 "cannot write own.txt: Permission denied" \
    "$rectview" --script read_only.txt
[ "$(cat own.txt)" = own ] && [ "$(stat -c %a own.txt)" = 444 ] ||
    fail "screenshot over a read-only file: it is now $(stat -c %a own.txt)"
expect "dump where no temporary can be made" 2 \
    "cannot write /proc/self/mem: no temporary file can be made beside it" \
    "$rectview" --script esc.txt --dump /proc/self/mem

# Two options that name one file: refused before anything is written over.
cp esc.txt kept.txt
expect "dump over the script" 2 "--script and --dump name one file: kept.txt" \
    "$rectview" --script kept.txt --dump kept.txt
cmp -s esc.txt kept.txt || fail "dump over the script: the script was changed"
expect "dump and trace, one file by two names" 2 "--dump and --trace name one file" \
    "$rectview" --script esc.txt --dump same.out --trace ./same.out
expect_no_file "dump and trace, one file by two names" same.out
echo "an older file" >same.out
ln -s same.out link.out
expect "dump and trace, one file through a link" 2 "--dump and --trace name one file" \
    "$rectview" --script esc.txt --dump link.out --trace inside/../same.out
[ "$(cat same.out)" = "an older file" ] || fail "dump and trace through a link: the file changed"
expect "trace over the recording" 2 "--trace and --record name one file" \
    "$rectview" --terminal --trace both.txt --record both.txt
expect_no_file "trace over the recording" both.txt
# A recording whose host cannot open leaves an older file of its name as it was.
echo "an older session" >older.txt
expect "recording over an older file, no terminal" 1 "needs a terminal" \
    "$rectview" --terminal --record older.txt
[ "$(cat older.txt)" = "an older session" ] || fail "the older recording was lost"
expect_no_file "recording over an older file" older.txt.part-x
# A headless run ended by a signal leaves no temporary files behind.
# (a window dragged to and fro in follow mode, which takes seconds)
{
    printf 'move 200 110\ndown\nkey space\n'
    for _ in $(seq 5000); do printf 'move 300 200\nmove 200 110\n'; done
} >long_run.txt
for signal in INT TERM HUP; do
    code=0
    timeout -s "$signal" 1 "$windemo" --script long_run.txt --trace cut.txt --dump cut_dump.txt \
        2>/dev/null || code=$?
    [ "$code" -ne 0 ] || fail "SIG$signal: the run ended with 0"
    expect_no_file "SIG$signal mid-run" cut.txt
    expect_no_file "SIG$signal mid-run" cut_dump.txt
done
# Nor does a window ended by a signal that it does not take as a request to quit, or by its
# display going away.
for signal in HUP QUIT PIPE; do
    code=0
    SDL_VIDEODRIVER=offscreen timeout -s "$signal" 1 "$windemo" --window --trace cut.txt \
        --dump cut_dump.txt 2>/dev/null || code=$?
    [ "$code" -eq 124 ] || fail "window, SIG$signal: timeout exit $code, not 124"
    expect_no_file "window, SIG$signal" cut.txt
    expect_no_file "window, SIG$signal" cut_dump.txt
done
display=:$((4000 + $$ % 1000))
Xvfb "$display" -nolisten tcp 2>/dev/null &
server=$!
for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.05; done
code=0
env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY="$display" timeout 10 "$windemo" --window \
    --trace cut.txt --dump cut_dump.txt 2>/dev/null &
window=$!
sleep 1
kill "$server"
wait "$window" || code=$?
[ "$code" -ne 0 ] && [ "$code" -ne 124 ] || fail "window, display gone: exit $code"
expect_no_file "window, display gone" cut.txt
expect_no_file "window, display gone" cut_dump.txt

# The picture: missing, empty, short, a folder or of another size. The views stay black
# and the program runs on, so the screen is the one without the picture.
cp "$build/windemo/vinca.bmp" good.bmp
printf 'screenshot shot.png\n' >shot.txt
picture_case() { # case: makes ./vinca.bmp first
    run "$windemo" --script shot.txt
    [ "$code" -eq 0 ] || fail "picture $1: exit $code ($err)"
    cmp -s shot.png black_views.png || fail "picture $1: the screen differs from no picture"
    rm -rf vinca.bmp shot.png
}
run "$windemo" --script shot.txt
mv shot.png black_views.png
: >vinca.bmp && picture_case empty
head -c 100 good.bmp >vinca.bmp && picture_case short
mkdir vinca.bmp && picture_case "a folder"
head -c 1000000 good.bmp >vinca.bmp && picture_case "cut off"
# A 640x480 picture: its rows fill the bottom of the buffer and the views, at the top of
# the picture, stay black.
python3 -c "
import struct
header = bytearray(open('good.bmp', 'rb').read(54))
struct.pack_into('<iiI', header, 18, 640, 480, 0)
open('vinca.bmp', 'wb').write(bytes(header) + bytes([0x80]) * (640 * 480 * 3))" &&
    picture_case "of another size"
cp good.bmp vinca.bmp
run "$windemo" --script shot.txt
cmp -s shot.png black_views.png && fail "the good picture shows nothing: the cases above prove nothing"

[ "$failures" -eq 0 ] || { echo "$failures failed"; exit 1; }
echo "every bad input was refused or survived as it should"
