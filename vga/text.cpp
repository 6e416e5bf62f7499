// Text: one line of 8x16 glyphs painted over a clip rectangle, glyph pixels in the
// foreground colour and every other pixel of the clip in the background colour.
#include "vga/driver.h"

#include <utility>

// Every pixel of the clip is decided from its own position relative to the text origin,
// never from where the clip starts, so a label repainted in pieces shows the same pixels.
// Positions left of or above the origin wrap to large unsigned values and fall outside.
void draw_text(Screen* screen, int32_t box_x1, int32_t box_y1, int32_t box_x2, int32_t box_y2,
               int32_t clip_x1, int32_t clip_y1, int32_t clip_x2, int32_t clip_y2, const char* text,
               uint32_t length, Colour background, Colour foreground, const uint8_t* font) {
    const int32_t bx = box_x1 < box_x2 ? box_x1 : box_x2;
    const int32_t by = box_y1 < box_y2 ? box_y1 : box_y2;
    if (clip_x1 > clip_x2) {
        std::swap(clip_x1, clip_x2);
    }
    if (clip_y1 > clip_y2) {
        std::swap(clip_y1, clip_y2);
    }
    if (clip_x1 >= screen->width || clip_y1 >= screen->height || clip_x2 < 0 || clip_y2 < 0) {
        return;
    }
    clip_x1 = clip_x1 > 0 ? clip_x1 : 0;
    clip_y1 = clip_y1 > 0 ? clip_y1 : 0;
    clip_x2 = clip_x2 < screen->width - 1 ? clip_x2 : screen->width - 1;
    clip_y2 = clip_y2 < screen->height - 1 ? clip_y2 : screen->height - 1;

    RunColour back{};
    RunColour fore{};
    run_colour_init(&back, background);
    run_colour_init(&fore, foreground);
    const uint64_t text_width = uint64_t{8} * length;
    const auto* codes = reinterpret_cast<const uint8_t*>(text);

    RowBuffer buffer{};
    row_buffer_open(&buffer, screen->video_selector, clip_x1, clip_x2);
    for (int32_t y = clip_y1; y <= clip_y2; ++y) {
        row_buffer_begin(&buffer, y);
        const RowLanes fore_lanes = run_colour_row(&fore, y);
        const RowLanes back_lanes = run_colour_row(&back, y);
        const uint32_t row = static_cast<uint32_t>(y) - static_cast<uint32_t>(by);
        for (int32_t x = clip_x1; x <= clip_x2; ++x) {
            const uint32_t col = static_cast<uint32_t>(x) - static_cast<uint32_t>(bx);
            const bool glyph = col < text_width && row <= 15 &&
                               (font[16 * codes[col / 8] + row] >> (7 - col % 8) & 1);
            row_buffer_put_lanes(&buffer, glyph ? fore_lanes[x & 3] : back_lanes[x & 3]);
        }
        row_buffer_write(&buffer);
    }
    row_buffer_close();
}
