// Finding the node under the pointer, and moving a node with its subtree.
#include "scene.h"

SceneNode* hit_test(Desktop* desktop) {
    // The pointer's own layer is never searched: the pointer would always be hit.
    SceneNode* node = layer_next_below(desktop, POINTER_LAYER);
    for (; node != nullptr; node = node->below) {
        if (node->hidden != 0) {
            continue;
        }
        const Rect& r = node->rect;
        if (r.x1 <= desktop->pointer_x && desktop->pointer_x <= r.x2 &&
            r.y1 <= desktop->pointer_y && desktop->pointer_y <= r.y2) {
            return node;
        }
    }
    return nullptr;
}

void node_offset(Desktop*, SceneNode* node, void* offset) {
    const MoveOffset* move = static_cast<const MoveOffset*>(offset);
    node->rect.x1 += move->dx;
    node->rect.x2 += move->dx;
    node->rect.y1 += move->dy;
    node->rect.y2 += move->dy;
}

// The new place is painted first, then only the part of the old rect that the node no
// longer covers is refilled from below; the children are taken to lie inside the node.
void node_move(Desktop* desktop, SceneNode* node, int32_t dx, int32_t dy) {
    if (node->movable == 0) {
        return;
    }
    const Rect old_area = node->rect;
    MoveOffset offset = {dx, dy};
    node_walk(desktop, node, node_offset, &offset);
    paint_node(desktop, node);
    if (node->below == nullptr) {
        return;
    }
    Rect pieces[4];
    const int count = rect_subtract(&old_area, &node->rect, pieces);
    for (int i = 0; i < count; ++i) {
        repaint_below(desktop, node->below, &pieces[i]);
    }
}
