// Palette indices composed in memory copied onto the screen through the row buffer.
#include "vga/driver.h"

void copy_indices(const Screen* screen, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                  const uint8_t* indices, uint32_t pitch) {
    RowBuffer buffer{};
    row_buffer_open(&buffer, screen->video_selector, x1, x2);
    for (int32_t y = y1; y <= y2; ++y) {
        row_buffer_begin(&buffer, y);
        const uint8_t* in = indices + static_cast<uint32_t>(y - y1) * pitch;
        for (int32_t x = x1; x <= x2; ++x) {
            row_buffer_put(&buffer, *in++);
        }
        row_buffer_write(&buffer);
    }
    row_buffer_close();
}
