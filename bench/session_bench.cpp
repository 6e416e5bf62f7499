// The speed of the software PC under the desktop's real work: a whole painting-heavy session
// of windemo on the headless host, one pointer move, one step of a drag that follows every
// motion and one under the rate limit, and the start-up (frame_bench times the planes-to-RGB
// frame). Beside each time, the bus operations of each kind per call and all of them per
// second of the host's time, which together say how fast the model runs.
#include "host/host.h"
#include "input/input.h"
#include "pc/pc.h"
#include "windemo/windemo.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

uint64_t bus_operations(const BusCounters& bus) {
    return bus.port_writes + bus.port_reads + bus.video_reads + bus.video_writes;
}

void add_counters(BusCounters* total, const BusCounters& more) {
    total->port_writes += more.port_writes;
    total->port_reads += more.port_reads;
    total->video_reads += more.video_reads;
    total->video_writes += more.video_writes;
}

// bus holds the operations of all of the state's iterations: each kind per call, and all
// of them per second.
void report_bus(benchmark::State& state, const BusCounters& bus) {
    const auto per_call = [](uint64_t count) {
        return benchmark::Counter(static_cast<double>(count), benchmark::Counter::kAvgIterations);
    };
    state.counters["port_writes"] = per_call(bus.port_writes);
    state.counters["port_reads"] = per_call(bus.port_reads);
    state.counters["video_reads"] = per_call(bus.video_reads);
    state.counters["video_writes"] = per_call(bus.video_writes);
    state.counters["bus_ops_per_s"] =
        benchmark::Counter(static_cast<double>(bus_operations(bus)), benchmark::Counter::kIsRate);
}

/*
 * The session: Space for a drag that follows every motion, the picture window taken by its
 * title and dragged 3,000 steps round a rectangle, released; Space again, then 200 drags
 * under the rate limit, each three motions, a pause that lets the window catch up, three
 * more and the release, to and fro. Written to a file for the script host, which then ends
 * the program with Esc.
 */
std::string session_script() {
    std::string script = "key space\nmove 200 110\ndown\n";
    int32_t x = 200;
    int32_t y = 110;
    const int32_t legs[4][2] = {{3, 0}, {0, 2}, {-3, 0}, {0, -2}};
    for (int lap = 0; lap < 10; ++lap) {
        for (const auto& leg : legs) {
            for (int step = 0; step < 75; ++step) {
                x += leg[0];
                y += leg[1];
                script += "move " + std::to_string(x) + " " + std::to_string(y) + "\n";
            }
        }
    }
    script += "up\nkey space\n";
    for (int drag = 0; drag < 200; ++drag) {
        const int32_t sign = drag % 2 == 0 ? 1 : -1;
        script += "down\n";
        for (int half = 0; half < 2; ++half) {
            for (int step = 0; step < 3; ++step) {
                x += 10 * sign;
                y += 5 * sign;
                script += "move " + std::to_string(x) + " " + std::to_string(y) + "\n";
            }
            script += half == 0 ? "wait 200\n" : "up\n";
        }
    }
    return script;
}

// The path of the session's script file, written once per process.
const char* session_script_path() {
    static std::string path;
    if (path.empty()) {
        char name[] = "/tmp/session_bench_XXXXXX";
        const int fd = mkstemp(name);
        const std::string script = session_script();
        if (fd < 0 || write(fd, script.data(), script.size()) != ssize_t(script.size())) {
            std::fprintf(stderr, "session_bench: cannot write the session script\n");
            std::exit(1);
        }
        close(fd);
        path = name;
        std::atexit([] { unlink(path.c_str()); });
    }
    return path.c_str();
}

// The whole program, as its launcher runs it, on the script host. Started where no picture
// file lies, so its views show black, which costs the blit what any picture does.
void session_whole(benchmark::State& state) {
    HostOptions options = {};
    options.program = "session_bench";
    options.host = &host_script;
    options.script_path = session_script_path();
    BusCounters total = {};
    uint64_t first_run = 0;
    for (auto _ : state) {
        pc_reset();
        int exit_code = 0;
        if (!host_script.open(&options, &exit_code)) {
            state.SkipWithError("the script host refused the session");
            return;
        }
        host_session_begin(&host_script, &options);
        dos::main();
        host_session_end();
        host_script.close();
        // Every run must do the same work, or the times would not compare.
        const uint64_t operations = bus_operations(pc_counters());
        first_run = first_run != 0 ? first_run : operations;
        if (operations != first_run) {
            state.SkipWithError("a run made other bus traffic than the first");
            return;
        }
        add_counters(&total, pc_counters());
    }
    report_bus(state, total);
}
BENCHMARK(session_whole)->Unit(benchmark::kMillisecond);

Screen screen;
Desktop desktop;
DemoLoop loop;

// The program's start-up: the machine powered on, the screen opened, the mouse connected
// and the scene built.
void start_demo() {
    pc_reset();
    std::memset(&screen, 0, sizeof screen);
    std::memset(&desktop, 0, sizeof desktop);
    const DisplayConfig config = {&screen, 640, 480, 4, {640, 480, 0, 0}};
    desktop_init(&desktop, &config);
    mouse_open(&desktop);
    demo_scene_build(&desktop);
}

void session_start_up(benchmark::State& state) {
    BusCounters total = {};
    for (auto _ : state) {
        start_demo();
        add_counters(&total, pc_counters());
    }
    report_bus(state, total);
}
BENCHMARK(session_start_up)->Unit(benchmark::kMillisecond);

// One pass of the main loop with one mouse event waiting, as the driver's handler queues it.
void pass_with_event(uint32_t buttons, int32_t x, int32_t y) {
    const MouseEvent event = {buttons, x, y, 0};
    queue_push(&mouse_queue, &event);
    demo_loop_pass(&desktop, &loop);
}

// The pointer one pixel right and back from (x, y): over the bare desktop, or where its
// rows cover the colour window's labels above the picture window, the most nodes below it.
void session_pointer_move(benchmark::State& state, int32_t x, int32_t y) {
    start_demo();
    loop = {};
    pass_with_event(0, x, y);
    pc_counters_clear();
    int32_t dx = 1;
    for (auto _ : state) {
        pass_with_event(0, x + dx, y);
        dx ^= 1;
    }
    report_bus(state, pc_counters());
}
BENCHMARK_CAPTURE(session_pointer_move, desktop, 560, 440)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(session_pointer_move, windows, 200, 200)->Unit(benchmark::kMicrosecond);

// A drag of the picture window, taken by its title, moved three pixels right and two down
// and back: following every motion, pointer, outline and window at each step; or under the
// rate limit, the window held back while the clock stands, pointer and outline only.
void session_drag_step(benchmark::State& state, uint32_t rate_limit) {
    start_demo();
    loop = {};
    loop.drag.rate_limit = rate_limit;
    pass_with_event(1, 200, 110);
    pc_counters_clear();
    int32_t step = 1;
    for (auto _ : state) {
        pass_with_event(1, step != 0 ? 203 : 200, step != 0 ? 112 : 110);
        step ^= 1;
    }
    report_bus(state, pc_counters());
}
void session_follow_drag_step(benchmark::State& state) {
    session_drag_step(state, 0);
}
void session_rate_drag_step(benchmark::State& state) {
    session_drag_step(state, 1);
}
BENCHMARK(session_follow_drag_step)->Unit(benchmark::kMicrosecond);
BENCHMARK(session_rate_drag_step)->Unit(benchmark::kMicrosecond);

} // namespace
