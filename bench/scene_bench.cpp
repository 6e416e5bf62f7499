// The desktop's work on the demo scene, painted three ways: by the scene itself, each node
// clipped around the nodes above it; by the painter's algorithm, every node that meets the
// damaged area repainted bottom up; and by an off-screen compositor, the scene composed in
// memory and the damaged area copied to video memory. The two others repaint, frame by
// frame, the area the scene's own frame changed, through the same display driver, and must
// leave the same picture. Beside the time, per run of the case: the bus traffic, the pixels
// handed out to be painted (composed, for the compositor) and those of them distinct
// within a frame.
#include "bench/bus_report.h"
#include "bench/desk.h"
#include "input/input.h"

#include <benchmark/benchmark.h>

#include <map>
#include <string>

namespace {

DemoDesk desk;

void start_up(DemoDesk* d, uint32_t) {
    const DisplayConfig config = {
        &d->screen, SCREEN_WIDTH, SCREEN_HEIGHT, SCREEN_DEPTH, {SCREEN_WIDTH, SCREEN_HEIGHT, 0, 0}};
    desktop_init(&d->desktop, &config);
    demo_scene_build(&d->desktop);
}

// Over the colour window, from the middle of the screen.
void pointer_step(DemoDesk* d, uint32_t) {
    pointer_move(&d->desktop, 5, 3);
}

// The picture window lies right under the colour window, which was added last.
void window_step(DemoDesk* d, uint32_t) {
    node_move(&d->desktop, d->desktop.layer_top[2]->below, 5, 0);
}

// The drag: with the pointer on the picture window's title bar, a press, eight motions
// with the button held and the release, one event a pass of the main loop, 20 ms apart:
// well within the rate limit's three ticks.
constexpr int32_t DRAG_X = 200;
constexpr int32_t DRAG_Y = 110;
constexpr int32_t DRAG_MOTIONS[8][2] = {{5, 4}, {5, 4}, {5, 3}, {5, 4},
                                        {5, 4}, {5, 4}, {5, 3}, {5, 4}};
constexpr uint32_t DRAG_PASSES = 10;
constexpr uint64_t EVENT_GAP_US = 20000;

void drag_start(DemoDesk* d, uint32_t rate_limit) {
    desk_start(d);
    pointer_move(&d->desktop, DRAG_X - d->desktop.pointer_x, DRAG_Y - d->desktop.pointer_y);
    d->loop.drag.rate_limit = rate_limit;
}

void follow_drag_start(DemoDesk* d) {
    drag_start(d, 0);
}

void rate_limited_drag_start(DemoDesk* d) {
    drag_start(d, 1);
}

// Pass 0 presses, passes 1 to 8 move, the last releases where the last motion left it.
void drag_pass(DemoDesk* d, uint32_t pass) {
    MouseEvent event = {pass + 1 < DRAG_PASSES ? 1u : 0u, DRAG_X, DRAG_Y, 0};
    for (uint32_t i = 0; i < pass && i < 8; ++i) {
        event.x += DRAG_MOTIONS[i][0];
        event.y += DRAG_MOTIONS[i][1];
    }
    pc_advance_time_us(EVENT_GAP_US);
    queue_push(&mouse_queue, &event);
    demo_loop_pass(&d->desktop, &d->loop);
}

const BenchCase START_UP = {desk_power_on, 1, start_up, 1};
const BenchCase POINTER_MOVE = {desk_start, 1, pointer_step, 0};
const BenchCase NODE_MOVE = {desk_start, 1, window_step, 0};
const BenchCase FOLLOW_DRAG = {follow_drag_start, DRAG_PASSES, drag_pass, 0};
const BenchCase RATE_LIMITED_DRAG = {rate_limited_drag_start, DRAG_PASSES, drag_pass, 0};

enum class Method { Ours, Painter, Compositor };

const std::vector<Frame>& recording(const BenchCase* bench_case) {
    static std::map<const BenchCase*, std::vector<Frame>> recordings;
    auto found = recordings.find(bench_case);
    if (found == recordings.end()) {
        found = recordings.emplace(bench_case, case_record(&desk, *bench_case)).first;
    }
    return found->second;
}

// The case's start, and for the compositor its memory holding the screen as it starts.
void prepare(const BenchCase& bench_case, Method method) {
    bench_case.start(&desk);
    if (method == Method::Compositor) {
        compositor_compose(&desk.desktop, {{0, 0, SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1}});
    }
}

void play(const BenchCase& bench_case, const std::vector<Frame>& frames, Method method,
          bool counting) {
    static const int32_t geometry[3] = {SCREEN_WIDTH, SCREEN_HEIGHT, SCREEN_DEPTH};
    for (uint32_t i = 0; i < bench_case.frame_count; ++i) {
        if (method == Method::Ours) {
            bench_case.run_frame(&desk, i);
        } else {
            if (i == 0 && bench_case.sets_mode != 0) {
                screen_open(&desk.screen, geometry);
            }
            scene_restore(&desk.desktop, frames[i].after);
            if (method == Method::Painter) {
                painter_repaint(&desk.desktop, frames[i].damage);
            } else {
                compositor_compose(&desk.desktop, frames[i].damage);
                compositor_copy(&desk.desktop, frames[i].damage);
            }
        }
        if (counting) {
            census_end_frame();
        }
    }
}

struct Measured {
    BusCounters bus;
    CensusCounts census;
    std::vector<uint8_t> video_memory; // at the end
};

Measured measure(const BenchCase& bench_case, Method method) {
    const std::vector<Frame>& frames = recording(&bench_case);
    prepare(bench_case, method);
    pc_counters_clear();
    census_begin();
    if (method == Method::Ours) {
        desk.desktop.paint_watch = census_watch; // desktop_init keeps it for the start-up
    }
    play(bench_case, frames, method, true);
    desk.desktop.paint_watch = nullptr;
    return {pc_counters(), census_end(), desk_video_memory()};
}

void run_case(benchmark::State& state, const BenchCase* bench_case, Method method) {
    const Measured measured = measure(*bench_case, method);
    if (method != Method::Ours &&
        measured.video_memory != measure(*bench_case, Method::Ours).video_memory) {
        state.SkipWithError("the screen differs from the scene's own");
        return;
    }
    const std::vector<Frame>& frames = recording(bench_case);
    for (auto _ : state) {
        state.PauseTiming();
        prepare(*bench_case, method);
        state.ResumeTiming();
        play(*bench_case, frames, method, false);
    }
    report_bus(state, measured.bus, 1);
    state.counters["pixels_painted"] = static_cast<double>(measured.census.handed_pixels);
    state.counters["pixels_distinct"] = static_cast<double>(measured.census.distinct_pixels);
}

// Each run starts from the case's start, which takes far longer to set up than most cases
// take to run: a fixed count of runs keeps the whole measurement to seconds.
constexpr benchmark::IterationCount RUNS = 40;

bool register_cases() {
    const std::pair<const char*, const BenchCase*> cases[] = {
        {"start_up", &START_UP},
        {"pointer_move", &POINTER_MOVE},
        {"node_move", &NODE_MOVE},
        {"drag_following", &FOLLOW_DRAG},
        {"drag_rate_limited", &RATE_LIMITED_DRAG},
    };
    const std::pair<const char*, Method> methods[] = {
        {"ours", Method::Ours}, {"painter", Method::Painter}, {"compositor", Method::Compositor}};
    for (const auto& [case_name, bench_case] : cases) {
        for (const auto& [method_name, method] : methods) {
            const std::string name = std::string(case_name) + "/" + method_name;
            benchmark::RegisterBenchmark(name.c_str(), run_case, bench_case, method)
                ->Iterations(RUNS);
        }
    }
    return true;
}

const bool registered = register_cases();

} // namespace
