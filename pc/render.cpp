// The picture as the adapter sends it to the monitor, and the text cells it holds: planes
// to pixel values, then attribute controller, PEL mask and DAC to 8-bit RGB.
#include "pc/pc.h"
#include "pc/vga.h"

#include <array>
#include <cstring>

static constexpr int GRAPHICS_WIDTH = 640;
static constexpr int GRAPHICS_HEIGHT = 480;
static constexpr uint32_t GRAPHICS_ROW_BYTES = 80;
static constexpr uint32_t GLYPH_BYTES = 32; // each character's slot in plane 2

using Rgb = std::array<uint8_t, 3>;

// A 6-bit DAC component on an 8-bit scale: 0 -> 00h, 21 -> 55h, 42 -> AAh, 63 -> FFh.
static uint8_t scale(uint8_t component) {
    return uint8_t((component << 2) | (component >> 4));
}

static Rgb colour_of(uint8_t pixel) {
    const auto& entry = vga.dac.entries[vga_attribute_dac_index(pixel) & vga.dac.pel_mask];
    return {scale(entry[0]), scale(entry[1]), scale(entry[2])};
}

static void put(Picture* picture, int x, int y, const Rgb& rgb) {
    uint8_t* p = &picture->rgb[(size_t(y) * size_t(picture->width) + size_t(x)) * 3];
    p[0] = rgb[0];
    p[1] = rgb[1];
    p[2] = rgb[2];
}

// Pixel (x, y) is bit 7 - x mod 8 of byte y * 80 + x / 8, plane p giving bit p of its value.
// Each plane offset gives its eight pixels at once: shifted so that a pixel's bit is bit 0 of
// each lane, the word's lanes hold the pixel's four bits at 0, 8, 16 and 24, which one
// multiplication gathers into bits 24 to 27 (no two of its partial products meet).
static void render_graphics(Picture* picture, const std::array<Rgb, 16>& colours) {
    uint8_t* out = picture->rgb;
    const uint32_t bytes = uint32_t(picture->height) * GRAPHICS_ROW_BYTES;
    for (uint32_t offset = 0; offset < bytes; offset++) {
        const uint32_t planes = vga_plane_word(offset);
        for (uint32_t i = 0; i < 8; i++) {
            const uint32_t bits = (planes >> (7 - i)) & 0x01010101;
            std::memcpy(out, colours[((bits * 0x01020408) >> 24) & 0x0F].data(), 3);
            out += 3;
        }
    }
}

// Character generator blocks 0-3 lie 16 KB apart in plane 2, and blocks 4-7 8 KB above them.
static uint32_t font_base(uint8_t attribute) {
    uint32_t block = vga_character_block(attribute & 0x08);
    return ((block & 3) << 14) | ((block & 4) << 11);
}

/*
 * Text: each cell's glyph rows come from plane 2, its character from plane 0 and its
 * attribute from plane 1. A ninth column, where the sequencer asks for 9-dot cells, is
 * background, except for characters C0h-DFh under line graphics, which repeat the eighth.
 * Blinking characters are shown in their visible phase. Characters are 32 bytes apart in
 * the generator, whatever the cell height.
 */
static void render_text(Picture* picture, const std::array<Rgb, 16>& colours, int cell_width,
                        int cell_height) {
    for (int row = 0; row * cell_height < picture->height; row++) {
        for (int column = 0; column < TEXT_COLUMNS; column++) {
            TextCell cell = pc_text_cell(column, row);
            uint8_t foreground = cell.attribute & 0x0F;
            uint8_t background = (cell.attribute >> 4) & (vga_blink_enable() ? 0x07 : 0x0F);
            uint32_t glyph = font_base(cell.attribute) + cell.character * GLYPH_BYTES;
            uint32_t repeat =
                vga_line_graphics() && cell.character >= 0xC0 && cell.character <= 0xDF;
            // Lines past the picture's bottom, where 25 rows of a tall cell do not fit, are cut.
            for (int line = 0; line < cell_height && row * cell_height + line < picture->height;
                 line++) {
                uint8_t bits = vga_plane_byte(2, (glyph + uint32_t(line)) & (VGA_PLANE_BYTES - 1));
                for (int dot = 0; dot < cell_width; dot++) {
                    uint32_t on = dot < 8 ? (bits >> (7 - dot)) & 1 : repeat && (bits & 1);
                    put(picture, column * cell_width + dot, row * cell_height + line,
                        colours[on ? foreground : background]);
                }
            }
        }
    }
}

void pc_render(Picture* picture) {
    int cell_width = vga_character_width();
    int cell_height = vga_cell_height();
    if (vga_attribute_graphics()) {
        picture->width = GRAPHICS_WIDTH;
        picture->height = GRAPHICS_HEIGHT;
    } else {
        picture->width = TEXT_COLUMNS * cell_width;
        picture->height = TEXT_ROWS * cell_height;
        if (picture->height > MAX_PICTURE_HEIGHT) {
            picture->height = MAX_PICTURE_HEIGHT;
        }
    }
    std::array<Rgb, 16> colours{};
    if (vga_palette_address_source() && !vga_screen_off()) {
        for (uint32_t i = 0; i < colours.size(); i++) {
            colours[i] = colour_of(uint8_t(i));
        }
    }
    if (vga_attribute_graphics()) {
        render_graphics(picture, colours);
    } else {
        render_text(picture, colours, cell_width, cell_height);
    }
}

// Odd/even text: the cell at (column, row) is at even offset (row * 80 + column) * 2 of
// plane 0 (character) and plane 1 (attribute).
TextCell pc_text_cell(int column, int row) {
    if (column < 0 || column >= TEXT_COLUMNS || row < 0 || row >= TEXT_ROWS) {
        return {0, 0};
    }
    uint32_t offset = uint32_t(row * TEXT_COLUMNS + column) * 2;
    return {vga_plane_byte(0, offset), vga_plane_byte(1, offset)};
}

int pc_in_text_mode() {
    return !vga_attribute_graphics();
}
