// The mouse pointer: a stack of one-pixel-high rows in the top layer, built from a shape
// table, moved row by row and drawn pixel by pixel.
#include "scene.h"

#include <cassert>

static constexpr int32_t B = 0x000000;
static constexpr int32_t W = 0xFFFFFF;

// The arrow, 12 pixels wide and 21 high, tip at the hot spot. Rows 14 to 19 share their
// scan lines in pairs (body and tail); no two rows overlap.
// clang-format off
const std::array<int32_t, POINTER_SHAPE_WORDS> pointer_shape = {
     0, 0,  1, B,
     1, 0,  2, B, B,
     2, 0,  3, B, W, B,
     3, 0,  4, B, W, W, B,
     4, 0,  5, B, W, W, W, B,
     5, 0,  6, B, W, W, W, W, B,
     6, 0,  7, B, W, W, W, W, W, B,
     7, 0,  8, B, W, W, W, W, W, W, B,
     8, 0,  9, B, W, W, W, W, W, W, W, B,
     9, 0, 10, B, W, W, W, W, W, W, W, W, B,
    10, 0, 11, B, W, W, W, W, W, W, W, W, W, B,
    11, 0, 12, B, W, W, W, W, W, W, B, B, B, B, B,
    12, 0,  8, B, W, W, W, B, W, W, B,
    13, 0,  8, B, W, W, B, B, W, W, B,
    14, 0,  3, B, W, B,
    14, 5,  4, B, W, W, B,
    15, 0,  2, B, B,
    15, 5,  4, B, W, W, B,
    16, 0,  1, B,
    16, 6,  4, B, W, W, B,
    17, 6,  4, B, W, W, B,
    18, 7,  4, B, W, W, B,
    19, 7,  4, B, W, W, B,
    20, 8,  2, B, B,
};
// clang-format on

// A shape record: dy, dx and count, then count colours.
static constexpr uint32_t RECORD_HEADER_WORDS = 3;

void pointer_build(Desktop* desktop, const int32_t* table, uint32_t words) {
    for (uint32_t i = 0; i < desktop->pointer_row_count; ++i) {
        desktop_remove(desktop, &desktop->pointer_rows[i].node);
    }
    desktop->pointer_row_count = 0;
    const int32_t* record = table;
    const int32_t* end = table + words;
    while (record < end && desktop->pointer_row_count < POINTER_ROWS_MAX) {
        const int32_t dy = record[0];
        const int32_t dx = record[1];
        const int32_t count = record[2];
        assert(count >= 1 && record + RECORD_HEADER_WORDS + count <= end);
        PointerRow* row = &desktop->pointer_rows[desktop->pointer_row_count];
        const int32_t x = desktop->pointer_x + dx;
        const int32_t y = desktop->pointer_y + dy;
        node_init(&row->node, x, y, x + count - 1, y, POINTER_LAYER, pointer_row_paint, 0);
        // The colours stay in the table; a signed word read as its unsigned twin.
        row->colours = reinterpret_cast<const Colour*>(record + RECORD_HEADER_WORDS);
        desktop_add(desktop, &row->node);
        ++desktop->pointer_row_count;
        record += RECORD_HEADER_WORDS + count;
    }
}

// Each row is painted at its new place and the strip it left is refilled from below, rows
// built earlier included; after the last row the whole arrow stands at the new place.
void pointer_move(Desktop* desktop, int32_t dx, int32_t dy) {
    desktop->pointer_x += dx;
    desktop->pointer_y += dy;
    for (uint32_t i = 0; i < desktop->pointer_row_count; ++i) {
        node_move(desktop, &desktop->pointer_rows[i].node, dx, dy);
    }
}

// The whole row is drawn whatever the fragment: nothing lies above the pointer's layer and
// no two rows overlap, so every pixel of the row is the row's own.
void pointer_row_paint(Desktop* desktop, SceneNode* node, const Rect*) {
    const PointerRow* row = reinterpret_cast<const PointerRow*>(node);
    const Rect& r = node->rect;
    for (int32_t x = r.x1; x <= r.x2; ++x) {
        put_pixel(desktop->screen, x, r.y1, row->colours[x - r.x1]);
    }
}
