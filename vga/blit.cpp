// The image blit: a rectangle of a true-colour picture in memory onto the screen, every
// pixel dithered, written a screen row at a time through the row buffer.
#include "vga/driver.h"

#include <cstring>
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

// How a picture of depth bits per pixel is read: depth 32 keeps its colour in the same
// three bytes as depth 24; any other depth reads black, from a black pixel that the reader
// never moves off. The first pixel to read, given the picture's, and the step to the next.
static const uint8_t* picture_reader(const uint8_t* first, uint32_t depth, uint32_t* pixel_bytes) {
    static constexpr uint8_t BLACK[3] = {0, 0, 0};
    const uint32_t readable = depth == 24 || depth == 32;
    *pixel_bytes = readable ? picture_bits(depth) / 8 : 0;
    return readable ? first : BLACK;
}

// The pixels of screen columns x1..x2 (x1 <= x2) of row y, read from source on, dithered
// and stored a byte at a time, every byte whole: plane p's byte k, at planes[p * plane_pitch
// + k], is screen byte x1 / 8 + k. Bits of columns outside x1..x2 are 0.
static void dither_run(const uint8_t* source, uint32_t pixel_bytes, int32_t x1, int32_t x2,
                       int32_t y, uint8_t* planes, uint32_t plane_pitch) {
    const DitherLevels* levels = &dither_levels[(static_cast<uint32_t>(y) & 3) * 4];
    uint32_t byte = 0;
    const auto store = [&](uint32_t gathered) {
        for (uint32_t p = 0; p < PLANES; ++p) {
            planes[p * plane_pitch + byte] = static_cast<uint8_t>(gathered >> (8 * p));
        }
        ++byte;
    };
    // A byte's pixels from x up to its end or x2, whichever comes first.
    const auto part_byte = [&](int32_t x) {
        uint32_t gathered = 0;
        do {
            gathered |= pixel_lanes(&levels[x & 3], static_cast<uint32_t>(x) & 7, source);
            source += pixel_bytes;
            ++x;
        } while (x <= x2 && (x & 7) != 0);
        store(gathered);
        return x;
    };
    int32_t x = x1;
    if ((x & 7) != 0) {
        x = part_byte(x);
    }
    for (; x + 7 <= x2; x += 8, source += 8 * pixel_bytes) {
        store(gather_byte(levels, source, pixel_bytes));
    }
    if (x <= x2) {
        part_byte(x);
    }
}

void dither_planes(const uint8_t* pixels, uint32_t depth, int32_t x1, int32_t x2, int32_t y,
                   uint8_t* planes, uint32_t plane_pitch) {
    uint32_t pixel_bytes = 0;
    const uint8_t* source = picture_reader(pixels, depth, &pixel_bytes);
    dither_run(source, pixel_bytes, x1, x2, y, planes, plane_pitch);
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
    const uint32_t pitch_bytes = width * picture_bits(depth) / 8;
    uint32_t pixel_bytes = 0;
    const uint8_t* row = picture_reader(pixel_address(pixels, depth, source_x1 + source_y1 * width),
                                        depth, &pixel_bytes);
    const uint32_t row_step = pixel_bytes != 0 ? pitch_bytes : 0;

    const auto x1 = static_cast<int32_t>(dx1);
    const auto x2 = static_cast<int32_t>(dx2);
    RowBuffer buffer;
    row_buffer_open(&buffer, screen->video_selector, x1, x2);
    for (auto y = static_cast<int32_t>(dy1); y <= dy2; ++y, row += row_step) {
        row_buffer_begin(&buffer, y);
        dither_run(row, pixel_bytes, x1, x2, y, row_buffer_bytes(&buffer), ROW_PITCH_BYTES);
        row_buffer_write(&buffer);
    }
    row_buffer_close();
}

void blit_planes(Screen* screen, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                 const uint8_t* planes, uint32_t plane_pitch, uint32_t row_pitch) {
    RowBuffer buffer;
    row_buffer_open(&buffer, screen->video_selector, x1, x2);
    const uint32_t last = buffer.lead_bytes + buffer.middle_bytes;
    const uint32_t count = last + buffer.trail_bytes;
    for (int32_t y = y1; y <= y2; ++y, planes += row_pitch) {
        row_buffer_begin(&buffer, y);
        uint8_t* bytes = row_buffer_bytes(&buffer);
        for (uint32_t p = 0; p < PLANES; ++p) {
            uint8_t* plane = bytes + p * ROW_PITCH_BYTES;
            std::memcpy(plane, planes + p * plane_pitch, count);
            // The edge bytes' other pixels come from the screen, as row_buffer_write keeps them.
            if (buffer.lead_bytes) {
                plane[0] &= static_cast<uint8_t>(~buffer.keep_left);
            }
            if (buffer.trail_bytes) {
                plane[last] &= static_cast<uint8_t>(~buffer.keep_right);
            }
        }
        row_buffer_write(&buffer);
    }
    row_buffer_close();
}
