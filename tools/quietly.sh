#!/usr/bin/env bash
# Runs a command and shows what it said only when it fails, so that the configure steps of
# the make targets print nothing on the way to a build.
set -uo pipefail
out=$("$@" 2>&1) && exit 0
status=$?
printf '%s\n' "$out" >&2
exit $status
