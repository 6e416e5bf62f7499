// Bringing a zero-filled desktop into use: the display, the empty layers, the pointer in
// the middle of the screen and the four hidden outline bars.
#include "scene.h"

int desktop_init(Desktop* desktop, const DisplayConfig* config) {
    desktop->screen = config->screen;
    desktop->width = static_cast<uint32_t>(config->width);
    desktop->height = static_cast<uint32_t>(config->height);
    desktop->depth = static_cast<uint32_t>(config->depth);
    for (uint32_t i = 0; i < desktop->extra.size(); ++i) {
        desktop->extra[i] = static_cast<uint32_t>(config->extra[i]);
    }
    const int32_t geometry[3] = {config->width, config->height, config->depth};
    if (screen_open(desktop->screen, geometry) == 0) {
        return 0;
    }
    desktop->layer_top.fill(nullptr);
    desktop->layer_bottom.fill(nullptr);
    desktop->pointer_row_count = 0;
    desktop->pointer_x = static_cast<int32_t>(desktop->width / 2);
    desktop->pointer_y = static_cast<int32_t>(desktop->height / 2);
    pointer_build(desktop, pointer_shape.data(), POINTER_SHAPE_WORDS);
    // Inserted hidden, the bars paint nothing until a drag shows them.
    for (SceneNode& bar : desktop->outline) {
        node_init(&bar, 0, 0, 0, 0, OUTLINE_LAYER, outline_paint, 0);
        bar.hidden = 1;
        desktop_add(desktop, &bar);
    }
    return 1;
}
