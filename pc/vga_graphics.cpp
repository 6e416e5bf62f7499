// The graphics controller's data path between the CPU and the planes: the four latches,
// read modes 0 and 1, write modes 0 to 3.
#include "pc/vga.h"

static uint8_t expand(uint32_t bit) {
    return bit ? 0xFF : 0x00;
}

static uint8_t rotate_right(uint8_t value, uint32_t count) {
    return uint8_t((value >> count) | (value << (8 - count)));
}

static uint8_t apply_function(uint8_t data, uint8_t latch) {
    switch (vga_function_select()) {
    case 1:
        return data & latch;
    case 2:
        return data | latch;
    case 3:
        return data ^ latch;
    default:
        return data;
    }
}

uint8_t vga_graphics_read(uint32_t plane_offset, uint32_t plane) {
    for (uint32_t p = 0; p < VGA_PLANES; p++) {
        vga.graphics.latches[p] = vga.planes[p][plane_offset];
    }
    if (vga_read_mode() == 0) {
        return vga.graphics.latches[plane & 3];
    }
    // Read mode 1: a bit is 1 where every plane that takes part matches its colour bit.
    uint8_t compare = vga.graphics.registers[GC_COLOUR_COMPARE];
    uint8_t dont_care = vga.graphics.registers[GC_COLOUR_DONT_CARE];
    uint8_t mismatch = 0;
    for (uint32_t p = 0; p < VGA_PLANES; p++) {
        if ((dont_care >> p) & 1) {
            mismatch |= vga.graphics.latches[p] ^ expand((compare >> p) & 1);
        }
    }
    return uint8_t(~mismatch);
}

/*
 * Each plane's new byte is made from the CPU byte and that plane's latch in three steps:
 * the write mode gives the data and the mask; the function select combines the data with
 * the latch; the mask picks each bit from that result (1) or from the latch (0). Write
 * mode 1 stores the latch as it is. The map mask, given as plane_enable, then decides
 * which planes store their byte; the latches themselves never change on a write.
 */
void vga_graphics_write(uint32_t plane_offset, uint8_t value, uint32_t plane_enable) {
    const auto& r = vga.graphics.registers;
    uint8_t rotated = rotate_right(value, vga_rotate_count());
    uint32_t mode = vga_write_mode();
    for (uint32_t p = 0; p < VGA_PLANES; p++) {
        uint8_t latch = vga.graphics.latches[p];
        uint8_t fill = expand((r[GC_SET_RESET] >> p) & 1);
        uint8_t data = 0;
        uint8_t mask = r[GC_BIT_MASK];
        switch (mode) {
        case 0:
            data = ((r[GC_ENABLE_SET_RESET] >> p) & 1) ? fill : rotated;
            break;
        case 1:
            data = latch;
            mask = 0xFF;
            break;
        case 2:
            data = expand((value >> p) & 1);
            break;
        default:
            data = fill;
            mask = rotated & r[GC_BIT_MASK];
            break;
        }
        if (mode != 1) {
            data = apply_function(data, latch);
        }
        uint8_t result = uint8_t((data & mask) | (latch & ~mask));
        if ((plane_enable >> p) & 1) {
            vga.planes[p][plane_offset] = result;
        }
    }
}
