// The frame every window host shows: the adapter's planes and palette turned into an RGB
// picture, once with the demo's desktop in mode 12h and once with a text screen.
#include "bench/desk.h"

#include <benchmark/benchmark.h>

namespace {

DemoDesk desk;
Picture frame;

void frame_render(benchmark::State& state, bool graphics) {
    if (graphics) {
        desk_start(&desk);
    } else {
        desk_power_on(&desk); // the BIOS's text mode 3
    }
    for (auto _ : state) {
        pc_render(&frame);
        benchmark::DoNotOptimize(frame.rgb[0]);
    }
}
BENCHMARK_CAPTURE(frame_render, mode_12h, true);
BENCHMARK_CAPTURE(frame_render, text_mode, false);

} // namespace
