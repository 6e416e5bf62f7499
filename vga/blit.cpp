// The image blit: a rectangle of a true-colour picture in memory onto the screen, every
// pixel dithered, written a screen row at a time through the row buffer.
#include "vga/driver.h"

#include <utility>

// A picture pixel (bytes blue, green, red) dithered under the levels of its screen
// position, as what it adds to its byte in the row buffer (cube_lanes) at place x mod 8.
static uint32_t pixel_lanes(const DitherLevels* levels, uint32_t place, const uint8_t* p) {
    const uint32_t cell = uint32_t{levels->red[p[2]]} + levels->green[p[1]] + levels->blue[p[0]];
    return cube_lanes[place][cell];
}

// The eight pixels of one byte, the first at a screen x that is a multiple of 8, so that
// their thresholds are the row's four twice over.
static uint32_t gather_byte(const DitherLevels* levels, const uint8_t* source,
                            uint32_t pixel_bytes) {
    uint32_t gathered = 0;
    for (uint32_t i = 0; i < 8; ++i) {
        gathered |= pixel_lanes(&levels[i & 3], i, source + i * pixel_bytes);
    }
    return gathered;
}

// The dither depends on the screen position only, never on where a fragment starts, so a
// view drawn in adjacent pieces shows exactly the pixels of one drawn whole. No pixel takes
// the exact-match path.
void blit_image(Screen* screen, int32_t dest_x, int32_t dest_y, const uint8_t* pixels,
                uint32_t depth, uint32_t width, [[maybe_unused]] uint32_t height,
                uint32_t source_x1, uint32_t source_y1, uint32_t source_x2, uint32_t source_y2) {
    if (source_x1 > source_x2) {
        std::swap(source_x1, source_x2);
    }
    if (source_y1 > source_y2) {
        std::swap(source_y1, source_y2);
    }
    // In 64 bits, so that a destination far off the screen cannot overflow.
    int64_t dx1 = dest_x;
    int64_t dy1 = dest_y;
    int64_t dx2 = dx1 + (source_x2 - source_x1);
    int64_t dy2 = dy1 + (source_y2 - source_y1);
    if (dx1 < 0) {
        source_x1 += static_cast<uint32_t>(-dx1);
        dx1 = 0;
    }
    if (dy1 < 0) {
        source_y1 += static_cast<uint32_t>(-dy1);
        dy1 = 0;
    }
    dx2 = dx2 < screen->width - 1 ? dx2 : screen->width - 1;
    dy2 = dy2 < screen->height - 1 ? dy2 : screen->height - 1;
    if (dx1 > dx2 || dy1 > dy2) {
        return;
    }
    const uint32_t bits = picture_bits(depth);
    const uint32_t pitch_bytes = width * bits / 8;
    const uint8_t* row = pixel_address(pixels, depth, source_x1 + source_y1 * width);
    // Depth 32 keeps its colour in the same three bytes as depth 24; any other depth reads
    // black, here from a black pixel that the reader never moves off.
    static constexpr uint8_t BLACK[3] = {0, 0, 0};
    const uint32_t readable = depth == 24 || depth == 32;
    const uint32_t pixel_bytes = readable ? bits / 8 : 0;

    const auto x1 = static_cast<int32_t>(dx1);
    const auto x2 = static_cast<int32_t>(dx2);
    RowBuffer buffer;
    row_buffer_open(&buffer, screen->video_selector, x1, x2);
    for (auto y = static_cast<int32_t>(dy1); y <= dy2; ++y) {
        row_buffer_begin(&buffer, y);
        const DitherLevels* levels = &dither_levels[(static_cast<uint32_t>(y) & 3) * 4];
        const uint8_t* source = readable ? row : BLACK;
        int32_t x = x1;
        for (; x <= x2 && (x & 7) != 0; ++x, source += pixel_bytes) {
            row_buffer_put_lanes(&buffer,
                                 pixel_lanes(&levels[x & 3], static_cast<uint32_t>(x) & 7, source));
        }
        for (; x + 7 <= x2; x += 8, source += 8 * pixel_bytes) {
            row_buffer_put_byte(&buffer, gather_byte(levels, source, pixel_bytes));
        }
        for (; x <= x2; ++x, source += pixel_bytes) {
            row_buffer_put_lanes(&buffer,
                                 pixel_lanes(&levels[x & 3], static_cast<uint32_t>(x) & 7, source));
        }
        row_buffer_write(&buffer);
        row += pitch_bytes;
    }
    row_buffer_close();
}
