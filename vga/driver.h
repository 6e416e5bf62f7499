// Inside the display driver: the VGA registers it programs, the per-position colour of a
// run, and the two ways it writes video memory (single pixels in write mode 2, rows through
// a buffer of plane rows in write mode 0). Users of the driver see vga.h only.
#pragma once

#include "dos/dos.h"
#include "vga/vga.h"

#include <array>
#include <cstdint>

// Index ports; each register write is one 16-bit output, index low, value high.
constexpr uint16_t GRAPHICS_INDEX_PORT = 0x3CE;    // Graphics Controller, data at 3CFh
constexpr uint16_t SEQUENCER_INDEX_PORT = 0x3C4;   // Sequencer, data at 3C5h
constexpr uint8_t GRAPHICS_READ_MAP_SELECT = 0x04; // plane that a read returns
constexpr uint8_t GRAPHICS_MODE = 0x05;            // bits 1-0 write mode, bit 3 read mode
constexpr uint8_t GRAPHICS_BIT_MASK = 0x08;        // 1: bit from the CPU data, 0: from latch
constexpr uint8_t SEQUENCER_MAP_MASK = 0x02;       // bit p: writes reach plane p
constexpr uint8_t WRITE_MODE_0 = 0x00;             // the CPU byte, through bit mask and map mask
constexpr uint8_t WRITE_MODE_2 = 0x02;             // bit p of the CPU byte spread over plane p
constexpr uint8_t ALL_PLANES = 0x0F;
constexpr uint32_t PLANES = 4;

// The video window of the Screen that screen_open opened last, for plot_index.
extern uint16_t open_screen_selector;

inline void graphics_write(uint8_t index, uint8_t value) {
    dos::port_out16(GRAPHICS_INDEX_PORT, static_cast<uint16_t>(value << 8 | index));
}

inline void sequencer_write(uint8_t index, uint8_t value) {
    dos::port_out16(SEQUENCER_INDEX_PORT, static_cast<uint16_t>(value << 8 | index));
}

// Bits a picture pixel takes in memory: depth 15 is stored in 16.
inline uint32_t picture_bits(uint32_t depth) {
    return depth == 15 ? 16 : depth;
}

inline uint32_t video_offset(int32_t x, int32_t y) {
    return static_cast<uint32_t>(y) * ROW_PITCH_BYTES + static_cast<uint32_t>(x) / 8;
}

// The dither of dither_index, for the primitives to run inline once per pixel: the cube
// cell of colour under threshold t. Red and blue get the threshold in one addition and
// green in a second: each lane's sum is at most 255 + 128, so no carry crosses into the
// next lane, and each level is (v + t) >> 7.
inline uint32_t dither_cell(const DitherThreshold& t, Colour colour) {
    const uint32_t red_blue = ((colour & 0xFF00FF) + t.red_blue) >> 7;
    const uint32_t green = ((colour & 0xFF00) + t.green) >> 15;
    return ((red_blue & 0x30003) >> 16) * 9 + green * 3 + (red_blue & 3);
}

// The threshold of a screen position.
inline const DitherThreshold& dither_threshold(int32_t x, int32_t y) {
    return dither_thresholds[(static_cast<uint32_t>(y) & 3) * 4 + (static_cast<uint32_t>(x) & 3)];
}

inline uint8_t dither_lookup(int32_t x, int32_t y, Colour colour) {
    return cube_index[dither_cell(dither_threshold(x, y), colour)];
}

// map_colour, inline for the primitives that map a colour per pixel or per run.
inline int32_t colour_index(int32_t x, int32_t y, Colour colour, uint8_t* index) {
    const uint32_t red = ((colour >> 16 & 0xFF) + 64) >> 7;
    const uint32_t green = ((colour >> 8 & 0xFF) + 64) >> 7;
    const uint32_t blue = ((colour & 0xFF) + 64) >> 7;
    const uint32_t cell = red * 9 + green * 3 + blue;
    // Compared as a whole word: a colour with bits in 24..31 never matches.
    if (colour == exact_colours[cell]) {
        *index = cube_index[cell];
        return 1;
    }
    *index = dither_lookup(x, y, colour);
    return 0;
}

