// The 8x16 font table: the glyphs whose bytes are fixed, the blank codes, box-drawing
// glyphs that join their neighbours, and letters and digits standing in their rows.
#include "vga/vga.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

std::string code_name(int code) {
    char text[8];
    std::snprintf(text, sizeof text, "%02Xh", code);
    return text;
}

// As an int, so that failures print numbers.
int glyph_row(int code, int row) {
    return font8x16[16 * code + row];
}

// The rows of the glyph in which pixel column col (0 leftmost) is set, one bit per row.
int column_rows(int code, int col) {
    int rows = 0;
    for (int row = 0; row < 16; ++row) {
        if (glyph_row(code, row) & (0x80 >> col)) {
            rows |= 1 << row;
        }
    }
    return rows;
}

bool rows_blank(int code, int first, int last) {
    for (int row = first; row <= last; ++row) {
        if (glyph_row(code, row) != 0) {
            return false;
        }
    }
    return true;
}

struct GivenGlyph {
    int code;
    std::array<int, 16> rows;
};

const GivenGlyph given_glyphs[] = {
    {0x01, {0x00, 0x00, 0x7E, 0x81, 0xA5, 0x81, 0x81, 0xBD, 0x99, 0x81, 0x81, 0x7E, 0, 0, 0, 0}},
    {0x30, {0x00, 0x00, 0x7C, 0xC6, 0xC6, 0xCE, 0xD6, 0xD6, 0xE6, 0xC6, 0xC6, 0x7C, 0, 0, 0, 0}},
    {0x41, {0x00, 0x00, 0x10, 0x38, 0x6C, 0xC6, 0xC6, 0xFE, 0xC6, 0xC6, 0xC6, 0xC6, 0, 0, 0, 0}},
    {0x61, {0x00, 0x00, 0x00, 0x00, 0x00, 0x78, 0x0C, 0x7C, 0xCC, 0xCC, 0xCC, 0x76, 0, 0, 0, 0}},
    {0x80, {0x00, 0x00, 0x1E, 0x36, 0x66, 0xC6, 0xC6, 0xFE, 0xC6, 0xC6, 0xC6, 0xC6, 0, 0, 0, 0}},
    {0xDA,
     {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x1F, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18,
      0x18}},
    {0xF9, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x18, 0x18, 0x00, 0x00, 0x00, 0, 0, 0, 0}},
    {0xFE, {0x00, 0x00, 0x00, 0x00, 0x7C, 0x7C, 0x7C, 0x7C, 0x7C, 0x7C, 0x7C, 0x00, 0, 0, 0, 0}},
};

TEST(Font, GivenGlyphsHaveTheirBytes) {
    for (const GivenGlyph& given : given_glyphs) {
        for (int row = 0; row < 16; ++row) {
            EXPECT_EQ(glyph_row(given.code, row), given.rows[row])
                << code_name(given.code) << " row " << row;
        }
    }
}

TEST(Font, OnlyTheBlankCodesAreBlank) {
    for (int code = 0; code < 256; ++code) {
        const bool blank_code = code == 0x00 || code == 0x20 || code == 0xFF;
        EXPECT_EQ(rows_blank(code, 0, 15), blank_code) << code_name(code);
    }
}

// ---- Box drawing

enum class Line { None, Single, Double };

struct BoxGlyph {
    int code;
    Line up, down, left, right;
};

constexpr Line N = Line::None;
constexpr Line S = Line::Single;
constexpr Line D = Line::Double;

const BoxGlyph box_glyphs[] = {
    {0xB3, S, S, N, N}, {0xB4, S, S, S, N}, {0xB5, S, S, D, N}, {0xB6, D, D, S, N},
    {0xB7, N, D, S, N}, {0xB8, N, S, D, N}, {0xB9, D, D, D, N}, {0xBA, D, D, N, N},
    {0xBB, N, D, D, N}, {0xBC, D, N, D, N}, {0xBD, D, N, S, N}, {0xBE, S, N, D, N},
    {0xBF, N, S, S, N}, {0xC0, S, N, N, S}, {0xC1, S, N, S, S}, {0xC2, N, S, S, S},
    {0xC3, S, S, N, S}, {0xC4, N, N, S, S}, {0xC5, S, S, S, S}, {0xC6, S, S, N, D},
    {0xC7, D, D, N, S}, {0xC8, D, N, N, D}, {0xC9, N, D, N, D}, {0xCA, D, N, D, D},
    {0xCB, N, D, D, D}, {0xCC, D, D, N, D}, {0xCD, N, N, D, D}, {0xCE, D, D, D, D},
    {0xCF, S, N, D, D}, {0xD0, D, N, S, S}, {0xD1, N, S, D, D}, {0xD2, N, D, S, S},
    {0xD3, D, N, N, S}, {0xD4, S, N, N, D}, {0xD5, N, S, N, D}, {0xD6, N, D, N, S},
    {0xD7, D, D, S, S}, {0xD8, S, S, D, D}, {0xD9, S, N, S, N}, {0xDA, N, S, N, S},
};

