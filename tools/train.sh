#!/usr/bin/env bash
# Takes the profile that release builds are compiled by: the programs of a tree built with
# PROFILE_GENERATE run the fixed scripts of tests/trace_scripts on the headless host, and
# their counts land in the profile directory. Done again only when a program was rebuilt.
# $1: the tree; $2: its profile directory.
set -euo pipefail
root=$(realpath "$(dirname "$0")/..")
tree=$(realpath "$1")
counts=$2
stamp=$counts/taken
if [[ -e $stamp && ! $tree/windemo/windemo -nt $stamp && ! $tree/rectview/rectview -nt $stamp ]]; then
    exit 0
fi
rm -rf "$counts"
mkdir -p "$counts"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
ln -s "$tree/windemo/vinca.bmp" vinca.bmp
for script in startup follow_drag rate_drags views; do
    "$tree/windemo/windemo" --script "$root/tests/trace_scripts/$script.txt"
done
"$tree/rectview/rectview" --script "$root/tests/trace_scripts/rectview.txt"
touch "$stamp"
