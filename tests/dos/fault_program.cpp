// A DOS program that traps: it connects a real-mode callback to the mouse driver, as
// windemo does, switches to mode 12h and then writes through a selector past the end of the
// descriptor table, whose load raises a general protection fault. The loader must report it, leave
// no handler behind and give DOS back in text mode.
#include "dos/dos.h"

static dos::RealModeCallback callback;
static dos::RealModeRegisters callback_registers;

static void ignore_event(dos::RealModeRegisters*) {}

static void interrupt(uint8_t number, uint16_t ax, uint16_t cx, uint16_t dx, uint16_t es) {
    dos::RealModeRegisters registers = {};
    registers.eax = ax;
    registers.ecx = cx;
    registers.edx = dx;
    registers.es = es;
    dos::dpmi_simulate_interrupt(number, &registers);
}

int dos::main() {
    callback.procedure = ignore_event;
    callback.code_selector = dos::code_selector();
    if (dos::dpmi_allocate_callback(&callback, &callback_registers)) {
        interrupt(0x33, 0x000C, 0x007F, callback.real_mode_offset, callback.real_mode_segment);
    }
    interrupt(0x10, 0x0012, 0, 0, 0);
    constexpr uint16_t NO_SUCH_SELECTOR = 0xFFF8;
    dos::far_write8(NO_SUCH_SELECTOR, 0, 1);
    return 0;
}
