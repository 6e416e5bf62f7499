// Draws the font's glyph picture as a PNG sheet for people to look at: 16 by 16 cells, each
// with its code in hex (set in the font itself) above the glyph, enlarged on a grey ground
// that shows the glyph's full 8x16 cell.
// Usage: font_sheet PICTURE OUTPUT.png
#include "font_picture.h"

#include <png.h>

#include <cstdio>
#include <vector>

// Lays the 256 glyphs out on an in-memory RGB sheet and writes it out as a PNG. main reads the
// font, then for each code draws two label digits, a grey ground and the enlarged glyph, in that
// order, because later drawing overwrites earlier pixels. Drawing goes through fill, the only code
// that changes the pixels after the sheet starts out as paper. The constants here fix both the
// cell positions and the sheet's size, 520 by 1192 pixels, so they must change together.
constexpr int SCALE = 3;
constexpr int MARGIN = 8;
constexpr int LABEL_HEIGHT = GLYPH_ROWS + 2;
constexpr int CELL_WIDTH = 8 * SCALE + MARGIN;
constexpr int CELL_HEIGHT = LABEL_HEIGHT + GLYPH_ROWS * SCALE + MARGIN;
constexpr int SHEET_WIDTH = 16 * CELL_WIDTH + MARGIN;
constexpr int SHEET_HEIGHT = 16 * CELL_HEIGHT + MARGIN;

// Three bytes in the order red, green, blue, without padding: write_png hands rows of these to
// libpng as raw 8-bit RGB.
struct Rgb {
    uint8_t r, g, b;
};

constexpr Rgb PAPER = {255, 255, 255};
constexpr Rgb GROUND = {218, 218, 218};
constexpr Rgb INK = {0, 0, 0};
constexpr Rgb LABEL = {40, 60, 150};

struct Sheet {
    std::vector<Rgb> pixels = std::vector<Rgb>(SHEET_WIDTH * SHEET_HEIGHT, PAPER);
};

// Nothing is clipped, so the rectangle must lie within the sheet.
static void fill(Sheet* sheet, int x, int y, int width, int height, Rgb colour) {
    for (int row = y; row < y + height; ++row) {
        for (int col = x; col < x + width; ++col) {
            sheet->pixels[row * SHEET_WIDTH + col] = colour;
        }
    }
}

// The set pixels of glyph code, each as a scale x scale square, the glyph's corner at (x, y).
static void draw_glyph(Sheet* sheet, const FontPicture& font, int code, int x, int y, int scale,
                       Rgb colour) {
    for (int row = 0; row < GLYPH_ROWS; ++row) {
        const uint8_t bits = font.bytes[code * GLYPH_ROWS + row];
        for (int col = 0; col < 8; ++col) {
            // Clear pixels are left alone, so the paper or ground already there shows through.
            if (bits & (0x80 >> col)) {
                fill(sheet, x + col * scale, y + row * scale, scale, scale, colour);
            }
        }
    }
}

static int write_png(const Sheet& sheet, const char* path) {
    std::FILE* file = std::fopen(path, "wb");
    if (!file) {
        return 0;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // One cleanup serves a failed allocation and later libpng errors: with no handlers given,
    // libpng reports an error by jumping back to this setjmp, which then returns nonzero. It must
    // therefore stand before the calls below.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return 0;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, SHEET_WIDTH, SHEET_HEIGHT, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int row = 0; row < SHEET_HEIGHT; ++row) {
        png_write_row(png, reinterpret_cast<png_const_bytep>(&sheet.pixels[row * SHEET_WIDTH]));
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Closing flushes what is still buffered, so a full disk may show only here.
    return std::fclose(file) == 0;
}

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: font_sheet PICTURE OUTPUT.png\n");
        return 1;
    }
    static FontPicture font;
    std::string error;
    if (!font_picture_read(argv[1], &font, &error)) {
        std::fprintf(stderr, "font_sheet: %s\n", error.c_str());
        return 1;
    }
    static Sheet sheet;
    static const char DIGITS[] = "0123456789ABCDEF";
    for (int code = 0; code < FONT_GLYPHS; ++code) {
        // Codes run left to right, sixteen to a row: code 0x41 is column 1, row 4, so x = 8 + 32 =
        // 40 and y = 8 + 4 * 74 = 304.
        const int x = MARGIN + (code % 16) * CELL_WIDTH;
        const int y = MARGIN + (code / 16) * CELL_HEIGHT;
        // Centres the two unscaled 8-pixel digits over the 24-pixel glyph, 4 pixels in from its
        // left edge.
        const int label_x = x + (8 * SCALE - 16) / 2;
        // The digit's character value serves as the glyph code, so the label is readable only if
        // the font has its digits and capitals at those codes.
        draw_glyph(&sheet, font, DIGITS[code >> 4], label_x, y, 1, LABEL);
        draw_glyph(&sheet, font, DIGITS[code & 15], label_x + 8, y, 1, LABEL);
        fill(&sheet, x, y + LABEL_HEIGHT, 8 * SCALE, GLYPH_ROWS * SCALE, GROUND);
        draw_glyph(&sheet, font, code, x, y + LABEL_HEIGHT, SCALE, INK);
    }
    if (!write_png(sheet, argv[2])) {
        std::fprintf(stderr, "font_sheet: %s: cannot be written\n", argv[2]);
        // A failed write can leave a truncated PNG behind, so the output is removed.
        std::remove(argv[2]);
        return 1;
    }
    return 0;
}
