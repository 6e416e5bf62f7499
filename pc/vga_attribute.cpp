// The attribute controller: the flip-flop that makes a 3C0h write an index or data, the
// palette address source bit, the 16 palette registers and the registers that turn a
// pixel value into a DAC entry.
#include "pc/vga.h"

// The index byte keeps bits 5-0: the register in bits 4-0, palette address source in bit 5.
static constexpr uint8_t INDEX_BITS = 0x3F;
static constexpr uint8_t REGISTER_BITS = 0x1F;
static constexpr uint8_t PALETTE_BITS = 0x3F;

void vga_attribute_reset_flip_flop() {
    vga.attribute.data_state = 0;
}

/*
 * A write in index state loads the index and turns the flip-flop to data; a write in data
 * state loads the register the index selects and turns it back. While the palette address
 * source bit is 1 the display owns the palette, and writes to the 16 palette registers are
 * dropped (the flip-flop still turns).
 */
void vga_attribute_write(uint8_t value) {
    VgaAttribute& a = vga.attribute;
    if (!a.data_state) {
        a.index = value & INDEX_BITS;
        a.data_state = 1;
        return;
    }
    uint8_t reg = a.index & REGISTER_BITS;
    if (reg <= AC_PALETTE_LAST) {
        if (!vga_palette_address_source()) {
            a.registers[reg] = value & PALETTE_BITS;
        }
    } else if (reg < AC_REGISTERS) {
        a.registers[reg] = value;
    }
    a.data_state = 0;
}

uint8_t vga_attribute_read_index() {
    return vga.attribute.index;
}

// 3C1h: reading leaves the flip-flop as it is.
uint8_t vga_attribute_read_data() {
    uint8_t reg = vga.attribute.index & REGISTER_BITS;
    return reg < AC_REGISTERS ? vga.attribute.registers[reg] : 0x00;
}

/*
 * Pixel value to DAC entry: the colour plane enable masks the value, the palette register
 * it selects gives six bits; with mode control bit 7 set, colour select bits 1-0 replace
 * bits 5-4; colour select bits 3-2 always give bits 7-6.
 */
uint8_t vga_attribute_dac_index(uint8_t pixel) {
    const auto& r = vga.attribute.registers;
    uint8_t n = pixel & r[AC_COLOUR_PLANE_ENABLE] & 0x0F;
    uint8_t palette = r[n];
    uint8_t colour_select = r[AC_COLOUR_SELECT];
    uint8_t index = palette & PALETTE_BITS;
    if (r[AC_MODE_CONTROL] & 0x80) {
        index = uint8_t((palette & 0x0F) | ((colour_select & 0x03) << 4));
    }
    return uint8_t(index | ((colour_select & 0x0C) << 4));
}
