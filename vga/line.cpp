// Straight lines between two points, by integer steps along the major axis.
#include "vga/driver.h"

static int32_t magnitude(int32_t v) {
    return v < 0 ? -v : v;
}

// The line lights major + 1 pixels, one per step along its major axis (x on a tie), from
// (x1, y1) to (x2, y2). err starts at half a step, so a line and its reverse may light
// different middle pixels. Pixels off the screen are skipped one by one.
void draw_line(Screen* screen, int32_t x1, int32_t y1, int32_t x2, int32_t y2, Colour colour) {
    const int32_t dx = x2 - x1;
    const int32_t dy = y2 - y1;
    if (dy == 0) {
        draw_hline(screen, x1 < x2 ? x1 : x2, y1, magnitude(dx) + 1, colour);
        return;
    }
    if (dx == 0) {
        draw_vline(screen, x1, y1 < y2 ? y1 : y2, magnitude(dy) + 1, colour);
        return;
    }
    RunColour run{};
    run_colour_init(&run, colour);
    const int32_t sx = dx > 0 ? 1 : -1;
    const int32_t sy = dy > 0 ? 1 : -1;
    const int32_t x_major = magnitude(dx) >= magnitude(dy);
    const int32_t major = x_major ? magnitude(dx) : magnitude(dy);
    const int32_t minor = x_major ? magnitude(dy) : magnitude(dx);
    int32_t err = major >> 1;
    int32_t x = x1;
    int32_t y = y1;
    for (int32_t step = 0; step <= major; ++step) {
        if (x >= 0 && x < screen->width && y >= 0 && y < screen->height) {
            single_pixel(screen->video_selector, x, y, run_colour_at(&run, x, y));
        }
        err += minor;
        if (err >= major) {
            err -= major;
            x += sx;
            y += sy;
        } else if (x_major) {
            x += sx;
        } else {
            y += sy;
        }
    }
}
