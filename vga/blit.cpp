// The image blit: a rectangle of a true-colour picture in memory onto the screen, every
// pixel dithered, written a screen row at a time through the row buffer.
#include "vga/driver.h"

#include <utility>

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
    const uint32_t pixel_bytes = bits / 8;
    const uint32_t pitch_bytes = width * bits / 8;
    const uint8_t* row = pixel_address(pixels, depth, source_x1 + source_y1 * width);

    const auto x1 = static_cast<int32_t>(dx1);
    const auto x2 = static_cast<int32_t>(dx2);
    RowBuffer buffer{};
    row_buffer_open(&buffer, screen->video_selector, x1, x2);
    for (auto y = static_cast<int32_t>(dy1); y <= dy2; ++y) {
        row_buffer_begin(&buffer, y);
        const uint8_t* source = row;
        for (int32_t x = x1; x <= x2; ++x) {
            row_buffer_put(&buffer, dither_lookup(x, y, read_pixel(source, depth)));
            source += pixel_bytes;
        }
        row_buffer_write(&buffer);
        row += pitch_bytes;
    }
    row_buffer_close();
}
