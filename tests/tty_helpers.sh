# Sourced by the terminal runs: a detached tmux session runs a program on its default host,
# keys and mouse reports go in with send-keys, the screen comes back with capture-pane and
# the bytes the program wrote with pipe-pane. $1: the program.
set -euo pipefail
program=$(realpath "$1")
work=$(mktemp -d)
socket="tty-test-$$"
export LC_ALL=C.UTF-8
unset NO_COLOR COLORTERM # each run says what it wants
tmux_() { tmux -L "$socket" -f /dev/null "$@"; }
trap 'tmux_ kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }

# The pane runs this under a shell with job control, as a person's shell runs it: the
# program (its pid noted, ncurses' escape delay set long so that only the program's own
# short one can make Esc act at once, and the NAME=value words it is given in its
# environment) once the output is being recorded, then a look at the terminal modes and a
# line read back, to show that echo and line editing work again. A program stopped by
# Ctrl-Z is looked at the same way and brought back with fg once $work/resume appears.
# It runs in a folder of its own, where its screenshots go, with what the program reads
# beside it from the program's folder.
mkdir "$work/run"
find "$(dirname "$program")" -maxdepth 1 -name '*.bmp' -exec ln -s {} "$work/run/" \;
cat >"$work/run.sh" <<SH
set -m
trap : INT
ulimit -c 0
cd "$work/run"
until [ -e "$work/go" ]; do sleep 0.02; done
env ESCDELAY=10000 "\$@" sh -c 'echo \$\$ >"\$0"; exec "\$1"' "$work/pid" "$program"
status=\$?
if [ "\$status" = 148 ]; then
    stty -a >"$work/stty"
    echo "stopped"
    until [ -e "$work/resume" ]; do sleep 0.02; done
    fg >/dev/null
    status=\$?
fi
echo "exit \$status"
stty -a >"$work/stty"
echo "type a line:"
read -r line
echo "got \$line"
sleep 600
SH

start() { # session columns rows [NAME=value...]
    local session=$1 columns=$2 rows=$3
    shift 3
    rm -f "$work/pid" "$work/stty" "$work/go" "$work/resume"
    tmux_ new-session -d -s "$session" -x "$columns" -y "$rows" bash "$work/run.sh" "$@"
    tmux_ pipe-pane -o -t "$session" "cat >'$work/$session.out'"
    touch "$work/go"
}
pane() { tmux_ capture-pane -p -t "$1"; }
row() { pane "$1" | sed -n "${2}p"; }
flag() { tmux_ display -p -t "$1" "#{$2}"; }
# The bytes the program has written to the pane.
output() { cat "$work/$1.out"; }

# Waits up to five seconds for the pane to show a line matching pattern.
wait_for() { # session pattern
    for _ in $(seq 100); do
        pane "$1" | grep -q -- "$2" && return 0
        sleep 0.05
    done
    fail "$1: the pane never showed '$2'"
    pane "$1"
    return 1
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

# Any SGR sequence that sets a colour, the default ones included.
has_colour_codes() { # file
    grep -aqP '\e\[(?:[0-9]*;)*(?:3[0-9]|4[0-9]|9[0-7]|10[0-7])(?:;[0-9]*)*m' "$1"
}

# The terminal after the program: not in the alternate screen, cursor shown, cursor keys in
# normal mode, no mouse reports, and the line discipline echoing and editing lines again.
check_terminal_given_back() { # session what
    [ "$(flag "$1" alternate_on)" = 0 ] || fail "$2: still in the alternate screen"
    [ "$(flag "$1" cursor_flag)" = 1 ] || fail "$2: cursor hidden"
    [ "$(flag "$1" keypad_cursor_flag)" = 0 ] || fail "$2: cursor keys left in keypad mode"
    [ "$(flag "$1" mouse_any_flag)" = 0 ] || fail "$2: mouse reports left on"
    for mode in icanon echo isig; do
        grep -qw -- "-$mode" "$work/stty" && fail "$2: terminal left with -$mode"
    done
    return 0
}

check_terminal_sane() { # session what
    wait_for "$1" "type a line:" || return 0
    check_terminal_given_back "$1" "$2"
    tmux_ send-keys -t "$1" "hello there" Enter
    wait_for "$1" "^got hello there" || true
}

# F12, and waits up to five seconds for the screenshot of that number to be written. Its
# name is taken by an empty file at once and the picture renamed over it when complete, and
# its message follows at once.
name=$(basename "$program")
press_f12() { # session number
    tmux_ send-keys -t "$1" F12
    for _ in $(seq 100); do
        [ -s "$work/run/$name-$2.png" ] && return 0
        sleep 0.05
    done
    fail "$1: F12 wrote no $name-$2.png"
    return 1
}

# Each signal that ends the program, from outside or from a crash, leaves the terminal as it
# found it, shows the messages held while the program had the screen (here two screenshots'
# names), and the program ends by the signal; Ctrl-Z gives the terminal back while stopped, and fg brings the screen
# back. ready: a pattern the pane shows once the program is running.
check_signals() { # ready [NAME=value...]
    local ready=$1
    shift
    for signal in INT QUIT TERM HUP PIPE SEGV BUS ILL FPE ABRT; do
        local session="signal-$signal"
        rm -f "$work/run/"*.png
        start "$session" 80 25 "$@"
        wait_for "$session" "$ready" || continue
        press_f12 "$session" 0001 && press_f12 "$session" 0002 || continue
        case $signal in
        INT) tmux_ send-keys -t "$session" C-c ;;
        QUIT) tmux_ send-keys -t "$session" 'C-\' ;;
        *) kill -s "$signal" "$(cat "$work/pid")" ;;
        esac
        wait_for "$session" "^exit $((128 + $(kill -l "$signal")))" || continue
        for number in 0001 0002; do
            tmux_ capture-pane -p -J -t "$session" |
                grep -qF "wrote $(cd "$work/run" && pwd -P)/$name-$number.png" ||
                fail "after SIG$signal: the message of screenshot $number was not shown"
        done
        check_terminal_sane "$session" "after SIG$signal"
    done
    start suspend 80 25 "$@"
    wait_for suspend "$ready" || return 0
    tmux_ send-keys -t suspend C-z
    wait_for suspend "^stopped" || return 0
    check_terminal_given_back suspend "stopped by Ctrl-Z"
    touch "$work/resume"
    wait_for suspend "$ready" || return 0
    [ "$(flag suspend alternate_on)" = 1 ] || fail "after fg: not back in the alternate screen"
    tmux_ send-keys -t suspend Escape
    wait_for suspend "^exit 0" || return 0
    check_terminal_sane suspend "after Ctrl-Z, fg and Esc"
}

finish() {
    [ "$failures" -eq 0 ] || {
        echo "$failures failed"
        exit 1
    }
    echo "all terminal checks passed"
}
