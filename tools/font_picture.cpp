// The strict reader of the font's glyph picture: any deviation from the layout is an error
// at its line, so that a slip in the picture never turns into a silently shifted glyph.
#include "font_picture.h"

#include <cstdio>
#include <fstream>

// Decodes the picture in one pass, line by line, into one byte per pixel row. font_picture_read
// holds all the state, the expected code and row, and uses it to choose between read_header and
// read_row, which judge a single line without knowing its place. Those two return only 1 or 0; the
// reader words the message, fail adds the path and line, and reading stops there. *out may then be
// partly filled.
static int hex_digit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

static std::string hex_code(int code) {
    char text[3];
    std::snprintf(text, sizeof text, "%02X", code);
    return text;
}

static int fail(std::string* error, const char* path, int line, const std::string& message) {
    *error = std::string(path) + ":" + std::to_string(line) + ": " + message;
    return 0;
}

// A header names the expected code exactly; anything after the code is its name.
static int read_header(const std::string& text, int code, std::string* name) {
    // The length test comes first, so a one-character line is refused before text[1] is looked at.
    // Lower-case digits give -1, so "4a" is no header.
    if (text.size() < 2 || hex_digit(text[0]) < 0 || hex_digit(text[1]) < 0) {
        return 0;
    }
    if (hex_digit(text[0]) * 16 + hex_digit(text[1]) != code) {
        return 0;
    }
    if (text.size() == 2) {
        name->clear();
        return 1;
    }
    // "41 A" names glyph 41 "A"; "41A" is refused, and "41 " gives an empty name.
    if (text[2] != ' ') {
        return 0;
    }
    *name = text.substr(3);
    return 1;
}

static int read_row(const std::string& text, uint8_t* byte) {
    if (text.size() != 8) {
        return 0;
    }
    uint8_t bits = 0;
    for (int x = 0; x < 8; ++x) {
        if (text[x] == '#') {
            // The leftmost character lands in bit 7: "#......#" gives 0x80 | 0x01 = 0x81.
            bits |= static_cast<uint8_t>(0x80 >> x);
        } else if (text[x] != '.') {
            return 0;
        }
    }
    *byte = bits;
    return 1;
}

int font_picture_read(const char* path, FontPicture* out, std::string* error) {
    // Binary mode keeps a carriage return in the line, so a row ending in CR LF counts nine
    // characters and is refused.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = std::string(path) + ": cannot be read";
        return 0;
    }
    int code = 0; // the glyph being read or expected next
    int row = -1; // -1 while a header is expected
    int line = 0;
    std::string text;
    while (std::getline(in, text)) {
        ++line;
        if (row < 0) {
            if (text.empty() || text[0] == ';') {
                continue;
            }
            // Must come before read_header, since names[FONT_GLYPHS] would lie past the array.
            // Blank and ';' lines after the last glyph have already been skipped.
            if (code == FONT_GLYPHS) {
                return fail(error, path, line, "text after the last glyph, FF");
            }
            if (!read_header(text, code, &out->names[code])) {
                return fail(error, path, line,
                            "expected the header of glyph " + hex_code(code) + ", found \"" + text +
                                "\"");
            }
            row = 0;
            continue;
        }
        if (!read_row(text, &out->bytes[code * GLYPH_ROWS + row])) {
            return fail(error, path, line,
                        "row " + std::to_string(row) + " of glyph " + hex_code(code) +
                            " must be 8 characters of '#' and '.', found \"" + text + "\"");
        }
        if (++row == GLYPH_ROWS) {
            row = -1;
            ++code;
        }
    }
    // The file ended inside a glyph; row is then the number of rows already stored.
    if (row >= 0) {
        return fail(error, path, line,
                    "glyph " + hex_code(code) + " ends after " + std::to_string(row) + " rows");
    }
    if (code != FONT_GLYPHS) {
        return fail(error, path, line,
                    "the picture ends before glyph " + hex_code(code) + "; 256 glyphs expected");
    }
    return 1;
}
