// The keyboard over the BIOS (int 16h, enhanced functions): kbhit and getch, an extended
// key as 0 and then its scan code.
#include "realdos/realdos.h"

constexpr uint8_t KEYBOARD_INTERRUPT = 0x16;
constexpr uint32_t KEY_READ = 0x1000;
constexpr uint32_t KEY_STATUS = 0x1100;
constexpr uint32_t KEY_STORE = 0x0500;
constexpr uint32_t ZERO_FLAG = 0x40;
// The enhanced functions give the grey keys E0h where the others give 0.
constexpr uint8_t GREY_KEY = 0xE0;

// A getch that took an extended key keeps its scan code for the next.
static struct {
    uint32_t pending;
    uint8_t scan_code;
} held;

int bios_key_waiting() {
    dos::RealModeRegisters registers = {};
    registers.eax = KEY_STATUS;
    realdos_interrupt(KEYBOARD_INTERRUPT, &registers);
    return held.pending || !(registers.flags & ZERO_FLAG);
}

int bios_key_push(uint8_t code, uint8_t scan_code) {
    dos::RealModeRegisters registers = {};
    registers.eax = KEY_STORE;
    registers.ecx = uint32_t{scan_code} << 8 | code;
    realdos_interrupt(KEYBOARD_INTERRUPT, &registers);
    return static_cast<uint8_t>(registers.eax) == 0;
}

int dos::kbhit() {
    timing_poll();
    if (script_active()) {
        script_poll();
    }
    return bios_key_waiting();
}

int dos::getch() {
    timing_poll();
    while (!bios_key_waiting()) {
        if (script_active()) {
            script_poll();
        }
    }
    if (held.pending) {
        held.pending = 0;
        return held.scan_code;
    }
    dos::RealModeRegisters registers = {};
    registers.eax = KEY_READ;
    realdos_interrupt(KEYBOARD_INTERRUPT, &registers);
    const uint8_t code = static_cast<uint8_t>(registers.eax);
    const uint8_t scan_code = static_cast<uint8_t>(registers.eax >> 8);
    if (code == 0 || (code == GREY_KEY && scan_code != 0)) {
        held = {1, scan_code};
        return 0;
    }
    return code;
}
