// The DPMI host: selectors for real-mode segments, simulated real-mode interrupts, and
// real-mode callbacks that run a protected-mode procedure and return with a far return.
#include "pc/machine.h"

#include <array>

// The program runs flat: its code selector, like every selector not handed out by 0002h,
// has base 0.
static constexpr uint16_t CODE_SELECTOR = 0x000F;

// Selectors from 0002h are LDT entries with privilege 3, the first at index 16.
static constexpr uint16_t FIRST_SEGMENT_SELECTOR = 0x0087;
static constexpr uint16_t SELECTOR_STEP = 8;
static constexpr int SEGMENT_SELECTOR_COUNT = 32;

// The host's real-mode code segment holds one entry stub per callback, 16 bytes apart, the
// first at offset 0010h, so no callback sits at 0000:0000 or at offset 0.
static constexpr uint16_t CALLBACK_SEGMENT = 0x0C00;
static constexpr uint16_t CALLBACK_STEP_BYTES = 0x10;
static constexpr int CALLBACK_COUNT = 16;

// The real-mode stack the host lends to a caller that passes SS:SP = 0:0, as 0300h does,
// in conventional memory just above the callbacks.
static constexpr uint16_t HOST_STACK_SEGMENT = 0x0C40;
static constexpr uint16_t HOST_STACK_BYTES = 512;

struct SegmentSelector {
    uint16_t segment;
    uint32_t in_use;
};

struct CallbackSlot {
    dos::CallbackProcedure procedure;
    dos::RealModeRegisters* registers;
    uint32_t in_use;
};

static std::array<SegmentSelector, SEGMENT_SELECTOR_COUNT> segment_selectors;
// The selector looked up last and its segment: a program draws through one selector, so
// nearly every access finds it here. The key is the selector with bit 16 set, so that an
// empty record (key 0) matches none. Handing out a descriptor empties it.
static constexpr uint32_t LOOKUP_KEY_BIT = 0x10000;
static struct {
    uint32_t key;
    SelectorSegment segment;
} last_lookup;
static std::array<CallbackSlot, CALLBACK_COUNT> callbacks;
// The lowest stack offset in use by callbacks still running; nested calls go below it.
static uint16_t host_stack_top;

void dpmi_reset() {
    segment_selectors = {};
    last_lookup = {};
    callbacks = {};
    host_stack_top = HOST_STACK_BYTES;
}

uint16_t dos::code_selector() {
    return CODE_SELECTOR;
}

int dos::dpmi_segment_to_selector(uint16_t segment, uint16_t* selector) {
    int free_index = -1;
    for (int i = 0; i < SEGMENT_SELECTOR_COUNT; ++i) {
        if (segment_selectors[i].in_use && segment_selectors[i].segment == segment) {
            *selector = static_cast<uint16_t>(FIRST_SEGMENT_SELECTOR + i * SELECTOR_STEP);
            return 1;
        }
        if (!segment_selectors[i].in_use && free_index < 0) {
            free_index = i;
        }
    }
    if (free_index < 0) {
        return 0; // 8011h: no descriptor left
    }
    segment_selectors[free_index] = {segment, 1};
    last_lookup = {};
    *selector = static_cast<uint16_t>(FIRST_SEGMENT_SELECTOR + free_index * SELECTOR_STEP);
    return 1;
}

// The entry of a selector that 0002h handed out, or -1 for any other selector.
static int segment_selector_index(uint16_t selector) {
    const int index = (selector - FIRST_SEGMENT_SELECTOR) / SELECTOR_STEP;
    if (selector < FIRST_SEGMENT_SELECTOR || (selector - FIRST_SEGMENT_SELECTOR) % SELECTOR_STEP ||
        index >= SEGMENT_SELECTOR_COUNT || !segment_selectors[index].in_use) {
        return -1;
    }
    return index;
}

SelectorSegment dpmi_selector_segment(uint16_t selector) {
    if (last_lookup.key == (selector | LOOKUP_KEY_BIT)) {
        return last_lookup.segment;
    }
    const int index = segment_selector_index(selector);
    const SelectorSegment segment =
        index < 0
            ? SelectorSegment{0, 0xFFFFFFFF}
            : SelectorSegment{static_cast<uint32_t>(segment_selectors[index].segment) * 16, 0xFFFF};
    last_lookup = {selector | LOOKUP_KEY_BIT, segment};
    return segment;
}

