#!/usr/bin/env bash
# The soak: windemo on the headless host through SOAK_EVENTS (1,000,000) random pointer
# events and drags, and through 10,000 as the base line. Each script is made here as it is
# read, through a pipe, and each run must end with the screen equal to the reference
# composition; the long run's peak resident memory must stay within 1.5 times the short one's.
# Usage: tests/soak.sh SOAK_PROGRAM
set -euo pipefail
program=$1
events=${SOAK_EVENTS:-1000000}
base_events=10000

# Random pointer events: moves anywhere on the screen and now and then far past its edges;
# drags of a few moves, with short waits in some so that the dragged window catches up; now
# and then Space, which turns the drag's rate limit off or on again.
script() {
    awk -v events="$1" -v seed=7 '
        function coordinate(size) {
            if (rand() < 0.05) return int(rand() * 200001) - 100000
            return int(rand() * size)
        }
        function move() {
            print "move", coordinate(640), coordinate(480)
            n++
        }
        BEGIN {
            srand(seed)
            while (n < events) {
                r = rand()
                if (r < 0.07 && events - n >= 3) {
                    print "down"
                    n++
                    for (k = 1 + int(rand() * 6); k > 0 && events - n > 1; k--) {
                        move()
                        if (rand() < 0.1) print "wait", int(rand() * 250)
                    }
                    print "up"
                    n++
                } else if (r < 0.075) {
                    print "key space"
                } else {
                    move()
                }
            }
        }'
}

# One run: its line of figures, and the peak resident memory of it in kB.
run() {
    local figures
    if ! figures=$(script "$1" | "$program" /dev/stdin); then
        echo "soak: the run of $1 events failed: $figures" >&2
        exit 1
    fi
    echo "soak: $figures" >&2
    echo "$figures" | awk '{ for (i = 1; i < NF; i++) if ($i == "peak_rss_kb") print $(i + 1) }'
}

base=$(run "$base_events")
long=$(run "$events")
echo "soak: peak RSS $base kB after $base_events events, $long kB after $events events"
if [ $((long * 2)) -gt $((base * 3)) ]; then
    echo "soak: memory grew more than 1.5 times" >&2
    exit 1
fi
echo "soak: screen equal to the reference composition, memory flat"
