// Coloured boxes, the nodes of the scene's screen tests: each painted only over the
// fragment it is handed, in a colour that maps to one palette index, and drawn by the
// reference compositor in that index.
#pragma once

#include "scene/scene.h"
#include "vga/vga.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

struct Box {
    SceneNode node;
    Colour colour;
};

inline void box_paint(Desktop* desktop, SceneNode* node, const Rect* f) {
    fill_rect(desktop->screen, f->x1, f->y1, f->x2, f->y2, 1, reinterpret_cast<Box*>(node)->colour);
}

inline SceneNode* box_init(Box* box, const Rect& r, int32_t layer, Colour colour) {
    node_init(&box->node, r.x1, r.y1, r.x2, r.y2, layer, box_paint, 0);
    box->colour = colour;
    return &box->node;
}

// Palette indices whose colours map to themselves, none of them the pointer's or the
// outline's.
constexpr std::array<uint8_t, 12> BOX_INDICES = {1, 2, 3, 4, 5, 6, 9, 10, 11, 12, 13, 14};

inline uint8_t index_of(Colour colour) {
    return static_cast<uint8_t>(std::find(system_palette.begin(), system_palette.end(), colour) -
                                system_palette.begin());
}

// The reference compositor's row of a box: its colour's index throughout.
inline void box_row(const SceneNode* node, int32_t, int32_t x1, int32_t x2, uint8_t* out) {
    std::memset(out, index_of(reinterpret_cast<const Box*>(node)->colour),
                static_cast<size_t>(x2 - x1 + 1));
}