// What a line leaves on an edge: for the top and bottom edges the pixel columns of row 0
// or 15, for the left and right edges the rows of column 0 or 7. The straight lines (│ ║
// ─ ═) define them, so every glyph that ends a line at an edge must end it the same way.
struct EdgeMarks {
    int vertical[3];
    int horizontal[3];
};

EdgeMarks edge_marks() {
    return {{0, glyph_row(0xB3, 0), glyph_row(0xBA, 0)},
            {0, column_rows(0xC4, 0), column_rows(0xCD, 0)}};
}

TEST(Font, StraightBoxLinesAreStraightAndDistinct) {
    const EdgeMarks marks = edge_marks();
    EXPECT_EQ(marks.vertical[1], 0x18); // the column of ┌, whose bytes are fixed
    EXPECT_EQ(marks.horizontal[1], 1 << 7);
    EXPECT_NE(marks.vertical[2], 0);
    EXPECT_NE(marks.horizontal[2], 0);
    EXPECT_EQ(marks.vertical[1] & marks.vertical[2], 0) << "double lines straddle the single";
    EXPECT_EQ(marks.horizontal[1] & marks.horizontal[2], 0) << "double lines straddle the single";
    for (int code : {0xB3, 0xBA}) {
        for (int row = 1; row < 16; ++row) {
            EXPECT_EQ(glyph_row(code, row), glyph_row(code, 0))
                << code_name(code) << " row " << row;
        }
    }
    for (int code : {0xC4, 0xCD}) {
        for (int col = 1; col < 8; ++col) {
            EXPECT_EQ(column_rows(code, col), column_rows(code, 0))
                << code_name(code) << " col " << col;
        }
    }
}

TEST(Font, BoxGlyphsMeetTheirNeighboursAtEveryEdge) {
    const EdgeMarks marks = edge_marks();
    for (const BoxGlyph& box : box_glyphs) {
        const std::string name = code_name(box.code);
        EXPECT_EQ(glyph_row(box.code, 0), marks.vertical[static_cast<int>(box.up)])
            << name << " top";
        EXPECT_EQ(glyph_row(box.code, 15), marks.vertical[static_cast<int>(box.down)])
            << name << " bottom";
        EXPECT_EQ(column_rows(box.code, 0), marks.horizontal[static_cast<int>(box.left)])
            << name << " left";
        EXPECT_EQ(column_rows(box.code, 7), marks.horizontal[static_cast<int>(box.right)])
            << name << " right";
    }
}

TEST(Font, BlocksAndShadesTile) {
    for (int row = 0; row < 16; ++row) {
        EXPECT_EQ(glyph_row(0xDB, row), 0xFF) << "full block row " << row;
        EXPECT_EQ(glyph_row(0xDC, row), row < 8 ? 0x00 : 0xFF) << "lower half row " << row;
        EXPECT_EQ(glyph_row(0xDF, row), row < 8 ? 0xFF : 0x00) << "upper half row " << row;
        EXPECT_EQ(glyph_row(0xDD, row), 0xF0) << "left half row " << row;
        EXPECT_EQ(glyph_row(0xDE, row), 0x0F) << "right half row " << row;
    }
    // A shade repeats every 2 rows and every 4 columns, so that it runs on without a seam
    // into the glyphs beside, above and below it; light, medium and dark cover a quarter, a
    // half and three quarters of the cell.
    const int set_pixels[] = {32, 64, 96};
    for (int shade = 0; shade < 3; ++shade) {
        const int code = 0xB0 + shade;
        int set = 0;
        for (int row = 0; row < 16; ++row) {
            const int bits = glyph_row(code, row);
            EXPECT_EQ(bits, glyph_row(code, (row + 2) % 16)) << code_name(code) << " row " << row;
            EXPECT_EQ(bits >> 4, bits & 0x0F) << code_name(code) << " row " << row;
            set += std::popcount(static_cast<unsigned>(bits));
        }
        EXPECT_EQ(set, set_pixels[shade]) << code_name(code);
    }
    // The two halves of the integral join into one stroke.
    EXPECT_NE(glyph_row(0xF4, 15), 0);
    EXPECT_EQ(glyph_row(0xF4, 15), glyph_row(0xF5, 0));
}

