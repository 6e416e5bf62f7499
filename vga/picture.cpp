// Pixels of pictures held in memory: where pixel x of a row lies, and its colour.
#include "vga/driver.h"

const uint8_t* pixel_address(const uint8_t* row, uint32_t depth, uint32_t x) {
    return row + x * picture_bits(depth) / 8;
}

Colour read_pixel(const uint8_t* p, uint32_t depth) {
    if (depth == 24) {
        return p[0] | p[1] << 8 | p[2] << 16;
    }
    if (depth == 32) {
        return static_cast<Colour>(p[0] | p[1] << 8 | p[2] << 16) | static_cast<Colour>(p[3]) << 24;
    }
    return 0;
}
