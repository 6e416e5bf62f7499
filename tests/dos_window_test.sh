#!/usr/bin/env bash
# windemo's DOS build in DOSBox's window on a virtual X display, with DOSBox's own mouse
# driver: DOSBox's capture (its screenshot key, Ctrl-F5) of the start-up equals the
# headless host's start-up screenshot, and a drag of the picture window by its title bar
# with the X pointer moves the window where the headless host's drag does; Esc ends the
# program with errorlevel 0 and DOSBox with it. DOSBox merges pointer motions, so the frames
# of the drag itself are not compared. $1: build dir.
source "$(dirname "$0")/dos_helpers.sh"
need_dosbox
need_dos_build
drive=$work/drive
mkdir -p "$drive" "$work/captures"
cp "$dos_build/WINDEMO.EXE" "$dos_build/VINCA.BMP" "$drive/"

# The headless host's frames: at start-up, and after the drag from the title bar.
ln -s "$build/windemo/vinca.bmp" "$work/vinca.bmp"
title=(110 110)
dropped=(190 170)
printf 'screenshot start.png\nmove %d %d\ndown\nmove %d %d\nup\nscreenshot moved.png\n' \
    "${title[@]}" "${dropped[@]}" >"$work/drag.txt"
(cd "$work" && "$build/windemo/windemo" --script drag.txt)
"$png_compare" "$work/start.png" "$work/moved.png" >/dev/null && fail "the headless drag moved nothing"

cat >"$work/run.sh" <<SH
set -eu
cd "$work"
fail() { echo "FAIL \$*"; kill -TERM "\$harness" 2>/dev/null; exit 1; }
# xdotool, without its warning about the focus on a display that has no window manager.
xdo() {
    local status=0
    xdotool "\$@" 2>xdotool.err || status=\$?
    grep -v "XGetInputFocus returned" xdotool.err >&2 || true
    return \$status
}
# Presses Ctrl-F5 and waits up to 5 s for DOSBox to write the capture; prints its path.
capture() {
    local count=\$(ls captures | wc -l)
    xdo key --window "\$id" ctrl+F5
    for _ in \$(seq 50); do
        [ "\$(ls captures | wc -l)" -gt "\$count" ] && { ls -t captures/*.png | head -1; return 0; }
        sleep 0.1
    done
    return 1
}
# Captures until the picture equals the headless host's frame, for up to 20 s.
expect_frame() { # expected what
    local shot result
    for _ in \$(seq 20); do
        shot=\$(capture) || fail "\$2: Ctrl-F5 wrote no capture"
        result=\$("$png_compare" "\$1" "\$shot" 2>&1) && { echo "\$2: \$result"; return 0; }
        sleep 1
    done
    fail "\$2: \$result"
}
# The middle of the screen pixel x, y in the window.
pointer_to() { # x y
    xdo mousemove --window "\$id" \$(( \$1 * scale + scale / 2 )) \$(( \$2 * scale + scale / 2 ))
    sleep 0.1
}

# The X pointer away from where DOSBox's window opens, at the top left, so that windemo's
# pointer stays where it starts until the drag.
xdo mousemove 1590 1190
"$dosbox_run" --window --timeout 60 --captures captures drive WINDEMO.EXE >harness.out 2>&1 &
harness=\$!
id=""
for _ in \$(seq 100); do
    id=\$(xdotool search --name "Program: *WINDEMO" 2>/dev/null | head -1) && [ -n "\$id" ] && break
    sleep 0.1
done
[ -n "\$id" ] || fail "no DOSBox window running WINDEMO: \$(cat harness.out)"
# The window takes the size of mode 12h, a whole multiple of 640x480.
for _ in \$(seq 100); do
    size=\$(xdotool getwindowgeometry "\$id" | sed -n 's/.*Geometry: //p')
    [ -n "\$size" ] && [ \$(( \${size#*x} % 480 )) -eq 0 ] && break
    sleep 0.1
done
scale=\$(( \${size%x*} / 640 ))
[ "\$size" = "\$(( 640 * scale ))x\$(( 480 * scale ))" ] || fail "window of \$size, not mode 12h's"

expect_frame start.png "start-up"
pointer_to ${title[*]}
# Through the X server's test extension, as a person's pointer.
xdo mousedown 1
sleep 0.1
for step in 1 2 3 4; do
    pointer_to \$(( ${title[0]} + (${dropped[0]} - ${title[0]}) * step / 4 )) \
        \$(( ${title[1]} + (${dropped[1]} - ${title[1]}) * step / 4 ))
done
xdo mouseup 1
expect_frame moved.png "after the drag"

xdo key --window "\$id" Escape
code=0
wait "\$harness" || code=\$?
[ "\$code" -eq 0 ] || fail "after Esc: exit \$code: \$(cat harness.out)"
grep -q "^errorlevel 0: WINDEMO.EXE" harness.out || fail "after Esc: \$(cat harness.out)"
SH

code=0
xvfb-run -a -s "-screen 0 1600x1200x24" bash "$work/run.sh" || code=$?
[ "$code" -eq 0 ] || failures=$((failures + 1))
check_no_dosbox_left "after the window run"
finish "DOSBox's window showed windemo's start-up as the headless host, and the drag moved it"
