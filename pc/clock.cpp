// Time: the host's account of how much has passed, and the runtime's clock, which counts
// BIOS timer ticks of it from its own first call.
#include "pc/machine.h"

struct Clock {
    uint64_t now_us;
    uint64_t start_us;
    uint32_t started;
};

static Clock clock_state;

void clock_reset() {
    clock_state = {};
}

void pc_advance_time_us(uint64_t microseconds) {
    clock_state.now_us += microseconds;
}

uint64_t pc_time_us() {
    return clock_state.now_us;
}

// The first call starts the count after its poll, so it reads 0.
int32_t dos::clock() {
    machine_poll(PollPoint::Clock);
    if (!clock_state.started) {
        clock_state.started = 1;
        clock_state.start_us = clock_state.now_us;
    }
    return static_cast<int32_t>(dos::timer_ticks_in(clock_state.now_us - clock_state.start_us) *
                                dos::CLOCKS_PER_TICK);
}
