#!/usr/bin/env bash
# windemo in a window on a virtual X display, used through the X server as a person would:
# the window resized by hand, the pointer moved onto the picture through the new scale and
# bars, F12, Esc. F12's file is byte for byte the headless host's screenshot of the same
# state. $1: build dir.
set -euo pipefail
build=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ln -s "$build/windemo/vinca.bmp" "$work/vinca.bmp"
cd "$work"

cat >run.sh <<'SH'
set -eu
program=$1
fail() { echo "FAIL $*"; kill -KILL "$pid" 2>/dev/null; exit 1; }
# Waits up to 10 s for a window whose title matches, and names it.
window_named() {
    for _ in $(seq 100); do
        found=$(xdotool search --name "$1" 2>/dev/null | head -1) && [ -n "$found" ] &&
            { echo "$found"; return 0; }
        sleep 0.1
    done
    return 1
}
# Waits up to 10 s for the program to end; code is its exit code.
await_end() {
    code="still running"
    for _ in $(seq 100); do
        kill -0 "$pid" 2>/dev/null || { code=0; wait "$pid" || code=$?; return 0; }
        sleep 0.1
    done
}

"$program" --window 2>window.err &
pid=$!
# On a 1600x1000 screen the largest multiple of 640x480 is twice it.
id=$(window_named '^windemo - 2x$') || fail "no window titled 'windemo - 2x'"
xdotool getwindowgeometry "$id" | grep -q "Geometry: 1280x960" ||
    fail "window not 1280x960: $(xdotool getwindowgeometry "$id")"
# At 1000x700 the scale is 1 and the picture's top-left is at (180, 110).
xdotool windowsize "$id" 1000 700
window_named '^windemo - 1x$' >/dev/null || fail "no title 'windemo - 1x' after the resize"
xdotool mousemove --window "$id" 380 410
xdotool key F12
for _ in $(seq 100); do
    [ -e windemo-0001.png ] && grep -qx "windemo: wrote $(pwd -P)/windemo-0001.png" window.err &&
        break
    sleep 0.1
done
grep -qx "windemo: wrote $(pwd -P)/windemo-0001.png" window.err ||
    fail "F12's message does not name the file's whole path: $(cat window.err)"
xdotool key Escape
await_end
[ "$code" = 0 ] || fail "exit after Esc: $code, stderr: $(cat window.err)"

# A scale the display cannot hold is said, and the window opens at the largest that fits.
"$program" --window --scale 16 2>scale.err &
pid=$!
id=$(window_named '^windemo - 2x$') || fail "--scale 16: no window titled 'windemo - 2x'"
grep -q -- "--scale 16 is larger than the display; the window opens at 2x" scale.err ||
    fail "--scale 16 said nothing of the display: $(cat scale.err)"
xdotool mousemove --window "$id" 100 100
xdotool key Escape
await_end
[ "$code" = 0 ] || fail "--scale 16: exit after Esc: $code, stderr: $(cat scale.err)"

SH
xvfb-run -a -s "-screen 0 1600x1000x24" \
    sh run.sh "$build/windemo/windemo"

[ -e windemo-0001.png ] || { echo "FAIL F12 wrote no windemo-0001.png: $(cat window.err)"; exit 1; }
printf 'move 200 300\nscreenshot headless.png\n' >script.txt
"$build/windemo/windemo" --script script.txt
cmp windemo-0001.png headless.png ||
    { echo "FAIL F12's screenshot differs from the headless one"; exit 1; }
echo "window: resized, pointer through the bars, F12 as headless, a scale too large said and fitted, Esc ends it with 0"
