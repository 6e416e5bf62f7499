// The desktop's everyday work on the demo scene: a pointer step, a window dragged a few
// pixels, a window raised. Time per operation, and beside it the bus traffic, which is what
// the operation costs on the real adapter.
#include "pc/pc.h"
#include "scene/scene.h"
#include "windemo/windemo.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

Screen screen;
Desktop desktop;

// A fresh machine with the demo's scene painted; the picture stays black, which costs the
// blit the same as any other picture.
void build_demo() {
    pc_reset();
    std::memset(&screen, 0, sizeof screen);
    std::memset(&desktop, 0, sizeof desktop);
    const DisplayConfig config = {&screen, 640, 480, 4, {640, 480, 0, 0}};
    desktop_init(&desktop, &config);
    demo_scene_build(&desktop);
    pc_counters_clear();
}

void report_bus(benchmark::State& state) {
    const BusCounters bus = pc_counters();
    const auto per_operation = [&](uint64_t count) {
        return benchmark::Counter(static_cast<double>(count), benchmark::Counter::kAvgIterations);
    };
    state.counters["port_writes"] = per_operation(bus.port_writes);
    state.counters["video_reads"] = per_operation(bus.video_reads);
    state.counters["video_writes"] = per_operation(bus.video_writes);
}

// The uppermost top-level node of layer 2: the colour window, last added.
SceneNode* top_window() {
    return desktop.layer_top[2];
}

// One pixel right and back, over the picture window and the colour window.
void pointer_step(benchmark::State& state) {
    build_demo();
    pointer_move(&desktop, 200 - desktop.pointer_x, 200 - desktop.pointer_y);
    pc_counters_clear();
    int32_t dx = 1;
    for (auto _ : state) {
        pointer_move(&desktop, dx, 0);
        dx = -dx;
    }
    report_bus(state);
}
BENCHMARK(pointer_step);

// The colour window (324x260, sixteen labels) dragged 5 pixels right and back.
void window_drag(benchmark::State& state) {
    build_demo();
    int32_t dx = 5;
    for (auto _ : state) {
        node_move(&desktop, top_window(), dx, 0);
        dx = -dx;
    }
    report_bus(state);
}
BENCHMARK(window_drag);

// The lower of the two windows raised, which repaints it whole around the pointer.
void window_raise(benchmark::State& state) {
    build_demo();
    for (auto _ : state) {
        desktop_raise(&desktop, desktop.layer_bottom[2]->above);
    }
    report_bus(state);
}
BENCHMARK(window_raise);

} // namespace
