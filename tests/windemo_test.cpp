// The demo's picture loader: row order, byte order, a missing file and files that end early.
#include "windemo/windemo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Pixel col of file row k (row 0 the bottom one) encodes both numbers, so that any
// misplaced row or pixel shows.
uint32_t file_pixel(uint32_t k, uint32_t col) {
    return (k << 10) | col;
}

// A 1024x768 24-bit file with a proper header, cut to `size` bytes.
std::vector<uint8_t> bitmap_file(size_t size) {
    std::vector<uint8_t> bytes(BMP_HEADER_BYTES + PICTURE_BYTES);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
        }
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put32(2, static_cast<uint32_t>(bytes.size()));
    put32(10, BMP_HEADER_BYTES);
    put32(14, 40);
    put32(18, PICTURE_WIDTH);
    put32(22, PICTURE_HEIGHT);
    bytes[26] = 1;
    bytes[28] = 24;
    put32(34, PICTURE_BYTES);
    for (uint32_t k = 0; k < PICTURE_HEIGHT; ++k) {
        for (uint32_t col = 0; col < PICTURE_WIDTH; ++col) {
            uint32_t v = file_pixel(k, col);
            size_t at = BMP_HEADER_BYTES + k * PICTURE_ROW_BYTES + col * 3;
            bytes[at] = static_cast<uint8_t>(v);           // blue
            bytes[at + 1] = static_cast<uint8_t>(v >> 8);  // green
            bytes[at + 2] = static_cast<uint8_t>(v >> 16); // red
        }
    }
    bytes.resize(size);
    return bytes;
}

std::string write_file(const char* name, const std::vector<uint8_t>& bytes) {
    std::string path = testing::TempDir() + name;
    FILE* file = std::fopen(path.c_str(), "wb");
    EXPECT_NE(file, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    return path;
}

uint32_t picture_pixel(uint32_t row, uint32_t col) {
    const uint8_t* p = picture.data() + row * PICTURE_ROW_BYTES + col * 3;
    return p[0] | (p[1] << 8) | (p[2] << 16);
}

TEST(LoadBmp, MissingFileLeavesThePictureAlone) {
    picture.fill(0x5A);
    load_bmp("/nonexistent/vinca.bmp");
    for (size_t i = 0; i < picture.size(); ++i) {
        ASSERT_EQ(picture[i], 0x5A) << "byte " << i;
    }
}

TEST(LoadBmp, FileRowsBecomeTopDownRows) {
    std::vector<uint8_t> bytes = bitmap_file(BMP_HEADER_BYTES + PICTURE_BYTES);
    // The first pixel of the file, and a pure red pixel at file row 5, column 7.
    const uint8_t first[3] = {0x12, 0x34, 0x56};
    std::copy_n(first, 3, bytes.begin() + BMP_HEADER_BYTES);
    const uint8_t red[3] = {0x00, 0x00, 0xFF};
    std::copy_n(red, 3, bytes.begin() + BMP_HEADER_BYTES + 5 * PICTURE_ROW_BYTES + 7 * 3);
    load_bmp(write_file("full.bmp", bytes).c_str());

    // The top-left picture pixel is the first pixel of the last file row: 767 << 10.
    EXPECT_EQ(picture[0], 0x00);
    EXPECT_EQ(picture[1], 0xFC);
    EXPECT_EQ(picture[2], 0x0B);
    // The first file pixel lands at 767 * 3072 = 2,356,224.
    EXPECT_EQ(picture[2356224], 0x12);
    EXPECT_EQ(picture[2356225], 0x34);
    EXPECT_EQ(picture[2356226], 0x56);
    // Red is stored as read, 00 00 FF, which is the colour 0xFF0000.
    size_t at = (767 - 5) * PICTURE_ROW_BYTES + 7 * 3;
    EXPECT_EQ(picture[at], 0x00);
    EXPECT_EQ(picture[at + 1], 0x00);
    EXPECT_EQ(picture[at + 2], 0xFF);
    EXPECT_EQ(picture_pixel(767 - 5, 7), 0xFF0000u);

    for (uint32_t row = 0; row < PICTURE_HEIGHT; ++row) {
        const uint8_t* file_row = bytes.data() + BMP_HEADER_BYTES + (767 - row) * PICTURE_ROW_BYTES;
        const uint8_t* picture_row = picture.data() + row * PICTURE_ROW_BYTES;
        ASSERT_TRUE(std::equal(file_row, file_row + PICTURE_ROW_BYTES, picture_row))
            << "picture row " << row;
    }
}

TEST(LoadBmp, ShortFileFillsWhatItHolds) {
    struct Case {
        const char* name;
        size_t size;
        uint32_t whole_rows; // file rows that arrive complete, bottom first
        uint32_t part_bytes; // bytes of the next row
    };
    const Case cases[] = {
        {"shorter than the header", 20, 0, 0},
        {"header only", BMP_HEADER_BYTES, 0, 0},
        {"one row", BMP_HEADER_BYTES + PICTURE_ROW_BYTES, 1, 0},
        {"one row and a half", BMP_HEADER_BYTES + PICTURE_ROW_BYTES + 1536, 1, 1536},
        {"all but the last byte", BMP_HEADER_BYTES + PICTURE_BYTES - 1, 767, 3071},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        picture.fill(0x5A); // a file that opens clears what was there before
        load_bmp(write_file("short.bmp", bitmap_file(c.size)).c_str());
        std::vector<uint8_t> expected(PICTURE_BYTES, 0);
        std::vector<uint8_t> file = bitmap_file(BMP_HEADER_BYTES + PICTURE_BYTES);
        for (uint32_t k = 0; k <= c.whole_rows && k < PICTURE_HEIGHT; ++k) {
            uint32_t bytes = k < c.whole_rows ? PICTURE_ROW_BYTES : c.part_bytes;
            std::copy_n(file.begin() + BMP_HEADER_BYTES + k * PICTURE_ROW_BYTES, bytes,
                        expected.begin() + (767 - k) * PICTURE_ROW_BYTES);
        }
        size_t first_difference = 0;
        while (first_difference < PICTURE_BYTES &&
               picture[first_difference] == expected[first_difference]) {
            ++first_difference;
        }
        EXPECT_EQ(first_difference, PICTURE_BYTES) << "first wrong byte";
    }
}

} // namespace