// One colour drawn over many pixels: the exact test is made once, since it depends on the
// colour alone; a colour without an exact match is dithered at each pixel's position.
struct RunColour {
    Colour colour;
    int32_t exact;
    uint8_t index; // the solid index when exact
};

inline void run_colour_init(RunColour* run, Colour colour) {
    run->colour = colour;
    run->exact = colour_index(0, 0, colour, &run->index);
}

inline uint8_t run_colour_at(const RunColour* run, int32_t x, int32_t y) {
    return run->exact ? run->index : dither_lookup(x, y, run->colour);
}

// Read then write one byte in write mode 2: the read loads the four latches, so the bits
// the bit mask holds back keep their colours in every plane.
inline void latched_write(uint16_t selector, uint32_t offset, uint8_t index) {
    static_cast<void>(dos::far_read8(selector, offset));
    dos::far_write8(selector, offset, index);
}

// The single-pixel method. The bit mask is written before the mode; both stay set.
// The window's paint flash (host/sdl/paint_kinds.cpp) tells drawing kinds from this order;
// tests/host_flash_test.cpp (Kinds.EachOperationTellsItsKind) fails when it changes.
inline void single_pixel(uint16_t selector, int32_t x, int32_t y, uint8_t index) {
    graphics_write(GRAPHICS_BIT_MASK, static_cast<uint8_t>(0x80 >> (x & 7)));
    graphics_write(GRAPHICS_MODE, WRITE_MODE_2);
    latched_write(selector, video_offset(x, y), index);
}

// The row-buffer method, for runs x1..x2 of one or more rows (0 <= x1 <= x2 <= 639):
//
//   row_buffer_open    write mode 0 and bit mask FFh, and the run's byte geometry;
//   row_buffer_begin   per row: for each plane, read map select, then only the two edge
//                      bytes that the run shares with pixels outside it are read, masked
//                      to those pixels, and kept apart;
//   row_buffer_put     the next pixel's palette index, left to right, into the buffer,
//                      which stores each byte of the run whole once its pixels are in;
//                      or row_buffer_bytes, for a caller that stores the bytes itself;
//   row_buffer_write   the kept pixels put into the edge bytes, then each plane alone in
//                      the map mask, its bytes written in ascending order, landing
//                      unchanged;
//   row_buffer_close   map mask back to all planes.
//
// So video memory is read at most twice per plane and row and written once per byte and
// plane, and whole middle bytes are never read. The window's paint flash
// (host/sdl/paint_kinds.cpp) tells drawing kinds from these writes and the port outputs
// between rows; tests/host_flash_test.cpp (Kinds.EachOperationTellsItsKind) fails when
// they change.
struct RowBuffer {
    std::array<std::array<uint8_t, ROW_PITCH_BYTES>, PLANES> planes;
    uint16_t selector;
    int32_t x1;
    uint32_t offset;     // video offset of the current row's first byte
    uint32_t lead_bytes; // 1 when the first byte is shared with pixels left of x1, else 0
    uint32_t middle_bytes;
    uint32_t trail_bytes; // 1 when the last byte is shared with pixels right of x2, else 0
    uint8_t keep_left;
    uint8_t keep_right;
    std::array<uint8_t, PLANES> kept_left; // per plane, the pixels of the first byte it keeps
    std::array<uint8_t, PLANES> kept_right;
    uint8_t bit;       // the next pixel's bit in its byte
    uint32_t byte;     // the next pixel's byte in the plane rows
    uint32_t gathered; // the pixels put into that byte so far, plane p's bits in lane p
};

void row_buffer_open(RowBuffer* buffer, uint16_t selector, int32_t x1, int32_t x2);
void row_buffer_begin(RowBuffer* buffer, int32_t y);
void row_buffer_write(RowBuffer* buffer);
void row_buffer_close();

