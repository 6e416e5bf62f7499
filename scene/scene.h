// The scene: nodes and their tree, the desktop with its seven stacking layers, painting
// clipped around the nodes above, moving and hit-testing, the pointer and the drag outline.
// Every coordinate is an absolute screen pixel (children too, never relative to their
// parent), origin top-left, y downwards; every rectangle includes both of its corners.
// Nodes belong to their creator: the scene links them and never allocates, copies or frees.
#pragma once

#include "geometry/geometry.h"
#include "vga/vga.h"

#include <array>
#include <cstdint>

struct Desktop;
struct SceneNode;

// Draws the node's content on the pixels of *fragment, which lies inside the node's rect
// and which no visible node above covers. Draws on the desktop's screen.
using PaintFn = void (*)(Desktop* desktop, SceneNode* node, const Rect* fragment);

// Called by node_walk once per node of a subtree with the walk's user pointer.
using WalkFn = void (*)(Desktop* desktop, SceneNode* node, void* user);

constexpr int32_t LAYER_COUNT = 7;
constexpr int32_t OUTLINE_LAYER = 5;
constexpr int32_t POINTER_LAYER = 6; // the highest; hit_test never searches it
constexpr uint32_t POINTER_ROWS_MAX = 64;
constexpr uint32_t POINTER_SHAPE_WORDS = 198;
constexpr Colour OUTLINE_COLOUR = 0x808080;

// The outline bars, in the order they are inserted, shown, hidden and moved.
constexpr int OUTLINE_TOP = 0;
constexpr int OUTLINE_BOTTOM = 1;
constexpr int OUTLINE_LEFT = 2;
constexpr int OUTLINE_RIGHT = 3;
constexpr int OUTLINE_BARS = 4;

// A rectangle of the screen with a paint callback. A widget record begins with one and
// keeps its own fields behind it, so that its callback can reach them from the node.
struct SceneNode {
    Rect rect;
    uint32_t movable;  // 0: node_move leaves the node alone
    uint32_t reserved; // read and changed by nothing
    uint32_t hidden;   // non-zero: not painted, covers nothing, not hit
    int32_t layer;     // 0..6, 6 uppermost; fixed while the node is in the stacking list
    SceneNode* above;  // stacking-list neighbours, top-level nodes only
    SceneNode* below;
    SceneNode* first_child; // children in the order added; a later child lies on top
    SceneNode* parent;
    SceneNode* next_sibling;
    SceneNode* prev_sibling;
    PaintFn paint; // none: the node covers its area but draws nothing
    uint32_t user_data;
};

// One strip of the pointer, a single pixel high: its colours, one per pixel from x1 to x2,
// stay in the shape table it was built from.
struct PointerRow {
    SceneNode node;
    const Colour* colours;
};

// The root of the scene. Zero-filled before desktop_init.
struct Desktop {
    Screen* screen;
    uint32_t width;
    uint32_t height;
    uint32_t depth;
    std::array<uint32_t, 4> extra; // taken over from the display request, read by nothing
    std::array<SceneNode*, LAYER_COUNT> layer_top;
    std::array<SceneNode*, LAYER_COUNT> layer_bottom;
    std::array<SceneNode, OUTLINE_BARS> outline;
    int32_t pointer_x; // the pointer's hot spot
    int32_t pointer_y;
    std::array<PointerRow, POINTER_ROWS_MAX> pointer_rows;
    uint32_t pointer_row_count;
    // Shown every fragment just before a node's paint gets it; none in the programs. How
    // benchmarks count the pixels the cutting hands out. desktop_init leaves it as it is.
    PaintFn paint_watch;
};

// A move offset as node_offset takes it through node_walk's user pointer.
struct MoveOffset {
    int32_t dx;
    int32_t dy;
};

// The 24-row arrow, tip at the hot spot: records of dy, dx, count and count colours.
extern const std::array<int32_t, POINTER_SHAPE_WORDS> pointer_shape;

// --- Node tree ---

// Fills rect, movable 1, reserved 0, hidden 0, layer, no tree links, paint, user_data;
// leaves above, below and anything behind the node alone. Returns the node.
SceneNode* node_init(SceneNode* node, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t layer,
                     PaintFn paint, uint32_t user_data);
