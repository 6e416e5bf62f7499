// Text: one line of 8x16 glyphs painted over a clip rectangle, glyph pixels in the
// foreground colour and every other pixel of the clip in the background colour.
#include "vga/driver.h"

#include <utility>

// The glyph bits of text columns col to col + 7 on a glyph row, bit 7 the first; columns
// left of the text or past its end have none.
static uint32_t glyph_bits(const uint8_t* font, const uint8_t* codes, uint32_t length, uint32_t row,
                           int64_t col) {
    const int64_t cell = col >> 3;
    const auto shift = static_cast<uint32_t>(col & 7);
    const auto cell_bits = [&](int64_t c) -> uint32_t {
        return c >= 0 && c < length ? font[16 * codes[c] + row] : 0;
    };
    return ((cell_bits(cell) << shift) | (cell_bits(cell + 1) >> (8 - shift))) & 0xFF;
}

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

    RowBuffer buffer;
    row_buffer_open(&buffer, screen->video_selector, clip_x1, clip_x2);
    for (int32_t y = clip_y1; y <= clip_y2; ++y) {
        row_buffer_begin(&buffer, y);
        const RowLanes fore_lanes = run_colour_row(&fore, y);
        const RowLanes back_lanes = run_colour_row(&back, y);
        const uint32_t row = static_cast<uint32_t>(y) - static_cast<uint32_t>(by);
        const auto put_pixel_at = [&](int32_t x) {
            const uint32_t col = static_cast<uint32_t>(x) - static_cast<uint32_t>(bx);
            const bool glyph = col < text_width && row <= 15 &&
                               (font[16 * codes[col / 8] + row] >> (7 - col % 8) & 1);
            row_buffer_put_lanes(&buffer, glyph ? fore_lanes[x & 3] : back_lanes[x & 3]);
        };
        int32_t x = clip_x1;
        for (; x <= clip_x2 && (x & 7) != 0; ++x) {
            put_pixel_at(x);
        }
        // The whole bytes' colours, worked out only for a row that has whole bytes.
        const bool whole_bytes = x + 7 <= clip_x2;
        const uint32_t fore_byte = whole_bytes ? row_lanes_byte(fore_lanes) : 0;
        const uint32_t back_byte = whole_bytes ? row_lanes_byte(back_lanes) : 0;
        for (; x + 7 <= clip_x2; x += 8) {
            const uint32_t glyph =
                row <= 15 ? glyph_bits(font, codes, length, row, int64_t{x} - bx) : 0;
            const uint32_t lanes = glyph * 0x01010101u;
            row_buffer_put_byte(&buffer, (fore_byte & lanes) | (back_byte & ~lanes));
        }
        for (; x <= clip_x2; ++x) {
            put_pixel_at(x);
        }
        row_buffer_write(&buffer);
    }
    row_buffer_close();
}