// ---- Letters and digits

// Capitals and digits stand in rows 2 to 11, x-height letters in rows 5 to 11; ascenders
// rise to row 2, descenders drop to row 14 (13 for the tails of Q, Д, Ц and Щ, and д, ц, щ).
struct Band {
    const char* what;
    const char* codes; // the glyphs, as bytes of the character set
    int top;           // first row that must be set; the rows above are blank
    int bottom;        // last row that must be set; the rows below are blank
};

const Band bands[] = {
    {"Latin capitals", "ABCDEFGHIJKLMNOPRSTUVWXYZ", 2, 11},
    {"digits", "0123456789", 2, 11},
    {"Q", "Q", 2, 13},
    {"x-height", "acemnorsuvwxz", 5, 11},
    {"ascenders", "bdhkl", 2, 11},
    {"dotted", "i", 2, 11},
    {"descenders", "gpqy", 5, 14},
    {"j", "j", 2, 14},
    {"Cyrillic capitals",
     "\x80\x81\x82\x83\x85\x86\x87\x88\x8A\x8B\x8C\x8D\x8E\x8F\x90\x91\x92"
     "\x93\x94\x95\x97\x98\x9A\x9B\x9C\x9D\x9E\x9F",
     2, 11},
    {"Cyrillic capitals with tails", "\x84\x96\x99", 2, 13},
    {"Й", "\x89", 0, 11},
    {"Cyrillic x-height",
     "\xA0\xA2\xA3\xA5\xA6\xA7\xA8\xAA\xAB\xAC\xAD\xAE\xAF\xE1\xE2\xE5\xE7"
     "\xE8\xEA\xEB\xEC\xED\xEE\xEF",
     5, 11},
    {"Cyrillic small with tails", "\xA4\xE6\xE9", 5, 13},
    {"б", "\xA1", 2, 11},
    {"й", "\xA9", 2, 11},
    {"р у", "\xE0\xE3", 5, 14},
    {"ф", "\xE4", 2, 14},
};

TEST(Font, LettersAndDigitsStandInTheirRows) {
    for (const Band& band : bands) {
        for (const char* c = band.codes; *c; ++c) {
            const int code = static_cast<uint8_t>(*c);
            const std::string name = std::string(band.what) + " " + code_name(code);
            EXPECT_TRUE(rows_blank(code, 0, band.top - 1)) << name << " above row " << band.top;
            EXPECT_NE(glyph_row(code, band.top), 0) << name << " row " << band.top;
            EXPECT_NE(glyph_row(code, band.bottom), 0) << name << " row " << band.bottom;
            EXPECT_TRUE(rows_blank(code, band.bottom + 1, 15))
                << name << " below row " << band.bottom;
        }
    }
}

TEST(Font, LatinLettersAndDigitsLeaveTheLastColumnForSpacing) {
    for (int code = 0; code < 128; ++code) {
        const bool letter_or_digit = (code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z') ||
                                     (code >= 'a' && code <= 'z');
        if (letter_or_digit) {
            EXPECT_EQ(column_rows(code, 7), 0) << code_name(code);
        }
    }
}

// Russian small letters whose upright form is not the Latin one must not be drawn as the
// Latin letter they could be taken for (a table filled from the wrong code page would be).
TEST(Font, CyrillicSmallLettersAreNotLatinShapes) {
    const struct {
        int cyrillic;
        char latin;
    } pairs[] = {{0xA2, 'b'}, {0xA3, 'r'}, {0xA8, 'u'}, {0xA8, 'n'}, {0xAA, 'k'},
                 {0xAB, 'n'}, {0xAC, 'm'}, {0xAD, 'h'}, {0xAF, 'n'}, {0xE2, 'm'},
                 {0xE8, 'w'}, {0xEC, 'b'}, {0xA7, 'e'}, {0xE7, 'y'}};
    for (const auto& pair : pairs) {
        bool same = true;
        for (int row = 0; row < 16; ++row) {
            same = same && glyph_row(pair.cyrillic, row) == glyph_row(pair.latin, row);
        }
        EXPECT_FALSE(same) << code_name(pair.cyrillic) << " is drawn as " << pair.latin;
    }
}

} // namespace
