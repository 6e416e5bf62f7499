#!/usr/bin/env bash
# windemo on a real terminal under tmux: the picture in half blocks filling the width, close
# to what a person sees of the screen, a drag by the mouse that moves a window just as the
# same drag does on the headless host, the picture without colours, the status line and a
# terminal without a mouse, a resize, and the terminal given back after each signal.
# $1: build dir.
source "$(dirname "$0")/tty_helpers.sh" "$1/windemo/windemo"
cells="$1/tests/tty_cells"
STATUS="Esc quits, Space drag mode"

# The same steps on the headless host, in the folder the terminal runs use, beside the picture.
headless() { # script
    (cd "$work/run" && "$program" --script "$1") ||
        fail "the headless run of $1 ended with $?"
}

# Waits up to five seconds for the cells of what gets_pane writes to be the screenshot's.
# 0 once they are. A state that lasts only a moment is looked for as often as the machine
# allows: pause 0.
wait_for_cells() { # gets_pane pane shot columns rows [pause]
    local deadline=$((SECONDS + 5))
    while [ $SECONDS -lt $deadline ]; do
        $1
        "$cells" compare "$3" "$4" "$5" "$2" >"$work/compare.txt" && return 0
        sleep "${6:-0.1}"
    done
    return 1
}

# The pane as tmux captures it.
wait_cells() { # session shot columns rows [pause]
    local session=$1
    shift
    capture() { tmux_ capture-pane -p -e -N -t "$session" >"$work/cells.txt"; }
    wait_for_cells capture "$work/cells.txt" "$@"
}

# The bytes the program has sent, played on a terminal of xterm's kind: a check that does
# not rest on the capture, which leaves out cells erased in a colour at the end of a row.
wait_played() { # session shot columns rows
    wait_for_cells : "$work/$1.out" "$2" "$3" "$4"
}

# An SGR report of the mouse at a cell counted from 0.
mouse() { # word column row final [session]
    tmux_ send-keys -t "${5:-drag}" -l $'\e'"[<$1;$(($2 + 1));$(($3 + 1))$4"
}
pixel() { "$cells" pixel 160 61 "$1" "$2"; }

# At 160x61: four pixels a cell across, two half cells of four pixels down, the status line
# below. The picture window's title bar at cell 27,36 is dragged by ten cells and eight rows:
# press, two motions with the button held, release.
cat >"$work/drag.txt" <<STEPS
screenshot before.png
move $(pixel 27 36)
down
move $(pixel 32 40)
screenshot during.png
move $(pixel 37 44)
up
wait 500
screenshot after.png
STEPS
headless "$work/drag.txt"

# The drag as far as its first motion, in a new session; 0 once the pane has shown the
# outline and the pointer. The window catches up with the outline once the mouse has rested
# for a ninth of a second, so on a loaded machine the pane may pass that state unseen: then
# the session ends and the caller tries again.
drag_to_the_middle() {
    start drag 160 61 COLORTERM=truecolor
    wait_for drag "^windemo  1/4  $STATUS$" || return 2
    [ "$(flag drag mouse_any_flag)$(flag drag mouse_sgr_flag)" = 11 ] ||
        fail "160x61: the mouse reports were not asked for in SGR"
    wait_cells drag "$work/run/before.png" 160 61 ||
        fail "before the drag: the pane is not the screenshot: $(cat "$work/compare.txt")"
    # The picture as a person sees it: the half cells near the average of their pixels
    # (the rule of the majority, which made slabs of the dithered picture, is off by 45).
    error=$("$cells" error "$work/run/before.png" 160 61 "$work/cells.txt")
    awk "BEGIN { exit !($error < 40) }" || fail "before the drag: mean colour error $error"
    mouse 0 27 36 M
    mouse 32 32 40 M
    # The outline of the drag and the pointer, in their own colours.
    wait_cells drag "$work/run/during.png" 160 61 0 && return 0
    tmux_ kill-session -t drag
    return 1
}

attempt=1
result=0
drag_to_the_middle || result=$?
while [ $result -eq 1 ] && [ $attempt -lt 3 ]; do
    attempt=$((attempt + 1))
    result=0
    drag_to_the_middle || result=$?
done
[ $result -eq 1 ] && fail "during the drag, in $attempt tries: the pane is not the screenshot: \
$(cat "$work/compare.txt")"
if [ $result -eq 0 ]; then
    mouse 32 37 44 M
    mouse 0 37 44 m
    wait_cells drag "$work/run/after.png" 160 61 ||
        fail "after the drag: the pane is not the screenshot: $(cat "$work/compare.txt")"
    "$cells" compare "$work/run/before.png" 160 61 "$work/cells.txt" >/dev/null &&
        fail "after the drag: the pane has not changed"
    # A resize redraws the picture at its new size, centred, the status line below.
    tmux_ resize-window -t drag -x 80 -y 24
    wait_row drag 24 "windemo  1/10.5  $STATUS" "after the resize to 80x24"
    wait_cells drag "$work/run/after.png" 80 24 ||
        fail "after the resize to 80x24: the pane is not the screenshot: $(cat "$work/compare.txt")"
    tmux_ send-keys -t drag Escape
    wait_for drag "^exit 0" && check_terminal_sane drag "after Esc"
fi

# On xterm's type, which erases in the background colour: the same drag in 256 colours,
# the cells played from the bytes sent, before it and once it has settled.
start xterm 160 61 TERM=xterm-256color
if wait_for xterm "^windemo  1/4  $STATUS$"; then
    wait_played xterm "$work/run/before.png" 160 61 ||
        fail "xterm, before the drag: the bytes do not make the screenshot: $(cat "$work/compare.txt")"
    mouse 0 27 36 M xterm
    mouse 32 32 40 M xterm
    mouse 32 37 44 M xterm
    mouse 0 37 44 m xterm
    wait_played xterm "$work/run/after.png" 160 61 ||
        fail "xterm, after the drag: the bytes do not make the screenshot: $(cat "$work/compare.txt")"
    tmux_ send-keys -t xterm Escape
    wait_for xterm "^exit 0" || true
fi

# Without colours: shades of characters, no colour codes at all.
start plain 160 60 NO_COLOR=1 COLORTERM=truecolor
if wait_for plain $'\u2591'; then
    tmux_ send-keys -t plain Escape
    wait_for plain "^exit 0" || true
    ! has_colour_codes "$work/plain.out" || fail "NO_COLOR: colour codes sent"
fi

# A status line below the picture where there is room; a terminal without a mouse is told
# of, and no mouse reports are asked for.
start status 160 62 TERM=vt100
if wait_for status "^windemo "; then
    wait_row status 62 "windemo  1/4  $STATUS  (no mouse on this terminal)" \
        "160x62 without a mouse"
    [ "$(flag status mouse_any_flag)" = 0 ] || fail "160x62 without a mouse: reports asked for"
    tmux_ send-keys -t status Escape
    wait_for status "^exit 0" || true
fi

check_signals "$STATUS" COLORTERM=truecolor

finish
