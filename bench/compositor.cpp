// The off-screen compositor: the screen's palette indices kept in memory, composed there
// bottom up and copied to video memory through the display driver's own row writer, so
// that a copied row costs the bus what any row the driver draws costs.
#include "bench/desk.h"

#include "vga/vga.h"

#include <array>
#include <cstdio>
#include <cstdlib>

static std::array<uint8_t, SCREEN_WIDTH * SCREEN_HEIGHT> composed;

static uint8_t* composed_at(int32_t x, int32_t y) {
    return &composed[static_cast<size_t>(y) * SCREEN_WIDTH + static_cast<size_t>(x)];
}

// A colour as the driver draws it over many pixels: solid when exact, else dithered.
static void compose_colour(const Rect& part, Colour colour) {
    uint8_t index = 0;
    const int32_t exact = map_colour(0, 0, colour, &index);
    for (int32_t y = part.y1; y <= part.y2; ++y) {
        uint8_t* out = composed_at(part.x1, y);
        for (int32_t x = part.x1; x <= part.x2; ++x) {
            *out++ = exact ? index : static_cast<uint8_t>(dither_index(x, y, colour));
        }
    }
}

static void compose_view(const SceneNode* view, const Rect& part) {
    for (int32_t y = part.y1; y <= part.y2; ++y) {
        const uint32_t row = static_cast<uint32_t>(y - view->rect.y1) + PICTURE_VIEW_Y;
        const uint8_t* source =
            pixel_address(picture.data() + row * PICTURE_ROW_BYTES, PICTURE_DEPTH,
                          static_cast<uint32_t>(part.x1 - view->rect.x1) + PICTURE_VIEW_X);
        uint8_t* out = composed_at(part.x1, y);
        for (int32_t x = part.x1; x <= part.x2; ++x, source += 3) {
            *out++ = static_cast<uint8_t>(dither_index(x, y, read_pixel(source, PICTURE_DEPTH)));
        }
    }
}

static void compose_label(const Label* label, const Rect& part) {
    const Rect& box = label->node.rect;
    for (int32_t y = part.y1; y <= part.y2; ++y) {
        const auto row = static_cast<uint32_t>(y - box.y1);
        uint8_t* out = composed_at(part.x1, y);
        for (int32_t x = part.x1; x <= part.x2; ++x) {
            const auto column = static_cast<uint32_t>(x - box.x1);
            const auto code = static_cast<uint8_t>(label->text[column / 8]);
            const bool glyph = column < 8 * label->length && row <= 15 &&
                               (label->font[16 * code + row] >> (7 - column % 8) & 1);
            map_colour(x, y, glyph ? label->foreground : label->background, out++);
        }
    }
}

static void compose_pointer_row(const PointerRow* row, const Rect& part) {
    for (int32_t x = part.x1; x <= part.x2; ++x) {
        map_colour(x, part.y1, row->colours[x - row->node.rect.x1], composed_at(x, part.y1));
    }
}

// Every kind of node the demo's scene holds, told apart by its paint callback.
static void compose_part(Desktop*, SceneNode* leaf, const Rect* part) {
    census_count(part);
    if (leaf->paint == colour_box_paint) {
        compose_colour(*part, reinterpret_cast<const ColourBox*>(leaf)->colour);
    } else if (leaf->paint == outline_paint) {
        compose_colour(*part, OUTLINE_COLOUR);
    } else if (leaf->paint == picture_view_paint) {
        compose_view(leaf, *part);
    } else if (leaf->paint == label_paint) {
        compose_label(reinterpret_cast<const Label*>(leaf), *part);
    } else if (leaf->paint == pointer_row_paint) {
        compose_pointer_row(reinterpret_cast<const PointerRow*>(leaf), *part);
    } else {
        std::fprintf(stderr, "compositor: a node of a kind it cannot draw\n");
        std::abort();
    }
}

void compositor_compose(Desktop* desktop, const std::vector<Rect>& damage) {
    for (const Rect& area : damage) {
        for_each_part_bottom_up(desktop, area, compose_part);
    }
}

void compositor_copy(const Desktop* desktop, const std::vector<Rect>& damage) {
    for (const Rect& area : damage) {
        copy_indices(desktop->screen, area.x1, area.y1, area.x2, area.y2,
                     composed_at(area.x1, area.y1), SCREEN_WIDTH);
    }
}
