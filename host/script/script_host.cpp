// The headless host: runs the program on a virtual clock, fed by the steps of a script,
// and shows nothing, so that a run is the same every time.
#include "host/host.h"
#include "host/script/script.h"

#include <cstdio>

/*
 * The order of delivery. The program polls at its kbhit once per pass of its loop, and
 * each such poll delivers at most one step, so the program takes every key and every mouse
 * event in the pass it arrives, before the next one comes. A program waiting in getch is
 * fed the same way, a step per poll. Once the steps are used up the host answers with Esc
 * whenever the keyboard is empty.
 *
 * Time passes only in a wait, a step that lasts several passes: each of them takes the
 * virtual clock to the start of the next timer tick (the last one only to the end of the
 * wait), and nothing else is delivered until it is over. So the program's clock moves by
 * one tick from one pass to the next, never by two. The program counts ticks from its
 * first call of clock, which polls first: that poll gives the origin the ticks are counted
 * from here, and the first microsecond of each tick is rounded up so that the count there
 * is exact.
 */

constexpr uint64_t MICROSECONDS_PER_SECOND = 1000000;

struct ScriptState {
    std::vector<ScriptStep> steps;
    size_t next;
    uint64_t wait_end_us; // virtual time at which the running wait is over
    uint32_t waiting;
    uint32_t clock_started;
    uint64_t clock_origin_us;
    uint32_t buttons;
    uint32_t failed; // a screenshot could not be written
};

static ScriptState state;
static Picture picture;

// The first whole microsecond of tick number tick, counted from the origin.
static uint64_t tick_start_us(uint64_t tick) {
    return (tick * TIMER_DIVISOR * MICROSECONDS_PER_SECOND + TIMER_INPUT_HZ - 1) / TIMER_INPUT_HZ;
}

static void let_one_tick_pass() {
    const uint64_t now = pc_time_us();
    const uint64_t since_origin = now - state.clock_origin_us;
    const uint64_t tick = since_origin * TIMER_INPUT_HZ / (TIMER_DIVISOR * MICROSECONDS_PER_SECOND);
    uint64_t until = state.clock_origin_us + tick_start_us(tick + 1);
    if (until >= state.wait_end_us) {
        until = state.wait_end_us;
        state.waiting = 0;
    }
    pc_advance_time_us(until - now);
}

static void deliver(const ScriptStep* step) {
    switch (step->kind) {
    case StepKind::Move:
        pc_mouse_move_to(step->x, step->y);
        break;
    case StepKind::Down:
        state.buttons |= 1;
        pc_mouse_buttons(state.buttons);
        break;
    case StepKind::Up:
        state.buttons &= ~1u;
        pc_mouse_buttons(state.buttons);
        break;
    case StepKind::RightDown:
        state.buttons |= 2;
        pc_mouse_buttons(state.buttons);
        break;
    case StepKind::RightUp:
        state.buttons &= ~2u;
        pc_mouse_buttons(state.buttons);
        break;
    case StepKind::Key:
        if (step->extended) {
            pc_key_press_extended(step->code);
        } else {
            pc_key_press(step->code);
        }
        break;
    case StepKind::Wait:
        if (step->milliseconds > 0) {
            state.wait_end_us = pc_time_us() + uint64_t{step->milliseconds} * 1000;
            state.waiting = 1;
            let_one_tick_pass();
        }
        break;
    case StepKind::Screenshot:
        pc_render(&picture);
        if (!script_write_png(&picture, step->path.c_str())) {
            state.failed = 1;
        }
        break;
    }
}

static void script_poll(void*, PollPoint point) {
    if (point == PollPoint::Clock) {
        if (!state.clock_started) {
            state.clock_started = 1;
            state.clock_origin_us = pc_time_us();
        }
        return;
    }
    if (state.waiting) {
        let_one_tick_pass();
    } else if (state.next < state.steps.size()) {
        deliver(&state.steps[state.next++]);
    } else if (pc_keys_waiting() == 0) {
        pc_key_press(27);
    }
}

static int script_open(const HostOptions* options) {
    state = {};
    return script_load(options->script_path, &state.steps);
}

static int script_close() {
    const int ok = !state.failed;
    state = {};
    return ok;
}

const Host host_script = {"script", script_open, script_poll, script_close};
