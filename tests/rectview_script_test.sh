#!/usr/bin/env bash
# rectview on the headless host: each case feeds a script and compares the final screen
# with the one painted here from the rectangles the case says must show. $1: build dir.
set -euo pipefail
program="$1/rectview/rectview"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Paints the expected dump from commands, one a line: "mode 1|0" writes the two text rows
# of that mode; "fill X1 Y1 X2 Y2 CHAR COLOUR" fills console cells (1-based, both corners
# included) on black, leaving out those off the 80x25 screen.
paint() {
    awk '
    function put(row, text,    i) {
        for (i = 1; i <= length(text); i++) { ch[row, i] = substr(text, i, 1) }
    }
    BEGIN {
        for (r = 1; r <= 25; r++) for (c = 1; c <= 80; c++) { ch[r, c] = " "; fg[r, c] = 7 }
    }
    $1 == "mode" {
        if ($2 == 1) put(1, "Red 3s area is intersection of Blue 1s and Green 2s. Use <Space> to toggle.")
        else put(1, "Red 3s area is Blue 1s minus Green 2s. Use <Space> to toggle.")
        put(2, "Use arrow keys to move Green 2s around. <Esc> quits...")
    }
    $1 == "fill" {
        for (y = $3; y <= $5; y++) for (x = $2; x <= $4; x++)
            if (x >= 1 && x <= 80 && y >= 1 && y <= 25) { ch[y, x] = $6; fg[y, x] = $7 }
    }
    END {
        for (r = 1; r <= 25; r++) { line = ""; for (c = 1; c <= 80; c++) line = line ch[r, c]; print line }
        print ""
        for (r = 1; r <= 25; r++) { line = ""; for (c = 1; c <= 80; c++) line = line fg[r, c]; print line }
        print ""
        for (r = 1; r <= 25; r++) { line = ""; for (c = 1; c <= 80; c++) line = line "0"; print line }
    }'
}

# Writes a script from steps separated by ";", where "N*step" stands for N copies.
script() {
    local IFS=';'
    for step in $1; do
        step="${step# }"
        if [[ "$step" =~ ^([0-9]+)\*(.*)$ ]]; then
            for ((i = 0; i < BASH_REMATCH[1]; i++)); do echo "${BASH_REMATCH[2]}"; done
        else
            echo "$step"
        fi
    done
}

FIRST="fill 11 7 61 19 1 1"
# name | script steps | what the screen shows
cases=(
    "first screen, no 3s||mode 1; $FIRST; fill 65 12 70 16 2 2"
    "four lefts: intersection one column wide|# comments and blank lines are skipped;;4*key left|mode 1; $FIRST; fill 61 12 66 16 2 2; fill 61 12 61 16 3 4"
    "five lefts: two columns|5*key left|mode 1; $FIRST; fill 60 12 65 16 2 2; fill 60 12 61 16 3 4"
    "difference, disjoint: first all 3s|key space|mode 0; $FIRST; fill 65 12 70 16 2 2; fill 11 7 61 19 3 4"
    "difference, second strictly inside: four pieces|35*key left; 2*key up; key space|mode 0; $FIRST; fill 30 10 35 14 2 2; fill 11 7 61 9 3 4; fill 11 10 29 14 3 4; fill 36 10 61 14 3 4; fill 11 15 61 19 3 4"
    "space twice: back to intersection|35*key left; key space; key space|mode 1; $FIRST; fill 30 12 35 16 2 2; fill 30 12 35 16 3 4"
    "unhandled keys leave the view|key x; key f1; key home; key enter|mode 1; $FIRST; fill 65 12 70 16 2 2"
    "H K M P act as arrows|5*key K; 2*key H; key P; key M|mode 1; $FIRST; fill 61 11 66 15 2 2; fill 61 11 61 15 3 4"
    "lower-case h k m p do not|key k; key h; key m; key p|mode 1; $FIRST; fill 65 12 70 16 2 2"
    "past the left edge|67*key left|mode 1; $FIRST; fill -2 12 3 16 2 2"
    "past the right edge|15*key right|mode 1; $FIRST; fill 80 12 85 16 2 2"
    "past the top edge, over the text rows|13*key up|mode 1; $FIRST; fill 65 -1 70 3 2 2"
    "past the bottom-right corner|13*key right; 12*key down|mode 1; $FIRST; fill 78 24 83 28 2 2"
    "off the top-left, no cell left of it|80*key left; 30*key up|mode 1; $FIRST"
    "difference with second over the left edge of first|56*key left; key space|mode 0; $FIRST; fill 9 12 14 16 2 2; fill 11 7 61 11 3 4; fill 15 12 61 16 3 4; fill 11 17 61 19 3 4"
)

