// The graphics controller's data path between the CPU and the planes: the four latches,
// read modes 0 and 1, write modes 0 to 3, worked on all four planes at once, each plane in
// its lane of a 32-bit word.
#include "pc/vga.h"

static uint8_t rotate_right(uint8_t value, uint32_t count) {
    return uint8_t((value >> count) | (value << (8 - count)));
}

// The byte in every lane.
static uint32_t replicate(uint8_t value) {
    return value * 0x01010101u;
}

static uint32_t apply_function(uint32_t function, uint32_t data, uint32_t latch) {
    switch (function) {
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
    const VgaAccess& a = vga_registers.access;
    // Read mode 0: the plane's latch.
    if (a.read_mode == 0) {
        return vga_graphics_read_plane(plane_offset, plane);
    }
    // Read mode 1: a bit is 1 where every plane that takes part matches its colour bit.
    vga.latches = vga_plane_word(plane_offset);
    const uint32_t mismatch = (vga.latches ^ a.colour_compare) & a.colour_dont_care;
    return uint8_t(~(mismatch | mismatch >> 8 | mismatch >> 16 | mismatch >> 24));
}

/*
 * Each plane's new byte is made from the CPU byte and that plane's latch in three steps:
 * the write mode gives the data and the mask; the function select combines the data with
 * the latch; the mask picks each bit from that result (1) or from the latch (0). Write
 * mode 1 stores the latch as it is. The map mask, given as plane_enable, then decides
 * which planes store their byte; the latches themselves never change on a write.
 */
void vga_graphics_write(uint32_t plane_offset, uint8_t value, uint32_t plane_enable) {
    const VgaAccess& a = vga_registers.access;
    const uint32_t latch = vga.latches;
    const uint32_t rotated = replicate(rotate_right(value, a.rotate_count));
    uint32_t data = 0;
    uint32_t mask = a.bit_mask;
    switch (a.write_mode) {
    case 0:
        data = (rotated & ~a.enable_set_reset) | (a.set_reset & a.enable_set_reset);
        break;
    case 1:
        data = latch;
        mask = 0xFFFFFFFF;
        break;
    case 2:
        data = vga_plane_lanes(value);
        break;
    default:
        data = a.set_reset;
        mask &= rotated;
        break;
    }
    if (a.write_mode != 1) {
        data = apply_function(a.function_select, data, latch);
    }
    const uint32_t stored = vga_plane_lanes(plane_enable);
    vga_store_plane_word(plane_offset, (((data & mask) | (latch & ~mask)) & stored) |
                                           (vga_plane_word(plane_offset) & ~stored));
}

void vga_graphics_spread(uint32_t plane_offset, uint8_t value) {
    const uint32_t mask = vga_registers.access.bit_mask;
    vga_store_plane_word(plane_offset, (vga_plane_lanes(value) & mask) | (vga.latches & ~mask));
}
