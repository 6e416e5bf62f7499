// The session between a host and the machine: the poll hook of every host. It delivers the
// host's steps, lets time pass, paces the frames and ends the program with Esc.
#include "host/session.h"
#include "dos/dos.h"
#include "host/output/output.h"
#include "host/script_language.h"

#include <cerrno>
#include <cstring>

/*
 * The order of delivery. The program polls at its kbhit once per pass of its loop, and
 * each such poll delivers at most one step, so the program takes every key and every mouse
 * event in the pass it arrives, before the next one comes. A program waiting in getch is
 * fed the same way, a step per poll. Once the host has quit, the session answers with Esc
 * whenever the keyboard is empty, and time stands still, as at the end of a script.
 *
 * Time passes only in a wait, a step that lasts several polls: each of them takes the
 * clock to the start of the next timer tick (the last one only to the end of the wait), and
 * nothing else is delivered until it is over. So the program's clock moves by one tick from
 * one pass to the next, never by two. The program counts ticks from its first call of
 * clock, which polls first: that poll gives the origin the ticks are counted from here, and
 * the first microsecond of each tick is rounded up so that the count there is exact.
 *
 * A script asks for its waits. For a host in real time the session makes them: whenever
 * real time has passed the start of the next tick, the next poll is a wait to exactly that
 * start, before any step. A session in real time is thus a script whose waits are written
 * as it goes, and is delivered by the same rules; the recorder writes that script down.
 */

// Fastest rate of new frames. While the bus is quiet the picture is still looked at now
// and then, since the video BIOS changes modes and colours past the bus.
constexpr uint64_t FRAME_US = 16667;
constexpr uint64_t REFRESH_US = 500000;

struct Session {
    const Host* host;
    const HostOptions* options;
    uint32_t real_time;
    uint64_t real_origin_us; // the monotonic time at which the machine's time was 0
    uint64_t wait_end_us;    // machine time at which the running wait is over
    uint32_t waiting;
    uint32_t clock_started;
    uint64_t clock_origin_us;
    HostPointer pointer; // the buttons the steps delivered hold, which the machine has
    // The steps the host handed over and the next of them to deliver.
    HostSteps steps;
    int step_at;
    uint32_t quitting;
    uint32_t failed; // a screenshot could not be written
    // What the latest kbhit or getch poll did, which the recorder needs to know.
    PollKind last_poll;
    MachineMark mark;
    uint32_t dirty; // the machine may show something the last frame did not
    uint64_t last_frame_us;
};

static Session session;

// The machine time at which the tick after the current one starts.
static uint64_t next_tick_us() {
    const uint64_t tick = dos::timer_ticks_in(pc_time_us() - session.clock_origin_us);
    return session.clock_origin_us + dos::timer_tick_start_us(tick + 1);
}

static void let_one_tick_pass() {
    uint64_t until = next_tick_us();
    if (until >= session.wait_end_us) {
        until = session.wait_end_us;
        session.waiting = 0;
    }
    pc_advance_time_us(until - pc_time_us());
}

static void begin_wait(uint64_t end_us) {
    session.wait_end_us = end_us;
    session.waiting = 1;
    let_one_tick_pass();
}

// A program that is to end gets Esc, once at a time, whenever it has taken its keys.
static void press_esc_when_empty() {
    if (pc_keys_waiting() == 0) {
        HostStep esc;
        host_key_step("esc", &esc);
        pc_key_press(esc.code);
    }
}

// A screenshot that F12 asked for gets the first free name. 0 when there is none.
static int name_screenshot(HostStep* step) {
    if (host_screenshot_name(session.options->program, step->path) < 0) {
        host_message("%s: no screenshot name free: %s", session.options->program,
                     errno == EEXIST ? "all are taken" : std::strerror(errno));
        session.failed = 1;
        return 0;
    }
    return 1;
}

static void screenshot(const HostStep* step, uint32_t named_here) {
    const int written = host_write_png(host_frame_render(), session.options->program, step->path);
    if (named_here) {
        host_output_release(step->path, written);
    }
    if (!written) {
        session.failed = 1;
    } else if (named_here) {
        char full[OUTPUT_PATH_BYTES];
        host_output_full_path(step->path, full);
        host_message("%s: wrote %s", session.options->program, full);
    }
}

