#!/usr/bin/env bash
# The DOS build against the headless host: every script of tests/trace_scripts and of
# tools/pictures (the README's pictures) runs on both, and each screenshot it takes is equal
# pixel for pixel, rectview's text dump byte for byte. The DOS runs share one DOSBox
# session, each in a folder of its own with the program, the picture and the script; the
# pictures' scripts go in with CR LF line ends, as a DOS editor writes them, the others with
# LF. A script whose name begins with rectview is rectview's, the others windemo's. The
# follow-mode drag runs with --time, which must print its time line and leave every
# screenshot as it is.
# $1: build dir.
source "$(dirname "$0")/dos_helpers.sh"
need_dosbox
need_dos_build
drive=$work/drive
scripts=("$source_dir"/tests/trace_scripts/*.txt "$source_dir"/tools/pictures/*.txt)

commands=()
compare_by=() # png_compare's options for each script's screenshots
for i in "${!scripts[@]}"; do
    script=${scripts[$i]}
    case $(basename "$script") in
    rectview*) program=rectview dos_options=" --dump DUMP.TXT" host_dump=(--dump dump.txt)
        compare_by[$i]="--cells 9x16" ;;
    *) program=windemo dos_options="" host_dump=() compare_by[$i]="" ;;
    esac
    [[ $(basename "$script") != follow_drag.txt ]] || { timed=$i; dos_options=" --time > TIME.TXT"; }
    # On DOS: R<i>\ with the program beside its picture and the script.
    mkdir -p "$drive/R$i" "$work/host$i"
    cp "$dos_build/${program^^}.EXE" "$dos_build/VINCA.BMP" "$drive/R$i/"
    case $script in
    */tools/pictures/*) sed 's/$/\r/' "$script" >"$drive/R$i/SCRIPT.TXT" ;;
    *) cp "$script" "$drive/R$i/SCRIPT.TXT" ;;
    esac
    commands+=("R$i\\${program^^}.EXE --script SCRIPT.TXT$dos_options")
    # On the headless host: a folder of its own beside the picture.
    ln -s "$build/windemo/vinca.bmp" "$work/host$i/vinca.bmp"
    (cd "$work/host$i" && "$build/$program/$program" --script "$script" "${host_dump[@]}" \
        2>err.txt) ||
        fail "$(basename "$script") on the headless host: $(cat "$work/host$i/err.txt")"
done

dos_run --timeout 100 "$drive" "${commands[@]}"
[ "$code" -eq 0 ] || fail "the DOS runs: exit $code: $out $err"

for i in "${!scripts[@]}"; do
    name=$(basename "$(dirname "${scripts[$i]}")")/$(basename "${scripts[$i]}")
    grep -qxF "errorlevel 0: ${commands[$i]}" <<<"$out" || continue
    for shot in $(sed -n 's/^screenshot //p' "${scripts[$i]}" | tr -d '\r'); do
        dos_shot="$drive/R$i/${shot^^}"
        [ -e "$dos_shot" ] || { fail "$name: no $shot on DOS"; continue; }
        if result=$("$png_compare" ${compare_by[$i]} "$work/host$i/$shot" "$dos_shot" 2>&1); then
            echo "$name: $shot: $result"
        else
            fail "$name: $shot: $result"
        fi
    done
    if [ -e "$work/host$i/dump.txt" ]; then
        cmp -s "$work/host$i/dump.txt" "$drive/R$i/DUMP.TXT" ||
            fail "$name: the dump on DOS differs from the headless host's"
    fi
done

# Every step of the script counted, and both spans timed.
steps=$(grep -cv '^\(#.*\)\?$' "${scripts[$timed]}")
time_line=$(tr -d '\r' <"$drive/R$timed/TIME.TXT" 2>/dev/null || true)
[[ $time_line =~ ^time:\ start-up\ ([0-9]+)\ us,\ $steps\ steps\ ([0-9]+)\ us$ ]] &&
    [ "${BASH_REMATCH[1]}" -gt 0 ] && [ "${BASH_REMATCH[2]}" -gt 0 ] ||
    fail "--time: '$time_line', not the start-up and $steps steps timed"

finish "every screenshot and dump of the DOS build equals the headless host's"
