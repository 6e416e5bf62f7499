// The stacking order: one list through all top-level nodes, cut into seven layer runs.
#include "scene.h"

#include <cassert>

/*
 * The stacking list links every top-level node of the desktop through `above` and `below`.
 * Following `below` from the uppermost node of the highest non-empty layer visits each node
 * once, layer 6 first and layer 0 last; `above` runs the same way back. The uppermost node
 * has no `above` and the lowest no `below`.
 *
 * The nodes of one layer are one unbroken run of the list. layer_top[L] is the first node
 * of the run in `below` order and layer_bottom[L] the last; both are none exactly when the
 * layer is empty, and both name the same node when it holds one. So the node above a run is
 * the layer_bottom of the nearest non-empty layer above it, and the node below a run is the
 * layer_top of the nearest non-empty layer below it: inserting needs nothing else.
 *
 * Within a run the node inserted (or raised) last is first. Children are never in the list.
 */

SceneNode* layer_next_above(const Desktop* desktop, int32_t layer) {
    for (int32_t l = layer + 1; l < LAYER_COUNT; ++l) {
        if (desktop->layer_bottom[l] != nullptr) {
            return desktop->layer_bottom[l];
        }
    }
    return nullptr;
}

SceneNode* layer_next_below(const Desktop* desktop, int32_t layer) {
    for (int32_t l = layer - 1; l >= 0; --l) {
        if (desktop->layer_top[l] != nullptr) {
            return desktop->layer_top[l];
        }
    }
    return nullptr;
}

void stack_insert(Desktop* desktop, SceneNode* node) {
    const int32_t layer = node->layer;
    assert(layer >= 0 && layer < LAYER_COUNT);
    SceneNode* top = desktop->layer_top[layer];
    SceneNode* above;
    SceneNode* below;
    if (top != nullptr) {
        above = top->above;
        below = top;
    } else {
        desktop->layer_bottom[layer] = node;
        above = layer_next_above(desktop, layer);
        below = layer_next_below(desktop, layer);
    }
    node->above = above;
    node->below = below;
    if (above != nullptr) {
        above->below = node;
    }
    if (below != nullptr) {
        below->above = node;
    }
    desktop->layer_top[layer] = node;
}

void stack_unlink(Desktop* desktop, SceneNode* node) {
    const int32_t layer = node->layer;
    SceneNode* above = node->above;
    SceneNode* below = node->below;
    if (below != nullptr) {
        below->above = above;
    }
    if (above != nullptr) {
        above->below = below;
    }
    const bool top = desktop->layer_top[layer] == node;
    const bool bottom = desktop->layer_bottom[layer] == node;
    if (top && bottom) {
        desktop->layer_top[layer] = nullptr;
        desktop->layer_bottom[layer] = nullptr;
    } else if (top) {
        desktop->layer_top[layer] = below;
    } else if (bottom) {
        desktop->layer_bottom[layer] = above;
    }
}

void stack_raise(Desktop* desktop, SceneNode* node) {
    stack_unlink(desktop, node);
    stack_insert(desktop, node);
}

int stack_is_top(const Desktop* desktop, const SceneNode* node) {
    return desktop->layer_top[node->layer] == node ? 1 : 0;
}
