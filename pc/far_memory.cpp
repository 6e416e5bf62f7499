// The selector doors of dos/: the DPMI host turns a selector into its linear base, and the
// byte at base + offset is reached over the bus. An offset past the selector's limit is a
// general protection fault, which ends the program as the DPMI host would.
#include "pc/machine.h"

#include <cstdio>
#include <cstdlib>

[[noreturn]] static void protection_fault(uint16_t selector, uint32_t offset) {
    std::fprintf(stderr, "general protection fault: selector %04X, offset %08X\n", selector,
                 offset);
    std::abort();
}

static uint32_t linear_address(uint16_t selector, uint32_t offset) {
    const SelectorSegment segment = dpmi_selector_segment(selector);
    if (offset > segment.limit) [[unlikely]] {
        protection_fault(selector, offset);
    }
    return segment.base + offset;
}

namespace dos {

uint8_t far_read8(uint16_t selector, uint32_t offset) {
    return bus_memory_read(linear_address(selector, offset));
}

void far_write8(uint16_t selector, uint32_t offset, uint8_t value) {
    bus_memory_write(linear_address(selector, offset), value);
}

// A string within the limit (reckoned in 64 bits, where the flat selectors' limit is the
// last of all 2^32 offsets) goes to the bus whole, the selector looked up once; any other
// byte by byte, so that it wraps and faults where far_write8 does.
void far_write_string(uint16_t selector, uint32_t offset, const uint8_t* bytes, uint32_t count) {
    const SelectorSegment segment = dpmi_selector_segment(selector);
    if (uint64_t{offset} + count <= uint64_t{segment.limit} + 1) [[likely]] {
        bus_memory_write_string(segment.base + offset, bytes, count);
        return;
    }
    for (uint32_t i = 0; i < count; i++) {
        far_write8(selector, offset + i, bytes[i]);
    }
}

} // namespace dos
