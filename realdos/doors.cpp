// The doors of dos/dos.h as instructions: ports by IN and OUT, far memory through FS, which
// nothing else uses and which is loaded only when the selector changes, and DPMI by int 31h.
#include "realdos/realdos.h"

constexpr uint16_t DPMI_SEGMENT_TO_SELECTOR = 0x0002;
constexpr uint16_t DPMI_SIMULATE_INTERRUPT = 0x0300;
constexpr uint16_t DPMI_CALL_FAR = 0x0301;
constexpr uint16_t DPMI_ALLOCATE_CALLBACK = 0x0303;
constexpr uint16_t DPMI_FREE_CALLBACK = 0x0304;
constexpr uint32_t CARRY = 1;

void dos::port_out8(uint16_t port, uint8_t value) {
    asm volatile("outb %0, %1" : : "a"(value), "Nd"(port));
}

void dos::port_out16(uint16_t port, uint16_t value) {
    asm volatile("outw %0, %1" : : "a"(value), "Nd"(port));
}

uint8_t dos::port_in8(uint16_t port) {
    uint8_t value;
    asm volatile("inb %1, %0" : "=a"(value) : "Nd"(port));
    return value;
}

// Reading FS costs nothing; loading it costs a descriptor fetch, so it is loaded only when
// the selector differs. An interrupt gives FS back as it found it.
static void use_selector(uint16_t selector) {
    uint16_t loaded;
    asm volatile("movw %%fs, %0" : "=r"(loaded));
    if (loaded != selector) {
        asm volatile("movw %0, %%fs" : : "r"(selector));
    }
}

uint8_t dos::far_read8(uint16_t selector, uint32_t offset) {
    use_selector(selector);
    uint8_t value;
    asm volatile("movb %%fs:(%1), %0" : "=q"(value) : "r"(offset) : "memory");
    return value;
}

void dos::far_write8(uint16_t selector, uint32_t offset, uint8_t value) {
    use_selector(selector);
    asm volatile("movb %0, %%fs:(%1)" : : "q"(value), "r"(offset) : "memory");
}

void dos::far_write_string(uint16_t selector, uint32_t offset, const uint8_t* bytes,
                           uint32_t count) {
    realdos_far_write(selector, offset, bytes, count);
}

// ES is the program's data selector everywhere else, so it is given back at once.
void realdos_far_write(uint16_t selector, uint32_t offset, const void* from, uint32_t count) {
    asm volatile("pushl %%es\n\tmovw %w3, %%es\n\tcld\n\trep movsb\n\tpopl %%es"
                 : "+S"(from), "+D"(offset), "+c"(count)
                 : "r"(selector)
                 : "memory");
}

void realdos_far_read(uint16_t selector, uint32_t offset, void* to, uint32_t count) {
    asm volatile("pushl %%ds\n\tmovw %w3, %%ds\n\tcld\n\trep movsb\n\tpopl %%ds"
                 : "+S"(offset), "+D"(to), "+c"(count)
                 : "r"(selector)
                 : "memory");
}

uint16_t dos::code_selector() {
    uint16_t selector;
    asm volatile("movw %%cs, %0" : "=r"(selector));
    return selector;
}

int dos::dpmi_segment_to_selector(uint16_t segment, uint16_t* selector) {
    uint32_t eax = DPMI_SEGMENT_TO_SELECTOR, flags;
    asm volatile("int $0x31\n\tpushfl\n\tpopl %1" : "+a"(eax), "=r"(flags) : "b"(segment) : "cc");
    if (flags & CARRY) {
        return 0;
    }
    *selector = static_cast<uint16_t>(eax);
    return 1;
}

uint16_t realdos_selector(uint16_t segment) {
    uint16_t selector = 0;
    dos::dpmi_segment_to_selector(segment, &selector);
    return selector;
}

uint32_t realdos_interrupt(uint8_t number, dos::RealModeRegisters* registers) {
    uint32_t eax = DPMI_SIMULATE_INTERRUPT;
    asm volatile("int $0x31" : "+a"(eax) : "b"(number), "c"(0), "D"(registers) : "cc", "memory");
    return static_cast<uint32_t>(registers->flags) & CARRY;
}

// The script watches the mouse calls it stands in for.
int dos::dpmi_simulate_interrupt(uint8_t number, RealModeRegisters* registers) {
    constexpr uint8_t MOUSE_INTERRUPT = 0x33;
    if (number == MOUSE_INTERRUPT) {
        script_watch_mouse(registers);
    }
    realdos_interrupt(number, registers);
    return 1;
}

void realdos_far_call(uint16_t segment, uint16_t offset, dos::RealModeRegisters* registers) {
    registers->cs = segment;
    registers->ip = offset;
    registers->ss = 0;
    registers->sp = 0;
    uint32_t eax = DPMI_CALL_FAR;
    asm volatile("int $0x31" : "+a"(eax) : "b"(0), "c"(0), "D"(registers) : "cc", "memory");
}

// DS:ESI names the procedure: DS is loaded with its code selector for the call.
int dos::dpmi_allocate_callback(RealModeCallback* callback, RealModeRegisters* registers) {
    uint32_t eax = DPMI_ALLOCATE_CALLBACK, flags, ecx, edx;
    asm volatile("pushl %%ds\n\tmovw %w6, %%ds\n\tint $0x31\n\tpopl %%ds\n\tpushfl\n\tpopl %1"
                 : "+a"(eax), "=r"(flags), "=c"(ecx), "=d"(edx)
                 : "S"(callback->procedure), "D"(registers), "r"(callback->code_selector)
                 : "cc", "memory");
    if (flags & CARRY) {
        return 0;
    }
    callback->real_mode_segment = static_cast<uint16_t>(ecx);
    callback->real_mode_offset = static_cast<uint16_t>(edx);
    return 1;
}

int dos::dpmi_free_callback(RealModeCallback* callback) {
    uint32_t eax = DPMI_FREE_CALLBACK, flags;
    asm volatile("int $0x31\n\tpushfl\n\tpopl %1"
                 : "+a"(eax), "=r"(flags)
                 : "c"(callback->real_mode_segment), "d"(callback->real_mode_offset)
                 : "cc");
    return !(flags & CARRY);
}
