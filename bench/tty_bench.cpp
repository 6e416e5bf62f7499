// The bytes the terminal host sends for windemo's picture over a link: the whole program
// runs a fixed script on the headless host's clock, and at each of the script's screenshot
// lines the terminal host draws the frame on a 160x61 pseudo-terminal of 256 colours,
// whose other end counts what arrives. Reported per call: the first frame, and one step of
// a drag of the picture window by its title (the outline and the pointer move).
#include "dos/dos.h"
#include "host/host.h"
#include "host/tty/tty.h"

#include <benchmark/benchmark.h>
#include <curses.h>
#include <pty.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace {

constexpr int COLUMNS = 160;
constexpr int ROWS = 61;
constexpr int DRAG_STEPS = 8;
// Ends each frame's bytes on the pty: the picture's sequences never hold a NUL.
constexpr char END_OF_FRAME = '\0';

// The pty's far side: counts bytes until the end of a frame, then hands the count over.
struct CountingPty {
    int master;
    int slave;
    std::mutex lock;
    std::condition_variable ended;
    uint64_t counted;
    uint64_t frames_ended;
};

CountingPty pty;

void count_bytes() {
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(pty.master, buffer, sizeof buffer);
        if (got <= 0) {
            return;
        }
        std::lock_guard<std::mutex> hold(pty.lock);
        for (ssize_t i = 0; i < got; i++) {
            if (buffer[i] == END_OF_FRAME) {
                pty.frames_ended++;
                pty.ended.notify_all();
            } else {
                pty.counted++;
            }
        }
    }
}

// The bytes the frame's drawing sent. full: the first frame, on a screen of unknown content.
uint64_t draw_counted(const Picture* frame, int full) {
    std::unique_lock<std::mutex> hold(pty.lock);
    const uint64_t before = pty.counted;
    const uint64_t frames = pty.frames_ended;
    hold.unlock();
    tty_picture_draw(frame, full);
    if (write(STDOUT_FILENO, &END_OF_FRAME, 1) != 1) {
        std::abort();
    }
    hold.lock();
    pty.ended.wait(hold, [&] { return pty.frames_ended > frames; });
    return pty.counted - before;
}

// The script: the start-up, then the picture window taken by its title and moved a step at
// a time, each step drawn after the program has had time to show it.
std::string drag_script() {
    std::string script =
        "wait 1000\nscreenshot frame.png\nmove 200 110\ndown\nwait 100\nscreenshot frame.png\n";
    for (int step = 1; step <= DRAG_STEPS; step++) {
        script += "move " + std::to_string(200 + 6 * step) + " " + std::to_string(110 + 4 * step) +
                  "\nwait 100\nscreenshot frame.png\n";
    }
    return script + "up\n";
}

struct Counts {
    uint64_t frames;
    uint64_t first_frame;
    uint64_t drag_steps;
};

Counts counts;

// The headless host's steps, but a screenshot line draws the frame on the terminal instead.
int next_input_drawing(HostSteps* steps) {
    while (host_script.next_input(steps)) {
        if (steps->step[steps->count - 1].kind != StepKind::Screenshot) {
            return 1;
        }
        steps->count--;
        const uint64_t bytes = draw_counted(host_frame_render(), counts.frames == 0);
        if (counts.frames == 0) {
            counts.first_frame = bytes;
        } else if (counts.frames >= 2) {
            counts.drag_steps += bytes;
        }
        counts.frames++;
    }
    return 0;
}

void tty_bytes(benchmark::State& state) {
    char script_path[] = "/tmp/tty_bench_XXXXXX";
    const int fd = mkstemp(script_path);
    const std::string script = drag_script();
    const winsize size = {ROWS, COLUMNS, 0, 0};
    if (fd < 0 || write(fd, script.data(), script.size()) != ssize_t(script.size()) ||
        openpty(&pty.master, &pty.slave, nullptr, nullptr, &size) != 0 ||
        chdir(WINDEMO_DIR) != 0) {
        state.SkipWithError("cannot set up the script, the pty or the picture's folder");
        return;
    }
    close(fd);
    std::thread counter(count_bytes);
    const int saved_stdout = dup(STDOUT_FILENO);
    dup2(pty.slave, STDOUT_FILENO);
    FILE* terminal = fdopen(dup(pty.slave), "r+");
    SCREEN* screen = newterm("xterm-256color", terminal, terminal);
    set_term(screen);
    tty_picture_init(TtyColours::Palette256, 1, "windemo", "Esc quits, Space drag mode");

    const Host drawing = {"tty_bench", host_script.open, next_input_drawing, nullptr, nullptr,
                          host_script.close};
    HostOptions options = {};
    options.program = "tty_bench";
    options.host = &drawing;
    options.script_path = script_path;
    Counts total = {};
    for (auto _ : state) {
        counts = {};
        pc_reset();
        int exit_code = 0;
        if (!drawing.open(&options, &exit_code)) {
            state.SkipWithError("the script host refused the script");
            break;
        }
        host_session_begin(&drawing, &options);
        dos::main();
        host_session_end();
        drawing.close();
        total.first_frame += counts.first_frame;
        total.drag_steps += counts.drag_steps;
    }

    endwin();
    delscreen(screen);
    std::fclose(terminal);
    dup2(saved_stdout, STDOUT_FILENO);
    close(saved_stdout);
    close(pty.slave);
    close(pty.master);
    counter.join();
    unlink(script_path);
    const auto per_call = [](uint64_t count, double share) {
        return benchmark::Counter(static_cast<double>(count) * share,
                                  benchmark::Counter::kAvgIterations);
    };
    state.counters["first_frame_bytes"] = per_call(total.first_frame, 1);
    state.counters["drag_step_bytes"] = per_call(total.drag_steps, 1.0 / DRAG_STEPS);
}
BENCHMARK(tty_bytes)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
