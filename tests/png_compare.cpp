// Test tool: compares two PNG pictures by their decoded pixels and prints how many differ,
// with the first that does, or that their sizes differ. With --cells WxH the pictures are
// compared cell by cell as a text screen: a cell differs when the colours in it differ, so
// that two fonts' glyphs of one character in the same colours are equal. Exit code 0 when
// nothing differs, 1 when something does or the sizes differ, 2 on a bad argument or a file
// that cannot be read.
#include <cstdint>
#include <cstdio>
#include <set>
#include <string_view>

#include "png_rgb.h"

// The colours of the cell whose top-left pixel is x, y, as 0xRRGGBB values.
static std::set<uint32_t> cell_colours(const RgbPicture& picture, unsigned x, unsigned y,
                                       unsigned width, unsigned height) {
    std::set<uint32_t> colours;
    for (unsigned row = y; row < y + height && row < picture.height; ++row) {
        for (unsigned column = x; column < x + width && column < picture.width; ++column) {
            const png_byte* p = &picture.rgb[(size_t(row) * picture.width + column) * 3];
            colours.insert(uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
        }
    }
    return colours;
}

int main(int argc, char** argv) {
    unsigned cell_width = 1;
    unsigned cell_height = 1;
    int first_file = 1;
    if (argc == 5 && std::sscanf(argv[2], "%ux%u", &cell_width, &cell_height) == 2 &&
        std::string_view(argv[1]) == "--cells" && cell_width > 0 && cell_height > 0) {
        first_file = 3;
    } else if (argc != 3) {
        std::fprintf(stderr, "usage: png_compare [--cells WIDTHxHEIGHT] FILE FILE\n");
        return 2;
    }
    RgbPicture a;
    RgbPicture b;
    if (!png_read_rgb("png_compare", argv[first_file], &a) ||
        !png_read_rgb("png_compare", argv[first_file + 1], &b)) {
        return 2;
    }
    if (a.width != b.width || a.height != b.height) {
        std::printf("sizes differ: %ux%u and %ux%u\n", a.width, a.height, b.width, b.height);
        return 1;
    }
    const char* what = cell_width * cell_height == 1 ? "pixels" : "cells";
    size_t differing = 0;
    unsigned first_x = 0;
    unsigned first_y = 0;
    for (unsigned y = 0; y < a.height; y += cell_height) {
        for (unsigned x = 0; x < a.width; x += cell_width) {
            if (cell_colours(a, x, y, cell_width, cell_height) !=
                cell_colours(b, x, y, cell_width, cell_height)) {
                if (differing == 0) {
                    first_x = x;
                    first_y = y;
                }
                ++differing;
            }
        }
    }
    if (differing == 0) {
        std::printf("0 differing %s\n", what);
        return 0;
    }
    std::printf("%zu differing %s, the first at pixel %u %u\n", differing, what, first_x, first_y);
    return 1;
}