// Appends a child that is in no child list (fresh from node_init) to the parent's list.
void node_add_child(SceneNode* parent, SceneNode* child);
// Takes the node out of its parent's child list; its own links are left as they were.
void node_remove_child(SceneNode* node);
// Calls fn for the node and every node under it, pre-order, children in list order.
void node_walk(Desktop* desktop, SceneNode* node, WalkFn fn, void* user);

// --- Stacking order ---

// Puts a node that is not in the list on top of its layer.
void stack_insert(Desktop* desktop, SceneNode* node);
// Takes a node out of the list; its own above and below are left as they were.
void stack_unlink(Desktop* desktop, SceneNode* node);
// stack_unlink, then stack_insert. Paints nothing.
void stack_raise(Desktop* desktop, SceneNode* node);
// 1 when the node is the uppermost of its layer, else 0.
int stack_is_top(const Desktop* desktop, const SceneNode* node);
// The lowest node of the nearest non-empty layer above layer, or none.
SceneNode* layer_next_above(const Desktop* desktop, int32_t layer);
// The uppermost node of the nearest non-empty layer below layer, or none.
SceneNode* layer_next_below(const Desktop* desktop, int32_t layer);

// --- Painting ---

// The visible node after `after` in the node's occluder sequence (its later siblings, then
// the later siblings of each ancestor, then the nodes above its top-level ancestor, nearest
// first); the first one when after is none; none at the end.
SceneNode* find_occluder(Desktop* desktop, SceneNode* node, SceneNode* after);
// Hands the node's paint the parts of *rect (inside the node's rect) that neither occluder
// nor any later member of the sequence covers. For nodes without children.
void paint_fragments(Desktop* desktop, SceneNode* node, SceneNode* occluder, const Rect* rect);
// Paints the visible part of a shown node, or of its children, within *clip if clip is given.
// Children lie inside their parent's rect: a clip that misses the parent misses them all.
void paint_clipped(Desktop* desktop, SceneNode* node, const Rect* clip);
// paint_clipped without a clip.
void paint_node(Desktop* desktop, SceneNode* node);
// Paints start and every node below it in the stacking list, within *clip.
void repaint_below(Desktop* desktop, SceneNode* start, const Rect* clip);

// These take top-level nodes and repaint what they change.
void desktop_add(Desktop* desktop, SceneNode* node);
void desktop_raise(Desktop* desktop, SceneNode* node);
void node_hide(Desktop* desktop, SceneNode* node);
void node_show(Desktop* desktop, SceneNode* node);
void desktop_remove(Desktop* desktop, SceneNode* node);

// --- Moving and hit-testing ---

// The uppermost shown top-level node of layers 5 down to 0 that holds the pointer, or none.
SceneNode* hit_test(Desktop* desktop);
// Shifts a movable node and its subtree, paints it at its new place and refills the part of
// its old rect it no longer covers from the nodes below.
void node_move(Desktop* desktop, SceneNode* node, int32_t dx, int32_t dy);
// The walk callback that shifts a node's rect by the MoveOffset that user points to.
void node_offset(Desktop* desktop, SceneNode* node, void* offset);

// --- Pointer and drag outline ---

// Removes the pointer rows, then builds up to 64 rows from the table of `words` words at
// the pointer position, adding and painting each in layer 6.
void pointer_build(Desktop* desktop, const int32_t* table, uint32_t words);
// Moves the hot spot and every row by dx, dy.
void pointer_move(Desktop* desktop, int32_t dx, int32_t dy);
void pointer_row_paint(Desktop* desktop, SceneNode* node, const Rect* fragment);
// Lays the four bars, two pixels thick, inside the edges of the node's rect and shows them.
void outline_show(Desktop* desktop, SceneNode* node);
void outline_hide(Desktop* desktop);
void outline_move(Desktop* desktop, int32_t dx, int32_t dy);
void outline_paint(Desktop* desktop, SceneNode* node, const Rect* fragment);

// --- Start-up ---

// Takes over the display request, opens the screen, empties the layers and builds the
// pointer in the middle of the screen and the four hidden outline bars. 1 when ready, 0 when
// the screen refused the display (then nothing else has been set up).
int desktop_init(Desktop* desktop, const DisplayConfig* config);
