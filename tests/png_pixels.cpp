// Test tool: prints the size of a PNG picture and the RGB of the pixels named on the command
// line, as "WIDTHxHEIGHT" and then one "RRGGBB" line per x y pair.
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 2 || argc % 2 != 0) {
        std::fprintf(stderr, "usage: png_pixels FILE [X Y]...\n");
        return 2;
    }
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, argv[1])) {
        std::fprintf(stderr, "png_pixels: %s: %s\n", argv[1], image.message);
        return 2;
    }
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
        std::fprintf(stderr, "png_pixels: %s: %s\n", argv[1], image.message);
        return 2;
    }
    std::printf("%ux%u\n", image.width, image.height);
    for (int i = 2; i + 1 < argc; i += 2) {
        unsigned x = unsigned(std::atoi(argv[i]));
        unsigned y = unsigned(std::atoi(argv[i + 1]));
        if (x >= image.width || y >= image.height) {
            std::printf("outside\n");
            continue;
        }
        const png_byte* p = &rgb[(size_t(y) * image.width + x) * 3];
        std::printf("%02X%02X%02X\n", p[0], p[1], p[2]);
    }
    return 0;
}
