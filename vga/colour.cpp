// Colour mapping: the 3x3x3 colour cube onto the 16 palette entries, the exact colours drawn
// solid, and the 4x4 ordered dither for every other colour.
#include "vga/driver.h"

// Cells whose nominal colour (components 0, 128, 255 by level) is not in the palette take
// a neighbouring entry; dark grey (8) stands for no cell.
static constexpr std::array<uint8_t, 27> cube_table = {
    0,  1, 9,  2, 3, 3,  10, 3,  11, // red level 0
    4,  5, 5,  6, 7, 7,  6,  7,  11, // red level 1
    12, 5, 13, 6, 7, 13, 14, 14, 15, // red level 2
};
const std::array<uint8_t, 27> cube_index = cube_table;

constinit const std::array<std::array<uint32_t, 27>, 8> cube_lanes = [] {
    std::array<std::array<uint32_t, 27>, 8> lanes{};
    for (uint32_t place = 0; place < lanes.size(); ++place) {
        for (uint32_t cell = 0; cell < lanes[place].size(); ++cell) {
            lanes[place][cell] = index_lanes[cube_table[cell]] & ((0x80u >> place) * 0x01010101u);
        }
    }
    return lanes;
}();

// Each cell's colour is the palette colour of its index, so that a colour drawn solid
// shows exactly as asked.
const std::array<Colour, 27> exact_colours = {
    0x000000, 0x000080, 0x0000FF, 0x008000, 0x008080, 0x008080, 0x00FF00, 0x008080, 0x00FFFF,
    0x800000, 0x800080, 0x800080, 0x808000, 0x808080, 0x808080, 0x808000, 0x808080, 0x00FFFF,
    0xFF0000, 0x800080, 0xFF00FF, 0x808000, 0x808080, 0xFF00FF, 0xFFFF00, 0xFFFF00, 0xFFFFFF,
};

// Threshold of a position: its place k in the order matrix, scaled to 0..128 (one full
// level step) as k x 128 / 15 rounded to nearest, and stored already placed in its lanes.
static constexpr std::array<DitherThreshold, 16> threshold_table() {
    constexpr std::array<uint32_t, 16> order = {0, 11, 1, 10, 14, 4, 15, 5,
                                                2, 9,  3, 8,  12, 6, 13, 7};
    std::array<DitherThreshold, 16> table{};
    for (uint32_t k = 0; k < 16; ++k) {
        const uint32_t t = (order[k] * 256 + 15) / 30;
        table[k] = {t << 16 | t, t << 8};
    }
    return table;
}

constinit const std::array<DitherThreshold, 16> dither_thresholds = threshold_table();

constinit const std::array<DitherLevels, 16> dither_levels = [] {
    std::array<DitherLevels, 16> levels{};
    for (uint32_t k = 0; k < levels.size(); ++k) {
        const uint32_t t = threshold_table()[k].red_blue & 0xFF;
        for (uint32_t v = 0; v < 256; ++v) {
            const auto level = static_cast<uint8_t>((v + t) >> 7);
            levels[k].red[v] = static_cast<uint8_t>(level * 9);
            levels[k].green[v] = static_cast<uint8_t>(level * 3);
            levels[k].blue[v] = level;
        }
    }
    return levels;
}();

int32_t map_colour(int32_t x, int32_t y, Colour colour, uint8_t* index) {
    return colour_index(x, y, colour, index);
}

uint32_t dither_index(int32_t x, int32_t y, Colour colour) {
    return dither_lookup(x, y, colour);
}
