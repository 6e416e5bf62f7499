// Rectangles, filled or as a one-pixel outline, built from horizontal and vertical runs.
#include "vga/driver.h"

// A filled rectangle never reads and rewrites its shared edge bytes row by row: the whole
// bytes between its edges are written as runs that start and end on byte boundaries (no
// video reads), and the at most seven columns on each side that share a byte with pixels
// outside it are drawn as vertical lines.
static void fill_solid(Screen* screen, int32_t xl, int32_t yt, int32_t xr, int32_t yb,
                       Colour colour) {
    const int32_t h = yb - yt + 1;
    // Within one byte, or reaching from left of 0 into the screen (the XOR that tells a
    // one-byte run is then negative), the split is all lead: every column is a vertical
    // line, which clips itself.
    int32_t lead = 0;
    int32_t middle = 0;
    int32_t trail = 0;
    uint8_t keep_left = 0;
    uint8_t keep_right = 0;
    span_split(xl, xr, &lead, &middle, &trail, &keep_left, &keep_right);
    if (middle != 0) {
        for (int32_t y = yt; y <= yb; ++y) {
            draw_hline(screen, xl + lead, y, middle, colour);
        }
    }
    for (int32_t x = xl + lead - 1; x >= xl; --x) {
        draw_vline(screen, x, yt, h, colour);
    }
    if (trail != 0) {
        for (int32_t x = xr - trail + 1; x <= xr; ++x) {
            draw_vline(screen, x, yt, h, colour);
        }
    }
}

void fill_rect(Screen* screen, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t filled,
               Colour colour) {
    const int32_t xl = x1 < x2 ? x1 : x2;
    const int32_t xr = x1 < x2 ? x2 : x1;
    const int32_t yt = y1 < y2 ? y1 : y2;
    const int32_t yb = y1 < y2 ? y2 : y1;
    if (filled) {
        fill_solid(screen, xl, yt, xr, yb, colour);
        return;
    }
    // Corner pixels are drawn twice, and a rectangle one row high draws that row twice.
    const int32_t h = yb - yt + 1;
    draw_hline(screen, xl, yt, xr - xl + 1, colour);
    draw_hline(screen, xl, yb, xr - xl + 1, colour);
    draw_vline(screen, xl, yt, h, colour);
    draw_vline(screen, xr, yt, h, colour);
}