failures=0
for entry in "${cases[@]}"; do
    IFS='|' read -r name steps picture <<<"$entry"
    script "$steps" >"$work/script"
    tr ';' '\n' <<<"$picture" | sed 's/^ //' | paint >"$work/expected"
    code=0
    "$program" --script "$work/script" --dump "$work/dump" 2>"$work/stderr" || code=$?
    if [ "$code" -ne 0 ]; then
        echo "FAIL $name: exit code $code"; cat "$work/stderr"; failures=$((failures + 1)); continue
    fi
    if ! diff -u "$work/expected" "$work/dump" >"$work/diff"; then
        echo "FAIL $name"; head -40 "$work/diff"; failures=$((failures + 1)); continue
    fi
    echo "ok   $name"
done

# An unhandled key redraws: the bus sees the first view written twice over, clearing and
# all, and nothing else.
: >"$work/script"
"$program" --script "$work/script" --trace "$work/once"
echo "key x" >"$work/script"
"$program" --script "$work/script" --trace "$work/twice"
if [ -s "$work/once" ] && cmp -s "$work/twice" <(cat "$work/once" "$work/once"); then
    echo "ok   unhandled key redraws the whole view"
else
    echo "FAIL unhandled key redraws the whole view: $(wc -l <"$work/once") bus operations for" \
        "the first view, $(wc -l <"$work/twice") after the key"
    failures=$((failures + 1))
fi

# A bad line stops the run before the program starts: exit 2, its line number on stderr,
# and no trace or dump file made.
bad_lines=(
    "unknown step|key left;jump 3|2"
    "key without a name|key|1"
    "two keys on a line|# comment;;key up down|3"
    "key name unknown|key escape|1"
    "move with one coordinate|move 5|1"
    "negative wait|wait -5|1"
    "wait not a number|key left;wait soon|2"
    "screenshot without a file|screenshot|1"
)
for entry in "${bad_lines[@]}"; do
    IFS='|' read -r name steps line <<<"$entry"
    script "$steps" >"$work/script"
    code=0
    rm -f "$work/dump" "$work/trace"
    "$program" --script "$work/script" --dump "$work/dump" --trace "$work/trace" \
        2>"$work/stderr" || code=$?
    if [ "$code" -ne 2 ] || ! grep -q ":$line:" "$work/stderr" || [ -e "$work/trace" ] ||
        [ -e "$work/dump" ]; then
        echo "FAIL bad script, $name: exit $code, stderr: $(cat "$work/stderr")"
        failures=$((failures + 1)); continue
    fi
    echo "ok   bad script, $name"
done

# The host's own options: a bad command line exits 2 with a word on stderr; the good
# ones that change nothing of the picture leave it as it was.
: >"$work/script"
bad_options=(
    "unknown option|--fast"
    "--dump without a file|--script $work/script --dump"
    "--script and --terminal|--script $work/script --terminal"
    "unreadable script|--script $work/none"
    "unwritable dump|--script $work/script --dump $work/none/dump"
)
for entry in "${bad_options[@]}"; do
    IFS='|' read -r name options <<<"$entry"
    code=0
    # shellcheck disable=SC2086
    "$program" $options </dev/null >/dev/null 2>"$work/stderr" || code=$?
    if [ "$code" -ne 2 ] || [ ! -s "$work/stderr" ]; then
        echo "FAIL options, $name: exit $code"; failures=$((failures + 1)); continue
    fi
    echo "ok   options, $name"
done
tr ';' '\n' <<<"mode 1; $FIRST; fill 65 12 70 16 2 2" | sed 's/^ //' | paint >"$work/expected"
"$program" --no-mouse --script "$work/script" --trace /dev/null --dump "$work/dump"
if cmp -s "$work/expected" "$work/dump"; then
    echo "ok   options, --no-mouse and --trace with the first screen"
else
    echo "FAIL options, --no-mouse and --trace with the first screen"; failures=$((failures + 1))
fi

[ "$failures" -eq 0 ] || { echo "$failures failed"; exit 1; }
