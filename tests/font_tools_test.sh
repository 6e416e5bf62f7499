#!/usr/bin/env bash
# The font tools: the picture reader refuses a malformed picture, naming the faulty line and
# writing no table, and the checked-in sheet is the one the picture draws now. $1: build dir.
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
table="$1/tools/font_table"
sheet="$1/tools/font_sheet"
picture="$source_dir/vga/font8x16.txt"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
    echo "FAIL $*"
    failures=$((failures + 1))
}

# The line number of the header of glyph $1 (two hex digits) in the picture.
header_line() {
    grep -n "^$1\( \|$\)" "$picture" | head -1 | cut -d: -f1
}

# refused NAME LINE: font_table must turn down $work/bad.txt, blaming line LINE.
refused() {
    rm -f "$work/out.cpp"
    if "$table" "$work/bad.txt" font8x16 "$work/out.cpp" 2>"$work/error"; then
        fail "$1: accepted"
        return
    fi
    grep -q "bad.txt:$2: " "$work/error" || fail "$1: expected line $2, said: $(cat "$work/error")"
    [ ! -e "$work/out.cpp" ] || fail "$1: wrote a table"
}

lines=$(wc -l <"$picture")
a=$(header_line 41)

sed "$((a + 3))s/.*/......./" "$picture" >"$work/bad.txt"
refused "short row" $((a + 3))

sed "$((a + 16))s/.*/##....x./" "$picture" >"$work/bad.txt"
refused "stray character" $((a + 16))

sed "$((a + 8))s/\$/ /" "$picture" >"$work/bad.txt"
refused "trailing space" $((a + 8))

b=$(header_line 42)
sed "${b}s/^42/43/" "$picture" >"$work/bad.txt"
refused "glyph out of order" "$b"

awk -v at=$((a + 5)) 'NR == at { print "" } { print }' "$picture" >"$work/bad.txt"
refused "blank line inside a glyph" $((a + 5))

sed "\$d" "$picture" >"$work/bad.txt"
refused "glyph cut short" $((lines - 1))

head -n $(($(header_line FF) - 1)) "$picture" >"$work/bad.txt"
refused "last glyph missing" $(($(header_line FF) - 1))

{ cat "$picture"; echo "00 again"; } >"$work/bad.txt"
refused "text after the last glyph" $((lines + 1))

"$table" "$picture" other_font "$work/out.cpp" || fail "the picture refused"
grep -q "^const uint8_t other_font\[4096\] = {$" "$work/out.cpp" || fail "table not named"

# The sheet in doc/ is redrawn by: cmake --build BUILD --target font_sheet_png
"$sheet" "$picture" "$work/sheet.png" || fail "sheet not drawn"
cmp -s "$work/sheet.png" "$source_dir/doc/font8x16.png" || fail "doc/font8x16.png is out of date"

[ "$failures" -eq 0 ] && echo "font tools: all cases pass"
exit "$failures"
