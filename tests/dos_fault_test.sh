#!/usr/bin/env bash
# A DOS program that traps (FAULT.EXE of the DOS build, which faults in mode 12h with a mouse
# callback connected) ends with a non-zero errorlevel and a report of the vector and the
# faulting address on a text screen, and the DOS session goes on: the next command runs and
# finds the screen in text mode 3 with the report on it, and windemo then runs a drag that
# waits for the timer's ticks and shows what the headless host shows. Bad command lines and a
# bad script line end with errorlevel 2, as on the headless host. $1: build dir.
source "$(dirname "$0")/dos_helpers.sh"
need_dosbox
need_dos_build
drive=$work/drive
mkdir -p "$drive"
mkdir -p "$drive/DEMO"
cp "$dos_build/FAULT.EXE" "$drive/"
cp "$dos_build/WINDEMO.EXE" "$dos_build/VINCA.BMP" "$drive/DEMO/"
dos_fixture screen "$drive/SCREEN.COM"
# The picture window dragged by its title: it waits behind its outline until the mouse has
# rested for some ticks of the timer.
printf 'move 250 110\ndown\nmove 300 150\nmove 350 190\nwait 200\nscreenshot after.png\nup\n' \
    >"$drive/DEMO/DRAG.TXT"
ln -s "$build/windemo/vinca.bmp" "$work/vinca.bmp"
(cd "$work" && "$build/windemo/windemo" --script "$drive/DEMO/DRAG.TXT")

printf 'move 1 2\njump 3 4\n' >"$drive/DEMO/BAD.TXT"
bad=('DEMO\WINDEMO.EXE --bogus' 'DEMO\WINDEMO.EXE --script'
    'DEMO\WINDEMO.EXE --time --time --time --time --time --time --time --time --bogus'
    'DEMO\WINDEMO.EXE --script BAD.TXT')
dos_run --timeout 30 "$drive" FAULT.EXE SCREEN.COM 'DEMO\WINDEMO.EXE --script DRAG.TXT' "${bad[@]}"
for command in "${bad[@]}"; do
    grep -qxF "errorlevel 2: $command" <<<"$out" || fail "'$command': not errorlevel 2: '$out'"
done
[ "$code" -eq 1 ] || fail "exit $code, not 1: $out $err"
grep -q "^errorlevel [1-9][0-9]*: FAULT.EXE$" <<<"$out" || fail "FAULT.EXE: '$out'"
grep -q "^errorlevel 0: SCREEN.COM$" <<<"$out" || fail "no command ran after the fault: '$out'"
if [ -e "$drive/SCREEN.TXT" ]; then
    screen=$(tr -d '\r' <"$drive/SCREEN.TXT")
    [ "$(head -1 <<<"$screen")" = "mode 03h" ] ||
        fail "after the fault: video $(head -1 <<<"$screen"), not mode 03h"
    grep -q "CPU exception 0Dh at [0-9A-F]\{4\}:[0-9A-F]\{8\}" <<<"$screen" ||
        fail "no report of vector 0Dh and its address on the screen:" $'\n'"$screen"
fi
grep -q "^errorlevel 0: DEMO.WINDEMO.EXE" <<<"$out" || fail "windemo after the fault: '$out'"
if [ -e "$drive/DEMO/AFTER.PNG" ]; then
    result=$("$png_compare" "$work/after.png" "$drive/DEMO/AFTER.PNG" 2>&1) ||
        fail "windemo after the fault: $result"
fi

finish "the fault was reported on the text screen, DOS went on, bad input ended with 2"
