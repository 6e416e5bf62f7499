// Screenshots: the machine's picture as an 8-bit RGB PNG file, through libpng.
#include "host/script/script.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>

// libpng reports a failure by a long jump back to the setjmp in script_write_png; nothing
// with a destructor lives between the two.
int script_write_png(const Picture* picture, const char* path) {
    FILE* file = std::fopen(path, "wb");
    if (!file) {
        std::fprintf(stderr, "screenshot: cannot write %s\n", path);
        return 0;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        std::fprintf(stderr, "screenshot: failed writing %s\n", path);
        return 0;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(picture->width),
                 static_cast<png_uint_32>(picture->height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const size_t stride = static_cast<size_t>(picture->width) * 3;
    for (int row = 0; row < picture->height; row++) {
        png_write_row(png, picture->rgb + static_cast<size_t>(row) * stride);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    const int closed = std::fclose(file) == 0;
    if (!closed) {
        std::fprintf(stderr, "screenshot: failed writing %s\n", path);
    }
    return closed;
}
