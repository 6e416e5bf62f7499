// Test tools' PNG reading: a picture decoded to 8-bit RGB rows, whatever its own format.
#pragma once

#include <png.h>

#include <cstdio>
#include <vector>

struct RgbPicture {
    unsigned width = 0;
    unsigned height = 0;
    std::vector<png_byte> rgb; // rows top to bottom, three bytes a pixel
};

// 1 with the picture read; 0 after a line on stderr that names the tool, the file and why.
inline int png_read_rgb(const char* tool, const char* path, RgbPicture* picture) {
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path)) {
        image.format = PNG_FORMAT_RGB;
        picture->rgb.resize(PNG_IMAGE_SIZE(image));
        if (png_image_finish_read(&image, nullptr, picture->rgb.data(), 0, nullptr)) {
            picture->width = image.width;
            picture->height = image.height;
            return 1;
        }
    }
    std::fprintf(stderr, "%s: %s: %s\n", tool, path, image.message);
    return 0;
}
