// The demo's scene: its nodes, all static, and the order in which they are built. Before
// the two windows arrive the scene goes once through recolouring, moving, removing, adding,
// raising, hiding and showing, so that start-up exercises each of those operations.
#include "windemo/windemo.h"

static constexpr int32_t BACKGROUND_LAYER = 0;
static constexpr int32_t BOX_LAYER = 1;
static constexpr int32_t WINDOW_LAYER = 2;

static constexpr Colour TEAL = 0x008080;
static constexpr Colour NAVY = 0x000080;
static constexpr Colour YELLOW = 0xFFFF00;
static constexpr Colour GREY = 0x808080;
static constexpr Colour WHITE = 0xFFFFFF;
static constexpr Colour CYAN = 0x00FFFF;
static constexpr Colour DARK_GREY = 0x404040;

// The bullet, a space, the file name, a space and the bullet.
static constexpr char TITLE_TEXT[] = "\xF9 vinca.bmp \xF9";
static constexpr char ROW_TEXT[] = "0123456789 -- ABCDEFGHIJKLMNOPQRSTUVWXYZ";

static ColourBox background;
static ColourBox yellow_box;
static ColourBox grey_box;
static SceneNode first_view;
static SceneNode second_view;

static SceneNode picture_window;
static ColourBox picture_frame;
static SceneNode window_view;
static Label title;

static SceneNode colour_window;
static ColourBox colour_frame;
static std::array<Label, 16> row_labels;

static SceneNode* box_init(ColourBox* box, const Rect& r, int32_t layer, Colour colour) {
    node_init(&box->node, r.x1, r.y1, r.x2, r.y2, layer, colour_box_paint, 0);
    box->colour = colour;
    return &box->node;
}

static SceneNode* view_init(SceneNode* view, const Rect& r, int32_t layer) {
    return node_init(view, r.x1, r.y1, r.x2, r.y2, layer, picture_view_paint, 0);
}

static SceneNode* window_init(SceneNode* window, const Rect& r) {
    return node_init(window, r.x1, r.y1, r.x2, r.y2, WINDOW_LAYER, nullptr, 0);
}

// A white frame the size of the window, showing as a 2-pixel border and as the strip
// between the title and the picture, which lie on it.
static void build_picture_window(Desktop* desktop) {
    const Rect w = {100, 100, 399, 299};
    window_init(&picture_window, w);
    node_add_child(&picture_window, box_init(&picture_frame, w, WINDOW_LAYER, WHITE));
    node_add_child(
        &picture_window,
        view_init(&window_view, {w.x1 + 2, w.y1 + 20, w.x2 - 2, w.y2 - 2}, WINDOW_LAYER));
    label_init(&title, w.x1 + 2, w.y1 + 2, w.x2 - 2, w.y1 + 17, TITLE_TEXT, NAVY, CYAN, font8x16);
    node_add_child(&picture_window, &title.node);
    desktop_add(desktop, &picture_window);
}

// Sixteen rows of text, row i on palette colour i in the colour i XOR 7, on a dark grey
// frame that shows as a 2-pixel border.
static void build_colour_window(Desktop* desktop) {
    const Rect w = {120, 120, 443, 379};
    window_init(&colour_window, w);
    node_add_child(&colour_window, box_init(&colour_frame, w, WINDOW_LAYER, DARK_GREY));
    for (int32_t i = 0; i < static_cast<int32_t>(row_labels.size()); ++i) {
        Label* row = &row_labels[i];
        label_init(row, w.x1 + 2, w.y1 + 16 * i + 2, w.x2 - 2, w.y1 + 16 * i + 17, ROW_TEXT,
                   system_palette[i], system_palette[i ^ 7], font8x16);
        node_add_child(&colour_window, &row->node);
    }
    desktop_add(desktop, &colour_window);
}

void demo_scene_build(Desktop* desktop) {
    view_planes_clear(); // the picture is final now; what was kept may be of another
    box_init(&background, {0, 0, 639, 479}, BACKGROUND_LAYER, TEAL);
    background.node.movable = 0;
    desktop_add(desktop, &background.node);
    desktop_add(desktop, box_init(&yellow_box, {16, 16, 31, 31}, BOX_LAYER, YELLOW));
    desktop_add(desktop, box_init(&grey_box, {48, 16, 63, 31}, BOX_LAYER, GREY));
    desktop_add(desktop, view_init(&first_view, {50, 50, 349, 249}, WINDOW_LAYER));
    desktop_add(desktop, view_init(&second_view, {330, 200, 629, 399}, WINDOW_LAYER));

    background.colour = NAVY;
    paint_node(desktop, &background.node);
    node_move(desktop, &grey_box.node, -32, 32);
    desktop_remove(desktop, &grey_box.node);
    desktop_add(desktop, &grey_box.node);
    desktop_raise(desktop, &first_view);
    desktop_raise(desktop, &second_view);
    node_hide(desktop, &first_view);
    node_hide(desktop, &second_view);
    node_show(desktop, &second_view);
    node_show(desktop, &first_view);

    build_picture_window(desktop);
    build_colour_window(desktop);
}
