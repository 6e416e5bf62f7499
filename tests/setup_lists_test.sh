#!/usr/bin/env bash
# tools/setup.sh and the make targets: each target asks for its own list first; running
# needs none of the heavy packages; every package named is one apt knows; and the one line
# printed before installing names exactly what apt is asked to install.
set -euo pipefail
source=$(realpath "$(dirname "$0")/..")
setup=$source/tools/setup.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

for pair in run:run rectview:run windemo:run test:test web:web serve:web fuzz:fuzz \
    bench:bench soak:suite dos:dos dos-run:dos-run pictures:pictures; do
    target=${pair%%:*} list=${pair#*:}
    first=$(make --no-print-directory -C "$source" -n "$target" 2>&1 | sed -n 1p)
    [[ $first == "tools/setup.sh $list" ]] || fail "make $target starts with '$first'"
done

run_list=$("$setup" --list run)
for heavy in emscripten chromium clang libgtest-dev libbenchmark-dev; do
    if grep -qx "$heavy" <<<"$run_list"; then fail "make run installs $heavy"; fi
done
named=$("$setup" --list | sort -u)
# shellcheck disable=SC2086 # one word a package
known=$(apt-cache show --no-all-versions $named 2>/dev/null | sed -n 's/^Package: //p' | sort -u)
unknown=$(comm -23 <(echo "$named") <(echo "$known"))
[[ -z $unknown ]] || fail "packages apt does not know: $unknown"
if "$setup" --list nothing 2>/dev/null; then fail "an unknown target is listed"; fi

# dpkg knows only cmake; apt-get and sudo write down what they are asked.
mkdir "$work/bin"
printf '#!/bin/sh\n[ "$2" = cmake ]\n' >"$work/bin/dpkg"
printf '#!/bin/sh\necho "$*" >>%s/apt\n' "$work" >"$work/bin/apt-get"
printf '#!/bin/sh\nexec "$@"\n' >"$work/bin/sudo"
chmod +x "$work/bin/"*
PATH=$work/bin:$PATH "$setup" run >"$work/out"
want=$("$setup" --list run | grep -vx cmake | tr '\n' ' ')
[[ $(cat "$work/out") == "setup: installing for make run: ${want% } (sizes in doc/setup.md)" ]] ||
    fail "the line before installing: $(cat "$work/out")"
[[ $(tail -n 1 "$work/apt") == "install -y -qq --no-install-recommends ${want% }" ]] ||
    fail "apt is asked: $(tail -n 1 "$work/apt")"

[[ $failures -eq 0 ]] || exit 1
echo "PASS: the targets' packages"
