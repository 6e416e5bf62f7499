// The soak's program: windemo on the headless host, fed the script named on the command line
// (a pipe, so that it is read as it runs), to its end; then the screen must be the reference
// composition of the scene as it stands. Prints one line of figures: the pointer events
// delivered, the passes of the loop, the pixels that differ from the reference and the peak
// resident memory. Exits 0 when the run was clean and the screen matched, 1 when not, 2 when
// the script could not be read.
#include "demo_pixels.h"
#include "reference_compositor.h"
#include "script_demo.h"

#include <sys/resource.h>

#include <cinttypes>
#include <cstdio>
#include <string>
#include <vector>

static uint64_t pointer_events;

static void count_pointer_events(HostStep* step) {
    switch (step->kind) {
    case StepKind::Move:
    case StepKind::Down:
    case StepKind::Up:
    case StepKind::RightDown:
    case StepKind::RightUp:
        ++pointer_events;
        break;
    default:
        break;
    }
}

static ScriptDemo demo;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: soak SCRIPT\n");
        return 2;
    }
    fill_test_picture();
    if (!script_demo_open(&demo, argv[1], count_pointer_events)) {
        return 2;
    }
    while (script_demo_pass(&demo)) {
    }
    int differing = -1; // the program ended before the script did
    std::string first;
    if (!demo.ended) {
        const Rect screen = {0, 0, 639, 479};
        const std::vector<uint8_t> expected =
            reference_compose(stacking_bottom_up(demo.desktop), screen, demo_row,
                              demo.desktop.pointer_x, demo.desktop.pointer_y);
        differing = reference_differences(expected, screen, &first);
    }
    const int clean = script_demo_close(&demo);
    rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("events %" PRIu64 " passes %" PRIu64 " pixels_off %d peak_rss_kb %ld\n",
                pointer_events, demo.passes, differing, usage.ru_maxrss);
    if (differing > 0) {
        std::fprintf(stderr, "soak: the first pixel off the reference: %s\n", first.c_str());
    }
    return clean && differing == 0 ? 0 : 1;
}