// A palette index spread over the planes: lane p (bits 8p to 8p + 7) is all ones where
// bit p of the index is 1. ANDed with a pixel's bit in every lane, it is that pixel's bit
// in each plane that its index sets, so a byte's eight pixels are gathered in one word.
constexpr std::array<uint32_t, 16> index_lanes = [] {
    std::array<uint32_t, 16> lanes{};
    for (uint32_t index = 0; index < 16; ++index) {
        for (uint32_t p = 0; p < PLANES; ++p) {
            lanes[index] |= (index >> p & 1) ? 0xFFu << (8 * p) : 0;
        }
    }
    return lanes;
}();

// A gathered byte goes into each plane row; the kept bits of an edge byte join it when the
// row is written. The byte and the word are read first: the stores into the plane rows may
// alias anything.
inline void row_buffer_store(RowBuffer* buffer, uint32_t gathered) {
    const uint32_t byte = buffer->byte;
    for (uint32_t p = 0; p < PLANES; ++p) {
        buffer->planes[p][byte] = static_cast<uint8_t>(gathered >> (8 * p));
    }
    buffer->gathered = 0;
    buffer->bit = 0x80;
    buffer->byte = byte + 1;
}

inline void row_buffer_store_byte(RowBuffer* buffer) {
    row_buffer_store(buffer, buffer->gathered);
}

// The next pixel, given as its index spread over the planes (index_lanes).
inline void row_buffer_put_lanes(RowBuffer* buffer, uint32_t lanes) {
    buffer->gathered |= lanes & (buffer->bit * 0x01010101u);
    buffer->bit >>= 1;
    if (buffer->bit == 0) {
        row_buffer_store_byte(buffer);
    }
}

inline void row_buffer_put(RowBuffer* buffer, uint8_t index) {
    row_buffer_put_lanes(buffer, index_lanes[index & 0x0F]);
}

// The plane rows, for a caller that stores every byte of the current row's run itself,
// plane p's at planes[p * ROW_PITCH_BYTES] onwards, with 0 for the bits outside the run.
// Nothing is left to gather then.
inline uint8_t* row_buffer_bytes(RowBuffer* buffer) {
    buffer->bit = 0x80;
    return buffer->planes[0].data();
}

// Eight pixels at once, when the next pixel is the first of its byte: their indices
// spread over the planes, each pixel's bits already at its place in the byte.
inline void row_buffer_put_byte(RowBuffer* buffer, uint32_t gathered) {
    row_buffer_store(buffer, gathered);
}

// A run's colour along row y, for the four positions x mod 4 that its dither tells apart,
// as indices spread over the planes.
using RowLanes = std::array<uint32_t, 4>;

inline RowLanes run_colour_row(const RunColour* run, int32_t y) {
    RowLanes lanes{};
    for (int32_t x = 0; x < 4; ++x) {
        lanes[x] = index_lanes[run_colour_at(run, x, y)];
    }
    return lanes;
}

// The eight pixels of a byte that starts at a multiple of 8, each in the colour of its
// position: the row's four twice over.
inline uint32_t row_lanes_byte(const RowLanes& lanes) {
    uint32_t gathered = 0;
    for (uint32_t i = 0; i < 8; ++i) {
        gathered |= lanes[i & 3] & ((0x80u >> i) * 0x01010101u);
    }
    return gathered;
}

// Per place of a pixel in its byte (x mod 8) and cube cell: the cell's palette index
// spread over the planes at that pixel's bit, what the pixel adds to its gathered byte.
extern const std::array<std::array<uint32_t, 27>, 8> cube_lanes;

// The dither as tables, for the primitives that dither every pixel from its components:
// per threshold (indexed as dither_thresholds) and component value, the level
// (v + t) >> 7 already weighted for the cell, so that a cell is three look-ups and two
// additions.
struct DitherLevels {
    std::array<uint8_t, 256> red;   // level x 9
    std::array<uint8_t, 256> green; // level x 3
    std::array<uint8_t, 256> blue;  // level
};
extern const std::array<DitherLevels, 16> dither_levels;
