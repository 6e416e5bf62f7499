// Test tool: compares two PNG pictures by their decoded pixels and prints how many differ,
// with the first that does, or that their sizes differ. Exit code 0 when no pixel differs,
// 1 when some do or the sizes differ, 2 when a file cannot be read.
#include <cstdio>
#include <cstring>

#include "png_rgb.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: png_compare FILE FILE\n");
        return 2;
    }
    RgbPicture a;
    RgbPicture b;
    if (!png_read_rgb("png_compare", argv[1], &a) || !png_read_rgb("png_compare", argv[2], &b)) {
        return 2;
    }
    if (a.width != b.width || a.height != b.height) {
        std::printf("sizes differ: %ux%u and %ux%u\n", a.width, a.height, b.width, b.height);
        return 1;
    }
    size_t differing = 0;
    size_t first = 0;
    for (size_t i = 0; i < size_t(a.width) * a.height; ++i) {
        if (std::memcmp(&a.rgb[i * 3], &b.rgb[i * 3], 3) != 0) {
            if (differing == 0) {
                first = i;
            }
            ++differing;
        }
    }
    if (differing == 0) {
        std::printf("0 differing pixels\n");
        return 0;
    }
    std::printf("%zu differing pixels, the first at %zu %zu\n", differing, first % a.width,
                first / a.width);
    return 1;
}
