#!/usr/bin/env bash
# Runs the doors program under the headless host: its screenshot shows the pixels it drew
# in the colours it set, and its trace lists every bus operation it made, in order.
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

printf '# the picture before Esc\nscreenshot shot.png\n' >steps.txt
"$build/tests/pc_doors_program" --script steps.txt --trace trace.txt

cat >expected_trace.txt <<'TRACE'
int10 0012
out16 3CE 1008
out16 3CE 0205
rd 0050 00
wr 0050 0C
out16 3CE 0005
out16 3CE FF08
out16 3C4 0202
wr 00A1 FF
out16 3C4 0F02
out8 3C8 02
out8 3C9 3F
out8 3C9 20
out8 3C9 00
int10 0003
TRACE
diff -u expected_trace.txt trace.txt

# Pixel 3,1 value 12: palette 3Ch, DAC 63,21,21. Row 2, pixels 8-15, value 2: the new
# DAC entry 63,32,0. Their neighbours stay black.
"$build/tests/png_pixels" shot.png 3 1 2 1 4 1 7 2 8 2 15 2 16 2 >pixels.txt
cat >expected_pixels.txt <<'PIXELS'
640x480
FF5555
000000
000000
000000
FF8200
FF8200
000000
PIXELS
diff -u expected_pixels.txt pixels.txt
echo "pc_doors_script_test: ok"
