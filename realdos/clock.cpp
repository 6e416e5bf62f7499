// clock(): 5 units of 1/91 s a BIOS timer tick, counted from the first call; under a script,
// the ticks its waits let pass.
#include "realdos/realdos.h"

constexpr uint32_t TICK_COUNT_OFFSET = 0x6C;
constexpr uint32_t TICKS_A_DAY = 0x1800B0;

uint32_t bios_ticks() {
    static const uint16_t bios_data = realdos_selector(BIOS_DATA_SEGMENT);
    uint32_t ticks;
    realdos_far_read(bios_data, TICK_COUNT_OFFSET, &ticks, sizeof ticks);
    return ticks;
}

// Past midnight the count starts again from 0.
uint32_t bios_ticks_between(uint32_t first, uint32_t last) {
    return last >= first ? last - first : last + TICKS_A_DAY - first;
}

int32_t dos::clock() {
    if (script_active()) {
        return script_clock();
    }
    static uint32_t started, first;
    const uint32_t now = bios_ticks();
    if (!started) {
        started = 1;
        first = now;
    }
    return static_cast<int32_t>(bios_ticks_between(first, now)) * dos::CLOCKS_PER_TICK;
}
