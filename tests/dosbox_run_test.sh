#!/usr/bin/env bash
# The DOSBox harness on small DOS programs of tests/dos/: errorlevels and files come back
# from each command of a session, a program runs from its own folder, and a program that
# hangs, or a harness that is killed, ends the session as failed with no DOSBox left.
# $1: build dir.
source "$(dirname "$0")/dos_helpers.sh"
need_dosbox
drive=$work/drive
mkdir -p "$drive/SUB"
dos_fixture exit3 "$drive/SUB/EXIT3.COM"
dos_fixture screen "$drive/SCREEN.COM"
dos_fixture hang "$drive/HANG.COM"

dos_run "$drive" 'SUB\EXIT3.COM' SCREEN.COM
[ "$code" -eq 1 ] || fail "a command ending with errorlevel 3: exit $code, not 1 ($err)"
[ "$out" = $'errorlevel 3: SUB\\EXIT3.COM\nerrorlevel 0: SCREEN.COM' ] ||
    fail "errorlevels: '$out'"
[ "$(tr -d '\r' <"$drive/SUB/OUT.TXT")" = "written in DOS" ] ||
    fail "SUB\\EXIT3.COM did not write SUB\\OUT.TXT"
grep -q "^mode 03h" "$drive/SCREEN.TXT" || fail "SCREEN.COM wrote no SCREEN.TXT in C:\\"

dos_run "$drive" SCREEN.COM
[ "$code" -eq 0 ] && [ "$out" = "errorlevel 0: SCREEN.COM" ] ||
    fail "a session whose commands end with 0: exit $code, '$out' ($err)"

# DOSBox's shell would leave errorlevel 0 after a command it cannot find.
dos_run "$drive" SCREEN.COM 'SUB\MISSING.EXE'
[ "$code" -eq 2 ] && grep -q 'no program SUB\\MISSING.EXE' <<<"$err" ||
    fail "a program not in the drive: exit $code, stderr '$err'"

started=$SECONDS
dos_run --timeout 2 "$drive" SCREEN.COM HANG.COM SCREEN.COM
[ "$code" -eq 2 ] && grep -q "timed out after 2 s in command 2 of 3: HANG.COM" <<<"$err" ||
    fail "a program that hangs: exit $code, stderr '$err'"
[ "$out" = "errorlevel 0: SCREEN.COM" ] || fail "a program that hangs: before it, '$out'"
[ $((SECONDS - started)) -le 6 ] || fail "a program that hangs: the run took $((SECONDS - started)) s"
check_no_dosbox_left "after the time-out"

# The signal goes to the harness alone, as from a test runner that gives up on it.
for signal in TERM HUP; do
    "$dosbox_run" "$drive" HANG.COM 2>/dev/null &
    harness=$!
    sleep 1
    kill -s "$signal" "$harness"
    code=0
    wait "$harness" || code=$?
    [ "$code" -ne 0 ] || fail "SIG$signal: the harness ended with 0"
    check_no_dosbox_left "after SIG$signal"
done

finish "the harness gives back errorlevels and files, and never leaves DOSBox running"