// The interrupt sees the structure's registers and returns its own in it; CS:IP and SS:SP
// belong to the caller and come back as they went in.
int dos::dpmi_simulate_interrupt(uint8_t number, RealModeRegisters* registers) {
    const uint16_t ip = registers->ip, cs = registers->cs;
    const uint16_t sp = registers->sp, ss = registers->ss;
    switch (number) {
    case 0x10:
        bios_video_interrupt(registers);
        break;
    case 0x33:
        mouse_driver_interrupt(registers);
        break;
    default:
        break; // no handler: the vector points at an IRET
    }
    registers->ip = ip;
    registers->cs = cs;
    registers->sp = sp;
    registers->ss = ss;
    return 1;
}

static int callback_index(uint16_t segment, uint16_t offset) {
    if (segment != CALLBACK_SEGMENT || offset % CALLBACK_STEP_BYTES) {
        return -1;
    }
    const int index = offset / CALLBACK_STEP_BYTES - 1;
    if (index < 0 || index >= CALLBACK_COUNT || !callbacks[index].in_use) {
        return -1;
    }
    return index;
}

// A callback whose procedure could not run under the program's code selector is refused
// here rather than handed out to fault on its first call.
int dos::dpmi_allocate_callback(RealModeCallback* callback, RealModeRegisters* registers) {
    if (!callback->procedure || callback->code_selector != CODE_SELECTOR || !registers) {
        return 0;
    }
    for (int i = 0; i < CALLBACK_COUNT; ++i) {
        if (!callbacks[i].in_use) {
            callbacks[i] = {callback->procedure, registers, 1};
            callback->real_mode_segment = CALLBACK_SEGMENT;
            callback->real_mode_offset = static_cast<uint16_t>((i + 1) * CALLBACK_STEP_BYTES);
            return 1;
        }
    }
    return 0; // 8015h: all callbacks in use
}

int dos::dpmi_free_callback(RealModeCallback* callback) {
    const int index = callback_index(callback->real_mode_segment, callback->real_mode_offset);
    if (index < 0) {
        return 0; // 8024h: not a callback address
    }
    callbacks[index] = {};
    return 1;
}

static uint32_t linear(uint16_t segment, uint16_t offset) {
    return static_cast<uint32_t>(segment) * 16 + offset;
}

static void stack_write16(uint16_t segment, uint16_t offset, uint16_t value) {
    bus_memory_write(linear(segment, offset), static_cast<uint8_t>(value));
    bus_memory_write(linear(segment, static_cast<uint16_t>(offset + 1)),
                     static_cast<uint8_t>(value >> 8));
}

static uint16_t stack_read16(uint16_t segment, uint16_t offset) {
    return static_cast<uint16_t>(bus_memory_read(linear(segment, offset)) |
                                 bus_memory_read(linear(segment, static_cast<uint16_t>(offset + 1)))
                                     << 8);
}

/*
 * A far call from real mode to a callback address, as the mouse driver makes it:
 * 1. the call pushes the caller's CS and then IP (the address to return to) at SS:SP;
 * 2. the host copies the caller's registers, CS:IP now the callback's own address, into
 *    the callback's structure and runs the procedure with it;
 * 3. the far-return wrapper pops IP and CS from SS:SP as the structure now gives them and
 *    adds 4 to SP;
 * 4. real mode resumes with the structure's registers, which go back to the caller.
 * The procedure may change any register, as a handler called by far call may.
 * A caller with SS:SP = 0:0 runs on the host's stack and, when the stack balances, gets
 * 0:0 back.
 */
void dpmi_call_callback(uint16_t segment, uint16_t offset, dos::RealModeRegisters* registers) {
    const int index = callback_index(segment, offset);
    if (index < 0) {
        return;
    }
    const CallbackSlot slot = callbacks[index];
    const int lent_stack = registers->ss == 0 && registers->sp == 0;
    const uint16_t saved_stack_top = host_stack_top;
    dos::RealModeRegisters call = *registers;
    if (lent_stack) {
        call.ss = HOST_STACK_SEGMENT;
        call.sp = host_stack_top;
    }
    call.sp = static_cast<uint16_t>(call.sp - 2);
    stack_write16(call.ss, call.sp, call.cs);
    call.sp = static_cast<uint16_t>(call.sp - 2);
    stack_write16(call.ss, call.sp, call.ip);
    call.cs = segment;
    call.ip = offset;
    if (lent_stack) {
        host_stack_top = call.sp;
    }

    *slot.registers = call;
    slot.procedure(slot.registers);
    call = *slot.registers;

    call.ip = stack_read16(call.ss, call.sp);
    call.cs = stack_read16(call.ss, static_cast<uint16_t>(call.sp + 2));
    call.sp = static_cast<uint16_t>(call.sp + 4);
    if (lent_stack) {
        host_stack_top = saved_stack_top;
        if (call.ss == HOST_STACK_SEGMENT && call.sp == saved_stack_top) {
            call.ss = 0;
            call.sp = 0;
        }
    }
    *registers = call;
}
