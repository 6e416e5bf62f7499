// windemo's start-up and main loop on a fresh machine, fed by the headless host from a script
// inside this process, as the fuzz target, the load tests and the soak run it. The host here
// stands between the session and the script host: it can see (and change) each step before
// it is delivered, and it holds the script's end back, so that the scene can be looked at
// before the Esc that ends the program.
#pragma once

#include "host/host.h"
#include "input/input.h"
#include "pc/pc.h"
#include "windemo/windemo.h"

#include <cstdint>

// Sees each step of the script before the session delivers it, and may change it.
using StepWatch = void (*)(HostStep* step);

struct ScriptDemo {
    Screen screen;
    Desktop desktop;
    DemoLoop loop;
    HostOptions options;
    StepWatch watch;
    uint32_t script_over;   // the script has given its last step; its Quit waits
    uint32_t quit_released; // the Quit goes through: the program gets Esc
    uint32_t ended;         // the loop has ended at an Esc
    uint64_t passes;
};

// The demo's start-up as its entry makes it, on a machine that is on, with the picture as it
// stands: the desktop, the mouse, the scene.
inline void demo_start(Screen* screen, Desktop* desktop, DemoLoop* loop) {
    const DisplayConfig config = {screen, 640, 480, 4, {640, 480, 0, 0}};
    desktop_init(desktop, &config);
    loop->mouse_ok = static_cast<uint32_t>(mouse_open(desktop));
    demo_scene_build(desktop);
}

// The demo that runs; the host's functions reach it here.
inline ScriptDemo* running_demo;

inline int script_demo_next_input(HostSteps* steps) {
    ScriptDemo* demo = running_demo;
    HostStep step = {};
    if (demo->quit_released) {
        step.kind = StepKind::Quit;
        host_steps_add(steps, &step);
        return 1;
    }
    HostSteps line = {};
    if (demo->script_over || !host_script.next_input(&line)) {
        return 0;
    }
    step = line.step[0];
    if (step.kind == StepKind::Quit) {
        demo->script_over = 1;
        return 0;
    }
    if (demo->watch) {
        demo->watch(&step);
    }
    host_steps_add(steps, &step);
    return 1;
}

inline const Host script_demo_host = {"script demo", host_script.open, script_demo_next_input,
                                      nullptr,       nullptr,          host_script.close};

// Powers the machine on, opens the script host on the script at path and starts the demo.
// 1 when the host took the script; 0 after its message, and then nothing runs.
inline int script_demo_open(ScriptDemo* demo, const char* path, StepWatch watch) {
    *demo = {};
    demo->watch = watch;
    demo->options.program = "windemo";
    demo->options.host = &host_script;
    demo->options.script_path = path;
    pc_reset();
    int exit_code = 0;
    if (!script_demo_host.open(&demo->options, &exit_code)) {
        return 0;
    }
    running_demo = demo;
    host_session_begin(&script_demo_host, &demo->options);
    demo_start(&demo->screen, &demo->desktop, &demo->loop);
    return 1;
}

// One pass of the main loop. 0 once the script is over or the loop has ended.
inline int script_demo_pass(ScriptDemo* demo) {
    if (demo->script_over || demo->ended) {
        return 0;
    }
    demo->ended = demo_loop_pass(&demo->desktop, &demo->loop) == 0;
    ++demo->passes;
    return !demo->script_over && !demo->ended;
}

// Ends the run: when the script is over, lets its Quit through and runs the loop to the Esc
// that follows; then gives back the session and the host. 1 when every step went through
// and a script that was over ended the program.
inline int script_demo_close(ScriptDemo* demo) {
    if (demo->script_over && !demo->ended) {
        demo->quit_released = 1;
        demo->ended = demo_loop_pass(&demo->desktop, &demo->loop) == 0;
    }
    int ok = demo->ended || !demo->script_over;
    ok &= host_session_end();
    ok &= script_demo_host.close();
    running_demo = nullptr;
    return ok;
}
