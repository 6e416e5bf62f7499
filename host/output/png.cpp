// Screenshots: the machine's picture as an 8-bit RGB PNG file, through libpng.
#include "host/output/output.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>

// libpng reports a failure by a long jump back to the setjmp here; nothing with a
// destructor lives between the two.
static int write_rows(const Picture* picture, FILE* file) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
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
    return 1;
}

int host_write_png(const Picture* picture, const char* program, const char* path) {
    OutputFile output;
    if (!host_output_open(&output, program, path)) {
        return 0;
    }
    if (!write_rows(picture, output.file)) {
        host_output_discard(&output);
        host_message("%s: cannot write %s: the PNG encoder failed", program, path);
        return 0;
    }
    return host_output_commit(&output, program);
}
