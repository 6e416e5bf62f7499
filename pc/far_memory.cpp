// The selector doors of dos/: the DPMI host turns a selector into its linear base, and the
// byte at base + offset is reached over the bus.
#include "pc/machine.h"

namespace dos {

uint8_t far_read8(uint16_t selector, uint32_t offset) {
    return bus_memory_read(dpmi_selector_base(selector) + offset);
}

void far_write8(uint16_t selector, uint32_t offset, uint8_t value) {
    bus_memory_write(dpmi_selector_base(selector) + offset, value);
}

} // namespace dos
