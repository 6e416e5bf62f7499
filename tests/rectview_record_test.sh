#!/usr/bin/env bash
# rectview recorded on a real terminal, a detached tmux session, and cut off by SIGTERM,
# which ends the terminal host at once: the script holds the session up to the signal, and
# replayed headless it gives the same screenshot and the screen the terminal showed last.
# (Standard error goes to a file: its lines would land on the picture.)
# $1: build dir.
set -euo pipefail
program=$(realpath "$1/rectview/rectview")
work=$(mktemp -d)
socket="rectview-record-$$"
tmux_() { tmux -L "$socket" -f /dev/null "$@"; }
trap 'tmux_ kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
cd "$work"
fail() { echo "FAIL $*"; exit 1; }

cat >run.sh <<SH
cd "$work"
sh -c 'echo \$\$ >pid; exec "$program" --terminal --record session.txt 2>err.txt'
echo "exit \$?"
sleep 600
SH
tmux_ new-session -d -s record -x 80 -y 25 "sh $work/run.sh"
pane() { tmux_ capture-pane -p -t record; }

# Waits up to five seconds for the recording to hold a line.
wait_line() {
    for _ in $(seq 100); do
        grep -qx -- "$1" session.txt 2>/dev/null && return 0
        sleep 0.05
    done
    fail "the recording never held '$1': $(cat session.txt)"
}

wait_line "# replay: rectview --script session.txt"
# Ctrl+A has no name: it is recorded by its code, and rectview takes no notice of it.
tmux_ send-keys -t record Left Left Space C-a
wait_line "key code 1"
tmux_ send-keys -t record F12
wait_line "screenshot rectview-0001.png"
tmux_ send-keys -t record Down
wait_line "key down"
sleep 0.3
pane | head -25 >shown.txt
kill -TERM "$(cat pid)"
for _ in $(seq 100); do pane | grep -q "^exit 143" && break; sleep 0.05; done
pane | grep -q "^exit 143" || fail "SIGTERM did not end the program: $(pane)"

head -1 session.txt | grep -q "^# rectview [0-9.]*: .*rectview --terminal --record session.txt$" ||
    fail "header: $(head -1 session.txt)"
steps=$(grep -v '^#' session.txt | grep -v '^wait ' | tr '\n' ';')
[ "$steps" = "key left;key left;key space;key code 1;screenshot rectview-0001.png;key down;" ] ||
    fail "steps: $steps"

mkdir replay
(cd replay && "$program" --script ../session.txt --dump dump.txt) || fail "replay exit $?"
cmp -s rectview-0001.png replay/rectview-0001.png || fail "the screenshots differ"
head -25 replay/dump.txt | sed 's/ *$//' >replayed.txt
diff shown.txt replayed.txt || fail "the replay ends on another screen than the terminal showed"
echo "the terminal session cut off by SIGTERM replays up to the cut"
