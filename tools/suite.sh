#!/usr/bin/env bash
# Runs the suite: every test of a CTest tree, then GoogleTest programs of other trees, and
# ends on one verdict line that counts them all, after the names of the tests that failed:
#   failed: bad_test
#   253 tests passed, 1 failed, 1 skipped (no DOSBox)
# A skipped test says why in a line `SKIPPED: <what>: <why>`; the verdict gives the why.
# $1: the CTest tree; the rest: GoogleTest programs. JOBS: the tests run at once.
# Exits 1 when a test failed or a run left no results.
set -uo pipefail
tree=$1
shift
results=$(mktemp -d)
trap 'rm -rf "$results"' EXIT

ctest --test-dir "$tree" --output-on-failure -j "${JOBS:-$(nproc)}" \
    --output-junit "$results/0-ctest.xml"
lost=()
[[ -s $results/0-ctest.xml ]] || lost+=("ctest in $tree")
number=0
for program in "$@"; do
    number=$((number + 1))
    xml=$results/$number-$(basename "$program").xml
    "$program" --gtest_brief=1 --gtest_output="xml:$xml" || [[ -s $xml ]] || lost+=("$program")
done

# Each <testcase> is a pass unless a failure marks it, or a skip that the test asked for
# (CTest's skip code or skip pattern, GoogleTest's skip); a test CTest could not start fails.
awk -v lost="$(printf '%s\n' "${lost[@]}")" '
function attribute(line, name,    m) {
    if (match(line, " " name "=\"[^\"]*\"") == 0) return ""
    return text(substr(line, RSTART + length(name) + 3, RLENGTH - length(name) - 4))
}
function text(s) {
    gsub(/&lt;/, "<", s); gsub(/&gt;/, ">", s); gsub(/&quot;/, "\"", s)
    gsub(/&apos;/, "\047", s); gsub(/&#x0A;/, " ", s); gsub(/&amp;/, "\\&", s)
    return s
}
function close_case() {
    if (name == "") return
    if (kind == "fail") failed[++failures] = name
    else if (kind == "skip") { skips++; why[reason == "" ? "no reason given" : reason]++ }
    else passes++
    name = ""
}
/<testcase / {
    close_case()
    name = attribute($0, "name")
    suite = attribute($0, "classname")
    if (suite != "" && suite != name) name = suite "." name
    status = attribute($0, "status")
    kind = status == "fail" ? "fail" : attribute($0, "result") == "skipped" ? "skip" : "pass"
    reason = ""
}
/<failure/ { kind = "fail" }
/<skipped/ {
    message = attribute($0, "message")
    if (status == "notrun" && message !~ /^SKIP_(RETURN_CODE|REGULAR_EXPRESSION)/) {
        kind = "fail"
        name = name " (" message ")"
    } else {
        kind = "skip"
        if (message !~ /^SKIP_/) reason = message
        sub(/^[^ ]*:[0-9]+ /, "", reason)
    }
}
# GoogleTest names the place of a skip on one line and its message on the next.
/: Skipped$/ && kind == "skip" && getline > 0 { reason = text($0) }
/SKIPPED: / && kind == "skip" {
    reason = text(substr($0, index($0, "SKIPPED: ") + 9))
    if (index(reason, ": ")) reason = substr(reason, index(reason, ": ") + 2)
    sub(/ \(.*\)$/, "", reason)
}
END {
    close_case()
    n = split(lost, gone, "\n")
    for (i = 1; i <= n; i++) if (gone[i] != "") failed[++failures] = gone[i] " left no results"
    for (i = 1; i <= failures; i++) print "failed: " failed[i]
    verdict = (passes + 0) " tests passed, " (failures + 0) " failed, " (skips + 0) " skipped"
    if (skips) {
        list = ""
        for (r in why) list = list (list == "" ? "" : ", ") (why[r] > 1 ? why[r] " " : "") r
        verdict = verdict " (" list ")"
    }
    print verdict
    exit failures > 0
}' "$results"/*.xml
