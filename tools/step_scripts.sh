# Sourced by the tools that measure windemo per step (count_instructions.sh, dos_timings.sh):
# the fixed scripts of the cases, so that instruction counts and timings measure the same.
#
# step_script KIND N prints the script of a case with N steps: its opening, then N steps,
# each two motions there and back, so that the scene ends where it began.
#   follow   Space, the picture window taken by its title, 3 right and 2 down and back
#   rate     the same under the rate limit, the window held back: pointer and outline only
#   pointer  over the bare desktop, one pixel right and back
#   windows  the same where the pointer covers the colour window above the picture window
#   start    nothing: the start-up, the passes that find no input, and Esc
step_script() {
    local kind=$1 n=$2 there back i
    case $kind in
    follow) printf 'key space\nmove 200 110\ndown\n'; there="203 112"; back="200 110" ;;
    rate) printf 'move 200 110\ndown\n'; there="203 112"; back="200 110" ;;
    pointer) printf 'move 560 440\n'; there="561 440"; back="560 440" ;;
    windows) printf 'move 200 200\n'; there="201 200"; back="200 200" ;;
    start) return ;;
    esac
    for ((i = 0; i < n; i++)); do
        printf 'move %s\nmove %s\n' "$there" "$back"
    done
}

# Each case: its kind, its benchmark's name in bench/session_bench.cpp and its label.
STEP_CASES=("follow session_follow_drag_step follow-mode drag step"
            "rate session_rate_drag_step rate-limited drag step"
            "pointer session_pointer_move/desktop pointer move, desktop"
            "windows session_pointer_move/windows pointer move, windows"
            "start session_start_up start-up")
