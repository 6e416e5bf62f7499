// What the demo's widgets show, pixel by pixel, written out apart from their paint callbacks
// and from the program's constants: a colour box its colour, solid or dithered; a label its
// glyphs on its background; a picture view its part of the picture. And a picture whose
// every pixel differs from its neighbours, so that a view showing the wrong part shows.
#pragma once

#include "scene/scene.h"
#include "vga/vga.h"
#include "windemo/windemo.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

// The picture: top-down rows of 1024 pixels of three bytes, blue first. A view's top-left
// corner shows the pixel at column VIEW_X of row VIEW_Y.
constexpr uint32_t WIDTH = 1024;
constexpr uint32_t HEIGHT = 768;
constexpr uint32_t ROW_BYTES = 3072;
constexpr uint32_t VIEW_X = 384;
constexpr uint32_t VIEW_Y = 240;

inline uint32_t picture_pixel(uint32_t row, uint32_t col) {
    const uint8_t* p = picture.data() + row * ROW_BYTES + col * 3;
    return p[0] | (p[1] << 8) | (p[2] << 16);
}

inline void fill_test_picture() {
    for (uint32_t row = 0; row < HEIGHT; ++row) {
        for (uint32_t col = 0; col < WIDTH; ++col) {
            uint32_t v = (row * 2654435761u) ^ (col * 40503u);
            uint8_t* p = picture.data() + row * ROW_BYTES + col * 3;
            p[0] = static_cast<uint8_t>(v);
            p[1] = static_cast<uint8_t>(v >> 8);
            p[2] = static_cast<uint8_t>(v >> 16);
        }
    }
}

// A colour at (x, y): its own index when it is exact, else its dither there.
inline uint32_t solid(int32_t x, int32_t y, Colour colour) {
    uint8_t index = 0;
    map_colour(x, y, colour, &index);
    return index;
}

// What a picture view with its corner at (x1, y1) shows at (x, y).
inline uint32_t view_pixel(int32_t x, int32_t y, int32_t x1, int32_t y1) {
    uint32_t row = static_cast<uint32_t>(y - y1) + VIEW_Y;
    uint32_t col = static_cast<uint32_t>(x - x1) + VIEW_X;
    return dither_index(x, y, picture_pixel(row, col));
}

// What a label of text in the 8x16 font with its corner at (x1, y1) shows at (x, y).
inline uint32_t text_pixel(int32_t x, int32_t y, int32_t x1, int32_t y1, const char* text,
                           Colour background, Colour foreground) {
    size_t column = static_cast<size_t>(x - x1) / 8;
    if (column >= std::strlen(text)) {
        return solid(x, y, background);
    }
    uint8_t code = static_cast<uint8_t>(text[column]);
    bool set = (font8x16[code * 16 + (y - y1)] >> (7 - (x - x1) % 8)) & 1;
    return solid(x, y, set ? foreground : background);
}

// One row of a demo widget for the reference compositor; the demo has no other kind of node
// that paints.
inline void demo_row(const SceneNode* node, int32_t y, int32_t x1, int32_t x2, uint8_t* out) {
    const Rect& r = node->rect;
    for (int32_t x = x1; x <= x2; ++x) {
        uint32_t index = 0;
        if (node->paint == colour_box_paint) {
            index = solid(x, y, reinterpret_cast<const ColourBox*>(node)->colour);
        } else if (node->paint == label_paint) {
            const Label* label = reinterpret_cast<const Label*>(node);
            index = text_pixel(x, y, r.x1, r.y1, label->text, label->background, label->foreground);
        } else if (node->paint == picture_view_paint) {
            index = view_pixel(x, y, r.x1, r.y1);
        } else {
            std::abort();
        }
        out[x - x1] = static_cast<uint8_t>(index);
    }
}
