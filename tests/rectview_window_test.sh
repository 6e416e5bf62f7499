#!/usr/bin/env bash
# rectview in a window on a virtual X display: the window host opens, runs the program's
# loop on real time, and a request to quit (here SIGTERM, which SDL turns into one) reaches
# the program as Esc, so that it ends normally with its first screen. $1: build dir.
set -euo pipefail
program=$(realpath "$1/rectview/rectview")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat >"$work/run.sh" <<'SH'
program=$1 work=$2
"$program" --window --dump "$work/dump" --trace "$work/trace" &
pid=$!
# The trace starts once the host is open; its first view fills the file's buffer.
for _ in $(seq 200); do
    [ -s "$work/trace" ] && break
    sleep 0.05
done
kill -TERM "$pid"
for _ in $(seq 200); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
done
if kill -0 "$pid" 2>/dev/null; then
    echo "the program did not end on the quit request"
    kill -KILL "$pid"
fi
wait "$pid"
SH
code=0
xvfb-run -a -s "-screen 0 1600x1000x24" \
    sh "$work/run.sh" "$program" "$work" || code=$?
[ "$code" -eq 0 ] || { echo "FAIL exit code $code"; exit 1; }
grep -q "^Red 3s area is intersection of Blue 1s and Green 2s. Use <Space> to toggle. *$" \
    "$work/dump" || { echo "FAIL dump:"; cat "$work/dump"; exit 1; }
grep -q "^          1\{51\}   2\{6\} *$" "$work/dump" || { echo "FAIL dump:"; cat "$work/dump"; exit 1; }
echo "window host ran and quit as Esc"
