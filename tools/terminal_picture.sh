#!/usr/bin/env bash
# Makes the README's picture of the terminal host: windemo in a 160x61 tmux pane in 24-bit
# colour at start-up, drawn cell by cell as the pane shows it (tests/tty_cells render).
# $1: the build dir of windemo; $2: the tty_cells tool; $3: the PNG to write.
set -euo pipefail
build=$(realpath "$1")
cells=$(realpath "$2")
out=$(realpath -m "$3")
work=$(mktemp -d)
socket="terminal-picture-$$"
tmux_() { tmux -L "$socket" -f /dev/null "$@"; }
trap 'tmux_ kill-server 2>/dev/null || true; rm -rf "$work"' EXIT

cd "$build/windemo"
tmux_ new-session -d -s picture -x 160 -y 61 "COLORTERM=truecolor ./windemo --terminal"
# The status line comes with the first whole frame; the pane is taken once two captures
# agree, the frame written to its end.
previous=""
for _ in $(seq 200); do
    tmux_ capture-pane -p -e -N -t picture >"$work/pane.txt"
    if grep -q "Esc quits" "$work/pane.txt" && [ "$(cat "$work/pane.txt")" = "$previous" ]; then
        "$cells" render 160 61 "$work/pane.txt" "$out"
        tmux_ send-keys -t picture Escape
        echo "pictures: wrote $out"
        exit 0
    fi
    previous=$(cat "$work/pane.txt")
    sleep 0.05
done
echo "pictures: windemo's terminal never showed its status line" >&2
exit 1
