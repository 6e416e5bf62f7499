#!/usr/bin/env bash
# tools/suite.sh, which `make test` ends with, on a small CTest project whose tests pass,
# fail, skip with a reason and name a program that is not there, beside a GoogleTest program
# of the build: the names of the failures come last but one and the verdict line last,
# counting every test of both, and the exit says whether all passed.
# $1: the build dir, which holds geometry_test.
set -euo pipefail
source=$(realpath "$(dirname "$0")/..")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; cat "$work/out"; exit 1; }

# Two cases of a real GoogleTest program; the rest of its arguments come from suite.sh.
program=$work/two_cases
printf '#!/bin/sh\nexec %s --gtest_filter=%s "$@"\n' "$1/tests/geometry_test" \
    'RectIntersect.*' >"$program"
chmod +x "$program"
cases=$("$program" --gtest_list_tests | grep -c '^  ')
[[ $cases -ge 2 ]] || { echo "FAIL: the filter picks $cases cases"; exit 1; }

project() {
    mkdir -p "$work/$1"
    cat >"$work/$1/CMakeLists.txt"
    cmake -S "$work/$1" -B "$work/$1/tree" -G Ninja >/dev/null
}

project failing <<'EOF'
cmake_minimum_required(VERSION 3.25)
project(failing NONE)
enable_testing()
add_test(NAME fine COMMAND sh -c "echo all good")
add_test(NAME broken COMMAND sh -c "echo 'it broke <here>'; exit 1")
add_test(NAME away COMMAND sh -c "echo 'SKIPPED: away test: no DOSBox (setup installs it)'; exit 77")
set_tests_properties(away PROPERTIES SKIP_RETURN_CODE 77)
add_test(NAME lost COMMAND /nonexistent/program)
EOF
status=0
JOBS=2 "$source/tools/suite.sh" "$work/failing/tree" "$program" >"$work/out" 2>&1 || status=$?
[[ $status -eq 1 ]] || fail "a failing run exits with $status"
want="failed: broken
failed: lost (Unable to find executable)
$((cases + 1)) tests passed, 2 failed, 1 skipped (no DOSBox)"
[[ $(tail -n 3 "$work/out") == "$want" ]] || fail "the end of a failing run is not: $want"

project passing <<'EOF'
cmake_minimum_required(VERSION 3.25)
project(passing NONE)
enable_testing()
add_test(NAME fine COMMAND true)
EOF
JOBS=2 "$source/tools/suite.sh" "$work/passing/tree" "$program" >"$work/out" 2>&1 ||
    fail "a passing run exits with $?"
[[ $(tail -n 1 "$work/out") == "$((cases + 1)) tests passed, 0 failed, 0 skipped" ]] ||
    fail "the verdict of a passing run"

# A program that dies before it writes its results is a failure too.
JOBS=2 "$source/tools/suite.sh" "$work/passing/tree" /bin/false >"$work/out" 2>&1 &&
    fail "a program that left no results passes"
[[ $(tail -n 2 "$work/out" | head -n 1) == "failed: /bin/false left no results" ]] ||
    fail "the program that left no results is not named"
echo "PASS: the suite's verdict"