static void deliver(const HostStep* given) {
    HostStep named = *given;
    const HostStep* step = &named;
    const uint32_t f12 = step->kind == StepKind::Screenshot && !step->path[0];
    if (f12 && !name_screenshot(&named)) {
        return;
    }
    host_record_step(step);
    switch (step->kind) {
    case StepKind::Move:
        pc_mouse_move_to(step->x, step->y);
        break;
    case StepKind::Down:
    case StepKind::Up:
    case StepKind::RightDown:
    case StepKind::RightUp:
        host_pointer_take(&session.pointer, step);
        pc_mouse_buttons(session.pointer.buttons);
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
            begin_wait(pc_time_us() + uint64_t{step->milliseconds} * MICROSECONDS_PER_MILLISECOND);
        }
        break;
    case StepKind::Screenshot:
        screenshot(step, f12);
        break;
    case StepKind::Quit:
        session.quitting = 1;
        press_esc_when_empty();
        break;
    }
}

// The machine time that real time has reached.
static uint64_t real_machine_us(uint64_t now_us) {
    return now_us - session.real_origin_us;
}

// A new frame when the machine may have changed and the last is old enough, or when the
// last is so old that the picture is looked at anyway.
static void pace_frames(uint64_t now_us) {
    session.dirty |= host_machine_changed(&session.mark);
    const uint64_t since_frame = now_us - session.last_frame_us;
    if ((session.dirty && since_frame >= FRAME_US) || since_frame >= REFRESH_US) {
        session.host->present(host_frame_render());
        session.dirty = 0;
        session.last_frame_us = now_us;
    }
}

// Nothing to deliver and no tick due: sleep until input comes, the next tick starts or a
// changed picture may be shown.
static void idle(uint64_t now_us) {
    uint64_t timeout_us = next_tick_us() - real_machine_us(now_us);
    if (session.host->present) {
        const uint64_t frame_due_us =
            session.last_frame_us + (session.dirty ? FRAME_US : REFRESH_US) - now_us;
        if (frame_due_us < timeout_us) {
            timeout_us = frame_due_us;
        }
    }
    session.host->wait(timeout_us);
}

// The next of the steps the host handed over, taking its next input once all are
// delivered. 0 when none waits.
static int next_step(HostStep* step) {
    if (session.step_at == session.steps.count) {
        session.steps.count = 0;
        session.step_at = 0;
        if (!session.host->next_input(&session.steps) || session.steps.count == 0) {
            return 0;
        }
    }
    *step = session.steps.step[session.step_at++];
    return 1;
}

static void session_poll(void*, PollPoint point) {
    if (point == PollPoint::Clock) {
        if (!session.clock_started) {
            session.clock_started = 1;
            session.clock_origin_us = pc_time_us();
            host_record_clock_start(session.last_poll);
        }
        return;
    }
    const uint64_t now_us = session.real_time ? host_monotonic_us() : 0;
    if (session.real_time && session.host->present) {
        pace_frames(now_us);
    }
    if (session.waiting) {
        session.last_poll = PollKind::Tick;
        let_one_tick_pass();
        return;
    }
    if (session.real_time && !session.quitting && real_machine_us(now_us) >= next_tick_us()) {
        session.last_poll = PollKind::Tick;
        begin_wait(next_tick_us());
        return;
    }
    session.last_poll = PollKind::Replayed;
    if (session.quitting) {
        press_esc_when_empty();
        return;
    }
    HostStep step;
    if (next_step(&step)) {
        deliver(&step);
        return;
    }
    session.last_poll = PollKind::Idle;
    if (session.real_time) {
        idle(now_us);
    }
}

void host_session_begin(const Host* host, const HostOptions* options) {
    session = {};
    session.host = host;
    session.options = options;
    session.real_time = host->wait != nullptr;
    // The first frame is due at the program's first poll, once it has drawn its first
    // screen, so that a window opens on that and not on the machine's power-on screen.
    if (session.real_time) {
        const uint64_t now_us = host_monotonic_us();
        session.real_origin_us = now_us - pc_time_us();
        session.dirty = 1;
        session.last_frame_us = now_us - FRAME_US;
    }
    pc_set_poll_hook(session_poll, nullptr);
}

int host_session_end() {
    pc_set_poll_hook(nullptr, nullptr);
    const int ok = !session.failed;
    session = {};
    return ok;
}
