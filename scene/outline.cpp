// The drag outline: four grey bars, two pixels thick, along the edges of the dragged node.
#include "scene.h"

static constexpr int32_t BAR_THICKNESS = 2;

void outline_show(Desktop* desktop, SceneNode* node) {
    const Rect r = node->rect;
    for (SceneNode& bar : desktop->outline) {
        node_hide(desktop, &bar);
    }
    // The bars overlap in the four 2 x 2 corners.
    desktop->outline[OUTLINE_TOP].rect = {r.x1, r.y1, r.x2, r.y1 + BAR_THICKNESS - 1};
    desktop->outline[OUTLINE_BOTTOM].rect = {r.x1, r.y2 - BAR_THICKNESS + 1, r.x2, r.y2};
    desktop->outline[OUTLINE_LEFT].rect = {r.x1, r.y1, r.x1 + BAR_THICKNESS - 1, r.y2};
    desktop->outline[OUTLINE_RIGHT].rect = {r.x2 - BAR_THICKNESS + 1, r.y1, r.x2, r.y2};
    for (SceneNode& bar : desktop->outline) {
        node_show(desktop, &bar);
    }
}

void outline_hide(Desktop* desktop) {
    for (SceneNode& bar : desktop->outline) {
        node_hide(desktop, &bar);
    }
}

void outline_move(Desktop* desktop, int32_t dx, int32_t dy) {
    for (SceneNode& bar : desktop->outline) {
        node_move(desktop, &bar, dx, dy);
    }
}

// Only the fragment is filled, never the whole bar: the pointer may lie over the rest.
void outline_paint(Desktop* desktop, SceneNode*, const Rect* fragment) {
    fill_rect(desktop->screen, fragment->x1, fragment->y1, fragment->x2, fragment->y2, 1,
              OUTLINE_COLOUR);
}
