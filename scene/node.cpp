// The node record and the tree of nodes: initialising, appending and taking out children,
// and walking a subtree.
#include "scene.h"

SceneNode* node_init(SceneNode* node, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t layer,
                     PaintFn paint, uint32_t user_data) {
    // above and below stay: a node may be initialised again while it is in the stacking list.
    node->rect = {x1, y1, x2, y2};
    node->movable = 1;
    node->reserved = 0;
    node->hidden = 0;
    node->layer = layer;
    node->first_child = nullptr;
    node->parent = nullptr;
    node->next_sibling = nullptr;
    node->prev_sibling = nullptr;
    node->paint = paint;
    node->user_data = user_data;
    return node;
}

void node_add_child(SceneNode* parent, SceneNode* child) {
    if (parent->first_child == nullptr) {
        parent->first_child = child;
    } else {
        SceneNode* last = parent->first_child;
        while (last->next_sibling != nullptr) {
            last = last->next_sibling;
        }
        last->next_sibling = child;
        child->prev_sibling = last;
    }
    child->parent = parent;
}

void node_remove_child(SceneNode* node) {
    SceneNode* previous = node->prev_sibling;
    SceneNode* next = node->next_sibling;
    if (previous != nullptr) {
        previous->next_sibling = next;
    } else {
        node->parent->first_child = next;
    }
    if (next != nullptr) {
        next->prev_sibling = previous;
    }
}

void node_walk(Desktop* desktop, SceneNode* node, WalkFn fn, void* user) {
    fn(desktop, node, user);
    for (SceneNode* child = node->first_child; child != nullptr; child = child->next_sibling) {
        node_walk(desktop, child, fn, user);
    }
}
