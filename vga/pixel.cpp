// Single pixels and vertical runs, written in write mode 2 a byte at a time through the
// latches, so that the other seven pixels of each byte keep their colours.
#include "vga/driver.h"

#include <cassert>

void put_pixel(Screen* screen, int32_t x, int32_t y, Colour colour) {
    if (x < 0 || x >= screen->width || y < 0 || y >= screen->height) {
        return;
    }
    uint8_t index = 0;
    colour_index(x, y, colour, &index);
    single_pixel(screen->video_selector, x, y, index);
}

void plot_index(int32_t x, int32_t y, uint8_t index) {
    assert(0 <= x && x < SCREEN_WIDTH && 0 <= y && y < SCREEN_HEIGHT);
    single_pixel(open_screen_selector, x, y, index);
}

// One column: the bit mask and the mode are set once for the whole line.
void draw_vline(Screen* screen, int32_t x, int32_t y, int32_t length, Colour colour) {
    if (x < 0 || x >= screen->width || y + length - 1 < 0 || y >= screen->height || length == 0) {
        return;
    }
    if (y < 0) {
        length += y;
        y = 0;
    }
    if (y + length > screen->height) {
        length = screen->height - y;
    }
    RunColour run{};
    run_colour_init(&run, colour);
    uint32_t offset = video_offset(x, y);
    graphics_write(GRAPHICS_BIT_MASK, static_cast<uint8_t>(0x80 >> (x & 7)));
    graphics_write(GRAPHICS_MODE, WRITE_MODE_2);
    for (int32_t row = y; row < y + length; ++row) {
        latched_write(screen->video_selector, offset, run_colour_at(&run, x, row));
        offset += ROW_PITCH_BYTES;
    }
}
