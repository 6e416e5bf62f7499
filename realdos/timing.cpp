// --time: start-up and the script's steps timed by the BIOS timer's tick count, which the
// runtime reads from memory, so that the program's ports and video memory see nothing of it.
#include "realdos/realdos.h"

#include "host/vocabulary.h"

/*
 * A tick is about 55 ms; a span is timed to a small part of one. Its start waits for the
 * next tick to begin and is that tick. Its end counts the turns of a loop that reads the
 * tick count until the next tick begins, then the turns over the whole tick after it: the
 * end lies that share of a tick before the start of the tick it waited for. Both waits lie
 * outside the span, after the program's last step in it or before its first.
 */
// Times in the timer's input clocks from midnight's tick 0, TIMER_DIVISOR of them a tick.
static struct {
    uint32_t on;
    uint64_t start;
    uint64_t first_poll;
    uint32_t polled;
    uint64_t first_step;
    uint32_t steps;
    uint64_t script_over;
    uint32_t over;
} timing;

static uint32_t turns_to_next_tick(uint32_t* tick) {
    const uint32_t from = bios_ticks();
    uint32_t turns = 0;
    while ((*tick = bios_ticks()) == from) {
        ++turns;
    }
    return turns;
}

static uint64_t tick_begun() {
    uint32_t tick;
    turns_to_next_tick(&tick);
    return tick * dos::TIMER_DIVISOR;
}

static uint64_t now() {
    uint32_t tick, after;
    const uint64_t left = turns_to_next_tick(&tick);
    const uint64_t whole = turns_to_next_tick(&after);
    const uint64_t share = whole ? (left < whole ? left : whole) * dos::TIMER_DIVISOR / whole : 0;
    return tick * dos::TIMER_DIVISOR - share;
}

void timing_start() {
    timing = {};
    timing.on = 1;
    timing.start = tick_begun();
}

void timing_poll() {
    if (timing.on && !timing.polled) {
        timing.polled = 1;
        timing.first_poll = now();
    }
}

void timing_step() {
    if (timing.on && !timing.over && timing.steps++ == 0) {
        timing.first_step = tick_begun();
    }
}

void timing_script_over() {
    if (timing.on && timing.steps && !timing.over) {
        timing.over = 1;
        timing.script_over = now();
    }
}

// The span in microseconds; past midnight the tick count starts again from 0.
static uint64_t span_us(uint64_t from, uint64_t to) {
    const uint64_t ticks = bios_ticks_between(static_cast<uint32_t>(from / dos::TIMER_DIVISOR),
                                              static_cast<uint32_t>(to / dos::TIMER_DIVISOR));
    const uint64_t clocks =
        ticks * dos::TIMER_DIVISOR + to % dos::TIMER_DIVISOR - from % dos::TIMER_DIVISOR;
    return clocks * dos::MICROSECONDS_PER_SECOND / dos::TIMER_INPUT_HZ;
}

void timing_report() {
    if (!timing.on || !timing.polled) {
        return;
    }
    const unsigned long long start_up = span_us(timing.start, timing.first_poll);
    if (timing.over) {
        host_message(
            "time: start-up %llu us, %u steps %llu us", start_up, timing.steps,
            static_cast<unsigned long long>(span_us(timing.first_step, timing.script_over)));
    } else {
        host_message("time: start-up %llu us", start_up);
    }
}
