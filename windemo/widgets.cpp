// The demo's widgets: colour boxes, text labels and picture views, and their paint callbacks.
#include "windemo/windemo.h"

#include <cstring>

// Labels stand in windows, whose layer this is.
static constexpr int32_t LABEL_LAYER = 2;

void label_init(Label* label, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const char* text,
                Colour background, Colour foreground, const uint8_t* font) {
    node_init(&label->node, x1, y1, x2, y2, LABEL_LAYER, label_paint, 0);
    label->text = text;
    label->background = background;
    label->foreground = foreground;
    label->length = static_cast<uint32_t>(std::strlen(text));
    label->font = font;
}

void label_paint(Desktop* desktop, SceneNode* node, const Rect* fragment) {
    const Label* label = reinterpret_cast<const Label*>(node);
    draw_text(desktop->screen, node->rect.x1, node->rect.y1, node->rect.x2, node->rect.y2,
              fragment->x1, fragment->y1, fragment->x2, fragment->y2, label->text, label->length,
              label->background, label->foreground, label->font);
}

void colour_box_paint(Desktop* desktop, SceneNode* node, const Rect* fragment) {
    const ColourBox* box = reinterpret_cast<const ColourBox*>(node);
    fill_rect(desktop->screen, fragment->x1, fragment->y1, fragment->x2, fragment->y2, 1,
              box->colour);
}

// The fragment's offset from the view's corner is the same in the picture, counted from
// the pixel the view's corner shows; so a view shows the same part wherever it stands.
void picture_view_paint(Desktop* desktop, SceneNode* node, const Rect* fragment) {
    if (view_planes_paint(desktop->screen, &node->rect, fragment) != 0) {
        return;
    }
    const uint32_t x1 = static_cast<uint32_t>(fragment->x1 - node->rect.x1) + PICTURE_VIEW_X;
    const uint32_t y1 = static_cast<uint32_t>(fragment->y1 - node->rect.y1) + PICTURE_VIEW_Y;
    const uint32_t x2 = static_cast<uint32_t>(fragment->x2 - node->rect.x1) + PICTURE_VIEW_X;
    const uint32_t y2 = static_cast<uint32_t>(fragment->y2 - node->rect.y1) + PICTURE_VIEW_Y;
    blit_image(desktop->screen, fragment->x1, fragment->y1, picture.data(), PICTURE_DEPTH,
               PICTURE_WIDTH, PICTURE_HEIGHT, x1, y1, x2, y2);
}
