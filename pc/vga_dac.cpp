// The DAC: 256 colour entries of three 6-bit components, the PEL mask, and the separate
// read and write positions that step to the next entry after every third component.
#include "pc/vga.h"

static constexpr uint8_t COMPONENT_BITS = 0x3F;
static constexpr uint8_t STATE_WRITING = 0x00;
static constexpr uint8_t STATE_READING = 0x03;

void vga_dac_write_pel_mask(uint8_t value) {
    vga.dac.pel_mask = value;
}

uint8_t vga_dac_read_pel_mask() {
    return vga.dac.pel_mask;
}

void vga_dac_write_read_index(uint8_t value) {
    vga.dac.read_index = value;
    vga.dac.read_component = 0;
    vga.dac.state = STATE_READING;
}

void vga_dac_write_write_index(uint8_t value) {
    vga.dac.write_index = value;
    vga.dac.write_component = 0;
    vga.dac.state = STATE_WRITING;
}

uint8_t vga_dac_read_state() {
    return vga.dac.state;
}

uint8_t vga_dac_read_write_index() {
    return vga.dac.write_index;
}

// The entry index is a byte, so stepping past entry 255 wraps to entry 0.
void vga_dac_write_data(uint8_t value) {
    VgaDac& d = vga.dac;
    d.entries[d.write_index][d.write_component] = value & COMPONENT_BITS;
    if (++d.write_component == 3) {
        d.write_component = 0;
        d.write_index++;
    }
}

uint8_t vga_dac_read_data() {
    VgaDac& d = vga.dac;
    uint8_t value = d.entries[d.read_index][d.read_component];
    if (++d.read_component == 3) {
        d.read_component = 0;
        d.read_index++;
    }
    return value;
}
