// The selector doors of dos/: the DPMI host turns a selector into its linear base, and the
// byte at base + offset is reached over the bus. An offset past the selector's limit is a
// general protection fault, which ends the program as the DPMI host would.
#include "pc/machine.h"

#include <algorithm>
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

// The selector is looked up once for the whole string; the bytes within its limit are
// written before the first one past it faults.
void far_write_string(uint16_t selector, uint32_t offset, const uint8_t* bytes, uint32_t count) {
    const SelectorSegment segment = dpmi_selector_segment(selector);
    // In 64 bits: the flat selectors' limit is the last of all 2^32 offsets.
    const auto inside = static_cast<uint32_t>(
        offset > segment.limit ? 0 : std::min(uint64_t{count}, uint64_t{segment.limit} - offset + 1));
    bus_memory_write_string(segment.base + offset, bytes, inside);
    if (inside < count) [[unlikely]] {
        protection_fault(selector, offset + inside);
    }
}

} // namespace dos
