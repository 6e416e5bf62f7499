#!/usr/bin/env bash
# rectview on a real terminal, its default host, under tmux. Checks the picture, on 80x24
# too, a terminal too small for it and a resize, the styles without colours, that Esc ends it at once, and
# that the terminal is sane afterwards, after Esc and after each signal. $1: build dir.
source "$(dirname "$0")/tty_helpers.sh" "$1/rectview/rectview"

ones() { printf "%${1}s" "" | tr ' ' 1; }
threes() { printf "%${1}s" "" | tr ' ' 3; }
blank() { printf "%${1}s" ""; }
MESSAGE="Red 3s area is intersection of Blue 1s and Green 2s. Use <Space> to toggle."
HELP="Use arrow keys to move Green 2s around. <Esc> quits..."

# The picture at 80x25, moves, the mode switch and Esc.
start full 80 25
if wait_for full "$HELP"; then
    wait_row full 1 "$MESSAGE" "80x25"
    wait_row full 2 "$HELP" "80x25"
    wait_row full 7 "$(blank 10)$(ones 51)" "80x25"
    wait_row full 12 "$(blank 10)$(ones 51)   222222" "80x25"
    wait_row full 19 "$(blank 10)$(ones 51)" "80x25"
    wait_row full 20 "" "80x25"
    tmux_ send-keys -t full Left Left Left Left
    wait_row full 12 "$(blank 10)$(ones 50)322222" "after four lefts"
    wait_row full 16 "$(blank 10)$(ones 50)322222" "after four lefts"
    # The overlap in red, the rest of the first rectangle in blue, the second in green.
    tmux_ capture-pane -p -e -t full | sed -n 12p >"$work/colours"
    grep -q $'\e\\[34m1' "$work/colours" && grep -q $'\e\\[31m3' "$work/colours" &&
        grep -q $'\e\\[32m2' "$work/colours" || fail "80x25: colours of row 12: $(cat -v "$work/colours")"
    tmux_ send-keys -t full Space
    wait_row full 1 "Red 3s area is Blue 1s minus Green 2s. Use <Space> to toggle." "after Space"
    wait_row full 12 "$(blank 10)$(threes 50)222222" "after Space"
    wait_row full 7 "$(blank 10)$(threes 51)" "after Space"
    tmux_ send-keys -t full Space Right
    wait_row full 12 "$(blank 10)$(ones 51)222222" "after Space and Right"
    # Regression: keys arriving faster than the 15-key BIOS buffer takes them were lost.
    tmux_ send-keys -t full $(printf 'Left %.0s' $(seq 40))
    wait_row full 12 "$(blank 10)$(ones 11)$(threes 6)$(ones 34)" "after 40 lefts at once"
    tmux_ send-keys -t full $(printf 'Right %.0s' $(seq 40))
    wait_row full 12 "$(blank 10)$(ones 51)222222" "after 40 rights at once"
    # Regression: Alt and a key, sent by the terminal as Esc and the key, ended the program.
    # Alt-D gives the PC's 0 and 32, which acts as Space.
    tmux_ send-keys -t full M-x M-d
    wait_row full 1 "Red 3s area is Blue 1s minus Green 2s. Use <Space> to toggle." "after M-x M-d"
    tmux_ send-keys -t full M-D
    wait_row full 1 "$MESSAGE" "after M-D"

    # Esc ends the program at once: well within ncurses' escape delay of ten seconds set
    # for this run, which the program must replace by its own short one.
    before=$(date +%s%N)
    tmux_ send-keys -t full Escape
    for _ in $(seq 60); do pane full | grep -q "^exit 0" && break; sleep 0.05; done
    elapsed_ms=$((($(date +%s%N) - before) / 1000000))
    if pane full | grep -q "^exit 0"; then
        [ "$elapsed_ms" -lt 3000 ] || fail "Esc took $elapsed_ms ms"
        # The last view stays on the terminal above the shell's output.
        pane full | grep -q "^$(blank 10)$(ones 51)222222$" || fail "the last view did not stay"
        check_terminal_sane full "after Esc"
    else
        fail "Esc did not end the program within 3 s"; pane full
    fi
fi

# A terminal smaller than the screen says so, centred, and the screen comes back once it
# is large enough.
start small 60 20
if wait_for small "needs 80x25"; then
    wait_row small 11 "$(blank 18)needs 80x25, have 60x20" "60x20"
    [ "$(pane small | grep -c .)" = 1 ] || fail "60x20: more than the notice: $(pane small)"
    tmux_ send-keys -t small Left
    sleep 0.2
    tmux_ resize-window -t small -x 80 -y 25
    wait_row small 1 "$MESSAGE" "after the resize to 80x25"
    wait_row small 12 "$(blank 10)$(ones 51)  222222" "after the resize to 80x25"
    wait_row small 19 "$(blank 10)$(ones 51)" "after the resize to 80x25"
    tmux_ resize-window -t small -x 79 -y 25
    wait_row small 13 "$(blank 28)needs 80x25, have 79x25" "after the resize to 79x25"
    tmux_ send-keys -t small Escape
    wait_for small "^exit 0" || true
fi

# The commonest terminal, 80x24: the screen's first 24 rows, its 25th being empty.
start short 80 24
if wait_for short "$HELP"; then
    wait_row short 1 "$MESSAGE" "80x24"
    wait_row short 12 "$(blank 10)$(ones 51)   222222" "80x24"
    pane short | grep -q "needs" && fail "80x24: the size notice shows: $(pane short)"
    tmux_ send-keys -t short Escape
    wait_for short "^exit 0" || true
fi

# Without colours: no colour codes at all, and the first rectangle, the second and the
# result each in a style of its own.
start plain 80 25 NO_COLOR=1
if wait_for plain "$HELP"; then
    tmux_ send-keys -t plain Left Left Left Left
    wait_row plain 12 "$(blank 10)$(ones 50)322222" "NO_COLOR"
    tmux_ capture-pane -p -e -t plain | sed -n 12p >"$work/styles"
    # Each style as the last of the sequences before the digits (tmux adds its own).
    style_of() { grep -qE $'\e\\[([0-9]+;)*'"$1"$'m(\e\\[[0-9;]*m)*'"$2" "$work/styles"; }
    style_of 4 1 && style_of 7 3 && style_of 1 2 ||
        fail "NO_COLOR: styles of row 12: $(cat -v "$work/styles")"
    tmux_ send-keys -t plain Escape
    wait_for plain "^exit 0" || true
    ! has_colour_codes "$work/plain.out" || fail "NO_COLOR: colour codes sent"
fi

check_signals "$HELP"

# Regression: a terminal that cannot place its cursor was drawn on blindly; it is refused.
cat >"$work/dumb.sh" <<SH
TERM=dumb "$program" 2>"$work/dumb_error"
echo "exit \$?"
sleep 600
SH
tmux_ new-session -d -s dumb -x 80 -y 25 "sh $work/dumb.sh"
if wait_for dumb "^exit 1"; then
    grep -q "^rectview: TERM=dumb cannot place its cursor" "$work/dumb_error" ||
        fail "dumb terminal: stderr is '$(cat "$work/dumb_error")'"
fi

finish
