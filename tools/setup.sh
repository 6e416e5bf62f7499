#!/usr/bin/env bash
# Installs the Debian packages that a make target needs, the missing ones only, after a line
# that names them; does nothing when all are there.
#   tools/setup.sh TARGET...         installs for those targets (none: for every target)
#   tools/setup.sh --list TARGET...  prints their packages instead, one a line
set -euo pipefail

# One line a target. A word that names another line stands for that line's packages.
declare -A lists=(
    [run]="cmake ninja-build g++ pkg-config libsdl2-dev libncurses-dev libpng-dev"
    [suite]="run libgtest-dev libgmock-dev"
    [test]="suite page dos-run tmux xvfb xauth xdotool"
    [web]="cmake ninja-build emscripten"
    [page]="web chromium chromium-driver python3-selenium python3-pil"
    [fuzz]="run clang libclang-rt-14-dev"
    [bench]="run libbenchmark-dev nlohmann-json3-dev valgrind"
    # The DOS build: a 32-bit compiler and the assembler; its runs: the emulator.
    [dos]="g++ g++-multilib nasm"
    [dos-run]="dos dosbox"
    [pictures]="suite tmux page"
)

# The packages of the lists named, in the order named, with repeats.
expand() {
    local word
    for word in "$@"; do
        if [[ -v lists[$word] ]]; then
            # shellcheck disable=SC2086 # the lists are words
            expand ${lists[$word]}
        else
            echo "$word"
        fi
    done
}

packages() { expand "$@" | awk '!seen[$0]++'; }

known() {
    [[ -v lists[$1] ]] || { echo "setup: no target '$1'; the targets: ${!lists[*]}" >&2; exit 2; }
}

listing=0
if [[ ${1:-} == --list ]]; then
    listing=1
    shift
fi
for target in "$@"; do known "$target"; done

targets=("$@")
for_what="make ${targets[*]:-}"
if [[ ${#targets[@]} -eq 0 ]]; then
    targets=("${!lists[@]}")
    for_what="every target"
fi
if [[ $listing -eq 1 ]]; then
    packages "${targets[@]}"
    exit 0
fi
missing=()
while read -r p; do
    dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done < <(packages "${targets[@]}")
[[ ${#missing[@]} -eq 0 ]] && exit 0
echo "setup: installing for $for_what: ${missing[*]} (sizes in doc/setup.md)"
sudo=""
[[ $(id -u) -ne 0 ]] && sudo=sudo
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
