// The desktop demo: its picture and the loader that reads it, the widgets it builds its
// scene from (colour box, text label, picture view), the scene itself, the drag and the
// main loop.
// Coordinates are screen pixels, origin top-left, rectangles inclusive on both corners.
#pragma once

#include "scene/scene.h"
#include "vga/vga.h"

#include <array>
#include <cstdint>

// --- Picture ---

constexpr uint32_t PICTURE_WIDTH = 1024;
constexpr uint32_t PICTURE_HEIGHT = 768;
constexpr uint32_t PICTURE_DEPTH = 24;
constexpr uint32_t PICTURE_ROW_BYTES = PICTURE_WIDTH * 3;
constexpr uint32_t PICTURE_BYTES = PICTURE_ROW_BYTES * PICTURE_HEIGHT; // 2,359,296
constexpr uint32_t BMP_HEADER_BYTES = 54; // file header 14, info header 40

// Top-down rows of 1024 pixels, blue, green, red bytes each (0x00RRGGBB read as a
// little-endian word). All zero, a black picture, until load_bmp fills it.
extern std::array<uint8_t, PICTURE_BYTES> picture;

// Reads a 1024x768 uncompressed 24-bit bottom-up bitmap into picture, turning its rows
// top-down. A file that cannot be opened leaves picture as it was; one that opens is
// trusted, its header skipped unread, and a short one fills as many rows as it holds.
void load_bmp(const char* file_name);

// --- Widgets ---
// A widget record begins with its SceneNode, so a paint callback given the node reaches the
// widget's fields behind it.

// A box of one colour.
struct ColourBox {
    SceneNode node;
    Colour colour;
};

// One row of text in an 8x16 font, starting at the label's top-left corner; the pixels of
// the label that no glyph pixel covers show the background.
struct Label {
    SceneNode node;
    const char* text; // the caller's string, not copied
    Colour background;
    Colour foreground;
    uint32_t length;     // characters of text, counted when the label was set up
    const uint8_t* font; // 4096 bytes laid out as font8x16
};

// A picture view is a plain SceneNode painted by picture_view_paint. Its top-left pixel shows
// this pixel of picture, and the rest of it what lies at the same offset from there; a view
// may be at most 640 pixels wide and 528 high, so that the view stays inside the picture.
constexpr uint32_t PICTURE_VIEW_X = 384;
constexpr uint32_t PICTURE_VIEW_Y = 240;

// The views' picture, dithered into plane bytes once for each way a view can lie on the
// screen (view_planes.cpp says how, and what memory that takes). view_planes_paint paints
// the fragment of the view at *view as blit_image would, bus operation for bus operation,
// and is 1; 0 when the fragment reaches beyond the part kept, which it leaves unpainted.
// view_planes_clear forgets every row kept, for a picture that has changed.
int view_planes_paint(Screen* screen, const Rect* view, const Rect* fragment);
void view_planes_clear();

// Sets up a label of layer 2, user word 0, painted by label_paint, and counts its text.
void label_init(Label* label, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const char* text,
                Colour background, Colour foreground, const uint8_t* font);
// The paint callbacks: a label's text, a box's colour, and a view's part of picture, each over
// the fragment alone.
void label_paint(Desktop* desktop, SceneNode* node, const Rect* fragment);
void colour_box_paint(Desktop* desktop, SceneNode* node, const Rect* fragment);
void picture_view_paint(Desktop* desktop, SceneNode* node, const Rect* fragment);

// --- Scene ---

// Builds the demo's scene on a desktop that desktop_init has set up, painting as it goes:
// a navy background, a yellow and a grey square, two loose picture views, a picture window
// with a title and a window of sixteen text rows, one on each palette colour. The nodes are
// the demo's own static records.
void demo_scene_build(Desktop* desktop);

// --- Drag ---

// A drag of the node under the pointer, from a press of the left button to its release. An
// outline follows the pointer all the while; the node catches up with the motion collected
// since its last move after every event, or, with the rate limit on, only once the events
// have paused for three timer ticks. A new record is the start: no drag, rate limit on.
struct Drag {
    uint32_t rate_limit = 1; // 1: the dragged node waits for a pause; 0: follows each event
    uint32_t dragging;       // 1 from a press on a node to the release
    SceneNode* drag_node;    // hit at the last press; none when nothing was
    int32_t pending_dx;      // motion collected during the drag, not yet given to drag_node
    int32_t pending_dy;
    int32_t last_move_time; // clock units of the latest event or catch-up move
};

// One mouse event at clock time now, after it has moved the pointer by (dx, dy); bit 0 of
// buttons is the left button. A press while no drag is on raises the node under the pointer
// unless it is uppermost in its layer and lays the outline round it. While dragging, a held
// button moves the outline by (dx, dy) and collects the motion; a release hides the outline
// and moves the node by what was collected, not by the release's own motion.
void drag_event(Desktop* desktop, Drag* drag, uint32_t buttons, int32_t dx, int32_t dy,
                int32_t now);
// The end of a pass at clock time now: the dragged node moves by what is pending, when
// something is and the rate limit is off or more than 11 clock units have passed since the
// latest event or catch-up.
void drag_catch_up(Desktop* desktop, Drag* drag, int32_t now);

// --- Main loop ---

// The main loop's state between passes; a new record is the start.
struct DemoLoop {
    uint32_t mouse_ok; // non-zero: mouse_open connected the mouse, so Esc closes it
    int32_t last_dx;   // motion of the latest event
    int32_t last_dy;
    Drag drag;
};

// One pass: a key (Esc ends, Space flips the drag's rate_limit), then at most one event of
// mouse_queue, which moves the pointer and steps the drag, then the drag's catch-up. 0 when
// Esc has closed the mouse (if it was connected) and the screen, else 1.
int demo_loop_pass(Desktop* desktop, DemoLoop* loop);
