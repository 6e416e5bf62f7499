// Reading the glyph picture of the 8x16 font: for each code 00..FF in order a header line
// (the code in two upper-case hex digits, then optionally a space and a name) and 16 rows
// of 8 pixels, '#' set and '.' clear, top row first. Blank lines and lines starting with ';'
// may stand between glyphs, nowhere else.
#pragma once

#include <array>
#include <cstdint>
#include <string>

constexpr int FONT_GLYPHS = 256;
constexpr int GLYPH_ROWS = 16;

struct FontPicture {
    // Glyph g is bytes 16g..16g+15, top row first, bit 7 the leftmost pixel.
    std::array<uint8_t, FONT_GLYPHS * GLYPH_ROWS> bytes;
    std::array<std::string, FONT_GLYPHS> names;
};

// Reads the picture at path into *out. Returns 1, or 0 with *error set to a message that
// names the file and the line at fault.
int font_picture_read(const char* path, FontPicture* out, std::string* error);
