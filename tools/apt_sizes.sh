#!/usr/bin/env bash
# Measures what each make target's packages cost on a minimal Debian, without installing:
# apt plans the install against a status file that holds only the required and essential
# packages and what they depend on, with an empty archive cache, and reports the download
# and the disk space. Prints a Markdown table for doc/setup.md.
# Arguments: the targets, `setup` standing for every target (none: those of doc/setup.md).
set -euo pipefail
setup=$(dirname "$0")/setup.sh
targets=("$@")
[[ ${#targets[@]} -gt 0 ]] || targets=(run test web fuzz bench setup)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The base: every required or essential package and the closure of their dependencies.
dpkg-query -W -f='${Package} ${Priority} ${Essential}\n' |
    awk '$2 == "required" || $3 == "yes" { print $1 }' >"$work/required"
# shellcheck disable=SC2046 # one word a package
apt-cache depends --recurse --installed --no-recommends --no-suggests --no-conflicts \
    --no-breaks --no-replaces --no-enhances $(cat "$work/required") |
    grep -v '^[ <]' | sort -u >"$work/base"
# shellcheck disable=SC2046
dpkg -s $(cat "$work/base") >"$work/status" 2>/dev/null || true
mkdir -p "$work/archives/partial"

echo "Against Debian $(cat /etc/debian_version) ($(dpkg --print-architecture)) with only the" \
    "$(wc -l <"$work/base") packages that are required or essential and their dependencies:"
echo
echo "| target | packages named | installed with them | download | disk space |"
echo "|---|---|---|---|---|"
for target in "${targets[@]}"; do
    # shellcheck disable=SC2046 # none for setup
    mapfile -t packages < <("$setup" --list $([[ $target == setup ]] || echo "$target"))
    plan=$(apt-get -o Dir::State::status="$work/status" -o Dir::Cache::archives="$work/archives" \
        -o Debug::NoLocking=1 install --assume-no --no-install-recommends "${packages[@]}" 2>&1 ||
        true)
    download=$(sed -n 's/^Need to get \([0-9.,]* [kMG]B\).*/\1/p' <<<"$plan")
    installed=$(sed -n 's/^After this operation, \([0-9.,]* [kMG]B\).*/\1/p' <<<"$plan")
    count=$(sed -n 's/.* \([0-9]*\) newly installed.*/\1/p' <<<"$plan")
    if [[ -z $download || -z $installed || -z $count ]]; then
        echo "apt_sizes: apt did not plan make $target:" >&2
        echo "$plan" >&2
        exit 1
    fi
    echo "| \`make $target\` | ${#packages[@]} | $count | $download | $installed |"
done
