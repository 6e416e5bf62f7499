// The painter's algorithm: whatever meets a damaged rectangle is painted again, bottom up,
// so that the uppermost node is drawn last over everything below it.
#include "bench/desk.h"

void for_each_part_bottom_up(Desktop* desktop, const Rect& area, PaintFn fn) {
    SceneNode* lowest = nullptr;
    for (int32_t layer = 0; layer < LAYER_COUNT && lowest == nullptr; ++layer) {
        lowest = desktop->layer_bottom[layer];
    }
    const auto visit = [&](SceneNode* leaf) {
        Rect part;
        if (leaf->hidden == 0 && leaf->paint != nullptr &&
            rect_intersect(&leaf->rect, &area, &part) != 0) {
            fn(desktop, leaf, &part);
        }
    };
    for (SceneNode* node = lowest; node != nullptr; node = node->above) {
        if (node->hidden != 0) {
            continue;
        }
        if (node->first_child == nullptr) {
            visit(node);
        }
        for (SceneNode* child = node->first_child; child != nullptr; child = child->next_sibling) {
            visit(child);
        }
    }
}

static void counted_paint(Desktop* desktop, SceneNode* leaf, const Rect* part) {
    census_count(part);
    leaf->paint(desktop, leaf, part);
}

void painter_repaint(Desktop* desktop, const std::vector<Rect>& damage) {
    for (const Rect& area : damage) {
        for_each_part_bottom_up(desktop, area, counted_paint);
    }
}
