#!/usr/bin/env bash
# rectview on a real terminal: a detached tmux session runs the program on its default
# host, keys go in with send-keys and the screen comes back with capture-pane. Checks the
# picture, a small terminal and a resize, that Esc ends it at once, and that the terminal is
# sane afterwards, after Esc and after each signal. $1: build dir.
set -euo pipefail
program=$(realpath "$1/rectview/rectview")
work=$(mktemp -d)
socket="rectview-test-$$"
tmux_() { tmux -L "$socket" -f /dev/null "$@"; }
trap 'tmux_ kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }

# The pane runs this: the program (its pid noted, ncurses' escape delay set long so that
# only the program's own short one can make Esc act at once), then a look at the terminal
# modes and a line read back, to show that echo and line editing work again.
cat >"$work/run.sh" <<SH
trap : INT
ESCDELAY=10000 sh -c 'echo \$\$ >"$work/pid"; exec "$program"'
echo "exit \$?"
stty -a >"$work/stty"
echo "type a line:"
read line
echo "got \$line"
sleep 600
SH

start() { # session columns rows
    rm -f "$work/pid" "$work/stty"
    tmux_ new-session -d -s "$1" -x "$2" -y "$3" "sh $work/run.sh"
}
pane() { tmux_ capture-pane -p -t "$1"; }
row() { pane "$1" | sed -n "${2}p"; }
flag() { tmux_ display -p -t "$1" "#{$2}"; }

# Waits up to five seconds for the pane to show a line matching pattern.
wait_for() { # session pattern
    for _ in $(seq 100); do
        pane "$1" | grep -q -- "$2" && return 0
        sleep 0.05
    done
    fail "$1: the pane never showed '$2'"; pane "$1"; return 1
}

# Waits up to five seconds for row number row of the pane to read exactly text: a picture
# may reach the terminal in several writes.
wait_row() { # session row text what
    for _ in $(seq 100); do
        [ "$(row "$1" "$2")" = "$3" ] && return 0
        sleep 0.05
    done
    fail "$4: row $2 is '$(row "$1" "$2")', not '$3'"
}

ones() { printf "%${1}s" "" | tr ' ' 1; }
threes() { printf "%${1}s" "" | tr ' ' 3; }
blank() { printf "%${1}s" ""; }
MESSAGE="Red 3s area is intersection of Blue 1s and Green 2s. Use <Space> to toggle."

# The terminal after the program: not in the alternate screen, cursor shown, cursor keys in
# normal mode, and the line discipline echoing and editing lines again.
check_terminal_sane() { # session what
    wait_for "$1" "type a line:" || return 0
    [ "$(flag "$1" alternate_on)" = 0 ] || fail "$2: still in the alternate screen"
    [ "$(flag "$1" cursor_flag)" = 1 ] || fail "$2: cursor hidden"
    [ "$(flag "$1" keypad_cursor_flag)" = 0 ] || fail "$2: cursor keys left in keypad mode"
    for mode in icanon echo isig; do
        grep -qw -- "-$mode" "$work/stty" && fail "$2: terminal left with -$mode"
    done
    tmux_ send-keys -t "$1" "hello there" Enter
    wait_for "$1" "^got hello there" || true
}

# The picture at 80x25, moves, the mode switch and Esc.
start full 80 25
if wait_for full "Use arrow keys to move Green 2s around. <Esc> quits..."; then
    wait_row full 1 "$MESSAGE" "80x25"
    wait_row full 2 "Use arrow keys to move Green 2s around. <Esc> quits..." "80x25"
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

# A terminal smaller than the screen shows its top-left part, and a resize redraws.
start small 40 10
if wait_for small "^Red 3s area is intersection of Blue 1s"; then
    wait_row small 1 "${MESSAGE:0:40}" "40x10"
    wait_row small 7 "$(blank 10)$(ones 30)" "40x10"
    wait_row small 10 "$(blank 10)$(ones 30)" "40x10"
    tmux_ send-keys -t small Left
    sleep 0.2
    tmux_ resize-window -t small -x 80 -y 25
    wait_row small 1 "$MESSAGE" "after the resize to 80x25"
    wait_row small 12 "$(blank 10)$(ones 51)  222222" "after the resize to 80x25"
    wait_row small 19 "$(blank 10)$(ones 51)" "after the resize to 80x25"
    tmux_ send-keys -t small Escape
    wait_for small "^exit 0" || true
fi

# Each signal that ends the program leaves the terminal as it found it.
for signal in INT TERM HUP; do
    session="signal-$signal"
    start "$session" 80 25
    wait_for "$session" "Use arrow keys" || continue
    if [ "$signal" = INT ]; then
        tmux_ send-keys -t "$session" C-c
    else
        kill -s "$signal" "$(cat "$work/pid")"
    fi
    expected=$((128 + $(kill -l "$signal")))
    wait_for "$session" "^exit $expected" || continue
    check_terminal_sane "$session" "after SIG$signal"
done

# Regression: a terminal that cannot place its cursor was drawn on blindly; it is refused.
cat >"$work/dumb.sh" <<SH
TERM=dumb "$program" 2>"$work/dumb_error"
echo "exit \$?"
sleep 600
SH
tmux_ new-session -d -s dumb -x 80 -y 25 "sh $work/dumb.sh"
if wait_for dumb "^exit 1"; then
    grep -q "cannot place its cursor" "$work/dumb_error" ||
        fail "dumb terminal: stderr is '$(cat "$work/dumb_error")'"
fi

[ "$failures" -eq 0 ] || { echo "$failures failed"; exit 1; }
echo "all terminal checks passed"
