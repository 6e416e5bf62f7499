// A script of any bytes, first read through, then run by windemo on a fresh machine behind
// the headless host. The reader gives steps until the end or a bad line, and every step holds
// values the host can deliver and is written back as a line that reads as the same step. A
// bad script is refused before the program starts; a good one has every step executed,
// extreme coordinates, waits and keys included, up to a bound of passes and of machine time:
// after a move the pointer stands where it was sent, pinned to the screen; the outline is up
// exactly while a drag is on; and at the end the screen is the reference composition of the
// scene as it then stands.
#include "host/script/script.h"
#include "host/script_language.h"
#include "tests/demo_pixels.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/reference_compositor.h"
#include "tests/script_demo.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>

// A pass takes at most one step or one timer tick, so these bound a run however long its
// waits are.
constexpr uint64_t MAX_PASSES = 3000;
constexpr uint64_t MAX_TIME_US = 60'000'000;
constexpr Rect SCREEN = {0, 0, 639, 479};

// The move of the last step, until the pass that took it is over.
static uint32_t moved;
static int32_t moved_x;
static int32_t moved_y;

static void watch(HostStep* step) {
    if (step->kind == StepKind::Screenshot) {
        // Written, but nowhere: a fuzzing run leaves no files.
        std::strcpy(step->path, "/dev/null");
    }
    moved = step->kind == StepKind::Move;
    moved_x = step->x;
    moved_y = step->y;
}

static void read_through(const char* path) {
    ScriptReader reader;
    fuzz_check(script_open(&reader, path) == 1);
    HostStep step;
    int read = 0;
    while ((read = script_next(&reader, &step)) > 0) {
        fuzz_check(step.kind != StepKind::Quit);
        fuzz_check(step.kind != StepKind::Screenshot || std::strlen(step.path) > 0);
        fuzz_check(step.kind != StepKind::Wait || step.milliseconds <= SCRIPT_MAX_WAIT_MS);
        // What the recorder writes for the step reads back as the same step.
        char line[SCRIPT_LINE_BYTES];
        fuzz_check(script_format_step(&step, line) == 1);
        HostStep again;
        fuzz_check(script_parse_line(line, &again) == 1);
        fuzz_check(again.kind == step.kind && again.x == step.x && again.y == step.y &&
                   again.code == step.code && again.extended == step.extended &&
                   again.milliseconds == step.milliseconds &&
                   std::strcmp(again.path, step.path) == 0);
    }
    script_close(&reader);
}

static void check_pass(const ScriptDemo& demo) {
    const Desktop& d = demo.desktop;
    if (moved) {
        fuzz_check(d.pointer_x == std::clamp(moved_x, SCREEN.x1, SCREEN.x2));
        fuzz_check(d.pointer_y == std::clamp(moved_y, SCREEN.y1, SCREEN.y2));
        moved = 0;
    }
    fuzz_check((d.outline[OUTLINE_TOP].hidden == 0) == (demo.loop.drag.dragging != 0));
}

static ScriptDemo demo;

static void fill_picture_once() {
    static bool filled = false;
    if (!filled) {
        filled = true;
        fill_test_picture();
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fill_picture_once();
    const int fd = memfd_create("script", 0);
    fuzz_check(fd >= 0);
    fuzz_check(write(fd, data, size) == static_cast<ssize_t>(size));
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    read_through(path.c_str());
    moved = 0;
    if (script_demo_open(&demo, path.c_str(), watch)) {
        while (demo.passes < MAX_PASSES && pc_time_us() <= MAX_TIME_US && script_demo_pass(&demo)) {
            check_pass(demo);
        }
        if (!demo.ended) {
            const std::vector<uint8_t> expected =
                reference_compose(stacking_bottom_up(demo.desktop), SCREEN, demo_row,
                                  demo.desktop.pointer_x, demo.desktop.pointer_y);
            std::string first;
            fuzz_check(reference_differences(expected, SCREEN, &first) == 0);
        }
        fuzz_check(script_demo_close(&demo) == 1);
        fuzz_check(!demo.ended || pc_in_text_mode());
    }
    close(fd);
    return 0;
}
