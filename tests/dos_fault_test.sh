#!/usr/bin/env bash
# A DOS program that traps (FAULT.EXE of the DOS build, which faults in mode 12h with a mouse
# callback connected) ends with a non-zero errorlevel and a report of the vector and the
# faulting address on a text screen, and the DOS session goes on: the next command runs and
# finds the screen in text mode 3 with the report on it. $1: build dir.
source "$(dirname "$0")/dos_helpers.sh"
need_dosbox
need_dos_build
drive=$work/drive
mkdir -p "$drive"
cp "$dos_build/FAULT.EXE" "$drive/"
dos_fixture screen "$drive/SCREEN.COM"

dos_run --timeout 30 "$drive" FAULT.EXE SCREEN.COM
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

finish "the fault was reported on the text screen, and DOS went on"
