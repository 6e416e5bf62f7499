#!/usr/bin/env bash
# Makes the README's pictures with the headless host from the scripts in tools/pictures/
# (which the DOS tests also run): windemo at start-up and in the middle of a drag, with the
# outline where the window is going, and rectview after a few keys. A script whose name
# begins with rectview is rectview's, the others windemo's; each writes NAME.png, kept as
# PROGRAM-NAME.png (rectview's as rectview.png).
# $1: the release build dir; $2: the folder the pictures go into.
set -euo pipefail
build=$(realpath "$1")
out=$(realpath "$2")
scripts=$(realpath "$(dirname "$0")/pictures")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
ln -s "$build/windemo/vinca.bmp" vinca.bmp

for script in "$scripts"/*.txt; do
    name=$(basename "$script" .txt)
    case $name in
    rectview*) program=rectview kept=$name.png ;;
    *) program=windemo kept=windemo-$name.png ;;
    esac
    "$build/$program/$program" --script "$script"
    mv "$name.png" "$out/$kept"
    wrote+=("$kept")
done
echo "pictures: wrote ${wrote[*]} in $out"
