#!/usr/bin/env bash
# Makes the README's pictures with the headless host: windemo at start-up and in the middle
# of a drag, with the outline where the window is going, and rectview after a few keys.
# $1: the release build dir; $2: the folder the pictures go into.
set -euo pipefail
build=$(realpath "$1")
out=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
ln -s "$build/windemo/vinca.bmp" vinca.bmp

printf 'screenshot windemo-start.png\n' >start.txt
"$build/windemo/windemo" --script start.txt

# The picture window taken by its title and pulled down and right; the button is still
# held and no time has passed, so the window waits behind its outline.
{
    printf 'move 250 110\ndown\n'
    for step in $(seq 1 12); do printf 'move %d %d\n' $((250 + 10 * step)) $((110 + 9 * step)); done
    printf 'screenshot windemo-drag.png\nup\n'
} >drag.txt
"$build/windemo/windemo" --script drag.txt

# The green rectangle moved left into the blue one: their intersection shows in red.
{
    for _ in $(seq 8); do printf 'key left\n'; done
    printf 'key up\nkey up\nscreenshot rectview.png\n'
} >rectview.txt
"$build/rectview/rectview" --script rectview.txt
# A script writes only inside the directory it runs in: the pictures are made here and moved.
mv windemo-start.png windemo-drag.png rectview.png "$out"/
echo "pictures: wrote $out/windemo-start.png, windemo-drag.png and rectview.png"
