// The reference compositor of the screen tests: a scene painted the plain, slow way, every
// shown node in full from the bottom up, later children over earlier ones, the drag outline
// in its grey and the pointer's arrow last. Whatever the scene has painted, step by step,
// must leave the screen equal to this picture.
#pragma once

#include "geometry/geometry.h"
#include "pc/pc.h"
#include "scene/scene.h"
#include "scene_helpers.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// Writes the palette indices that a node without children shows on row y, from x1 to x2
// (all inside the node), to out[0] to out[x2 - x1].
using ReferenceRow = void (*)(const SceneNode* node, int32_t y, int32_t x1, int32_t x2,
                              uint8_t* out);

constexpr uint8_t REFERENCE_BACKGROUND = 0; // what no node covers: black
constexpr uint8_t REFERENCE_OUTLINE = 7;    // the outline bars' grey

// Paints node over its part of area in indices (area's palette indices, row by row): a node with
// children as its shown children in list order, a childless one by row_of, an outline bar
// grey. A hidden node, and all under it, is left out.
inline void reference_paint(std::vector<uint8_t>* indices, const Rect& area, const SceneNode* node,
                            ReferenceRow row_of) {
    if (node->hidden != 0) {
        return;
    }
    if (node->first_child != nullptr) {
        for (const SceneNode* c = node->first_child; c != nullptr; c = c->next_sibling) {
            reference_paint(indices, area, c, row_of);
        }
        return;
    }
    Rect part;
    if (rect_intersect(&node->rect, &area, &part) == 0) {
        return;
    }
    const int32_t width = area.x2 - area.x1 + 1;
    for (int32_t y = part.y1; y <= part.y2; ++y) {
        uint8_t* out =
            indices->data() + static_cast<size_t>(y - area.y1) * width + (part.x1 - area.x1);
        if (node->paint == outline_paint) {
            std::memset(out, REFERENCE_OUTLINE, static_cast<size_t>(part.x2 - part.x1 + 1));
        } else {
            row_of(node, y, part.x1, part.x2, out);
        }
    }
}

// The palette indices of area, row by row, with the top-level nodes of bottom_up painted in
// that order and the arrow at (pointer_x, pointer_y); pointer rows in the list are left out,
// since the arrow is drawn whole from its shape.
inline std::vector<uint8_t> reference_compose(const std::vector<const SceneNode*>& bottom_up,
                                              const Rect& area, ReferenceRow row_of,
                                              int32_t pointer_x, int32_t pointer_y) {
    const int32_t width = area.x2 - area.x1 + 1;
    std::vector<uint8_t> indices(static_cast<size_t>(width) * (area.y2 - area.y1 + 1),
                                 REFERENCE_BACKGROUND);
    for (const SceneNode* node : bottom_up) {
        if (node->layer != POINTER_LAYER) {
            reference_paint(&indices, area, node, row_of);
        }
    }
    draw_pointer(&indices, width, area, pointer_x, pointer_y);
    return indices;
}

// The desktop's own stacking list, bottom up: for a scene whose stacking is not what is
// being tested, only its painting.
inline std::vector<const SceneNode*> stacking_bottom_up(const Desktop& desktop) {
    std::vector<const SceneNode*> nodes;
    for (int32_t layer = 0; layer < LAYER_COUNT && nodes.empty(); ++layer) {
        for (const SceneNode* n = desktop.layer_bottom[layer]; n != nullptr; n = n->above) {
            nodes.push_back(n);
        }
    }
    return nodes;
}

// The pixels of area on the screen that differ from expected; the first of them, when
// there is one, described in *first.
inline int reference_differences(const std::vector<uint8_t>& expected, const Rect& area,
                                 std::string* first) {
    const std::vector<uint8_t> seen = screen_area(area);
    if (seen == expected) {
        return 0;
    }
    const int32_t width = area.x2 - area.x1 + 1;
    int differing = 0;
    for (size_t i = 0; i < seen.size(); ++i) {
        if (seen[i] != expected[i] && differing++ == 0) {
            const int32_t x = area.x1 + static_cast<int32_t>(i % width);
            const int32_t y = area.y1 + static_cast<int32_t>(i / width);
            *first = "(" + std::to_string(x) + ", " + std::to_string(y) + ") is " +
                     std::to_string(seen[i]) + ", expected " + std::to_string(expected[i]);
        }
    }
    return differing;
}
