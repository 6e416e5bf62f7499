// The demo's picture: a static buffer of top-down rows, and the loader that fills it from
// a bottom-up 24-bit bitmap file.
#include "windemo/windemo.h"

#include <cstdio>
#include <cstring>

std::array<uint8_t, PICTURE_BYTES> picture;

// The file is trusted: its header is skipped unread, and its pixel rows arrive bottom row
// first, each already in the buffer's blue, green, red order, so a row is stored as read.
// A file that ends early leaves the rows (and the part of a row) it did not give at zero.
void load_bmp(const char* file_name) {
    FILE* file = std::fopen(file_name, "rb");
    if (file == nullptr) {
        return;
    }
    std::array<uint8_t, BMP_HEADER_BYTES> header;
    size_t got = std::fread(header.data(), 1, header.size(), file);
    std::memset(picture.data(), 0, picture.size());
    for (uint32_t k = 0; k < PICTURE_HEIGHT && got == header.size(); ++k) {
        uint8_t* row = picture.data() + (PICTURE_HEIGHT - 1 - k) * PICTURE_ROW_BYTES;
        if (std::fread(row, 1, PICTURE_ROW_BYTES, file) != PICTURE_ROW_BYTES) {
            break;
        }
    }
    std::fclose(file);
}
