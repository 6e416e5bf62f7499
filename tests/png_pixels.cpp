// Test tool: prints the size of a PNG picture and the RGB of the pixels named on the command
// line, as "WIDTHxHEIGHT" and then one "RRGGBB" line per x y pair.
#include <cstdio>
#include <cstdlib>

#include "png_rgb.h"

int main(int argc, char** argv) {
    if (argc < 2 || argc % 2 != 0) {
        std::fprintf(stderr, "usage: png_pixels FILE [X Y]...\n");
        return 2;
    }
    RgbPicture picture;
    if (!png_read_rgb("png_pixels", argv[1], &picture)) {
        return 2;
    }
    std::printf("%ux%u\n", picture.width, picture.height);
    for (int i = 2; i + 1 < argc; i += 2) {
        unsigned x = unsigned(std::atoi(argv[i]));
        unsigned y = unsigned(std::atoi(argv[i + 1]));
        if (x >= picture.width || y >= picture.height) {
            std::printf("outside\n");
            continue;
        }
        const png_byte* p = &picture.rgb[(size_t(y) * picture.width + x) * 3];
        std::printf("%02X%02X%02X\n", p[0], p[1], p[2]);
    }
    return 0;
}
