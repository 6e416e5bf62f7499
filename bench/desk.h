// The demo desktop as the scene benchmarks drive it: the machine and the demo's scene set up
// afresh, a census of the pixels handed to paint callbacks, the cases recorded as frames
// (the scene after each frame and the area it changed), and the two ways of repainting such
// an area that the scene's own painting is measured against: the painter's algorithm and
// an off-screen compositor. Coordinates are screen pixels; rectangles include both corners.
#pragma once

#include "geometry/geometry.h"
#include "pc/pc.h"
#include "scene/scene.h"
#include "windemo/windemo.h"

#include <cstdint>
#include <vector>

// What windemo holds: the screen, the desktop and the main loop's state.
struct DemoDesk {
    Screen screen;
    Desktop desktop;
    DemoLoop loop;
};

// A machine just switched on, the records zeroed: nothing is set up, nothing painted.
void desk_power_on(DemoDesk* desk);
// As windemo starts without a picture file: the desktop, the demo's scene and an empty
// mouse queue.
void desk_start(DemoDesk* desk);
// Video memory, plane after plane, read past the bus.
std::vector<uint8_t> desk_video_memory();

// --- Census of painting ---
// Pixels are counted where they lie on the screen. A frame's distinct pixels are those
// handed at least once within it; the distinct count adds them up over the frames.
struct CensusCounts {
    uint64_t handed_pixels;
    uint64_t distinct_pixels;
};

// Starts counting from zero; until census_end, census_count counts. Each frame, the last
// one too, ends with census_end_frame.
void census_begin();
void census_count(const Rect* fragment);
void census_end_frame();
CensusCounts census_end();
// A Desktop paint_watch that counts every fragment.
void census_watch(Desktop* desktop, SceneNode* node, const Rect* fragment);

// --- Recordings ---

// A top-level node where the stacking list has it.
struct StackedNode {
    SceneNode* node;
    Rect rect;
    uint32_t hidden;
};

// The scene at one moment: the desktop record (pointer rows and outline bars are inside
// it), every other node's record, and the stacking list bottom up.
struct SceneState {
    Desktop desktop;
    std::vector<std::pair<SceneNode*, SceneNode>> nodes;
    std::vector<StackedNode> stack;
};

SceneState scene_capture(const Desktop* desktop);
// Puts every record back as it was captured: the scene as it was, the screen as it is.
void scene_restore(Desktop* desktop, const SceneState& state);
// The part of the screen that may show something else after than before, as disjoint
// rectangles: the old and the new rect of every top-level node that came, went, moved or
// was hidden or shown, and the rect of every node that rose past others. Children are
// taken to lie inside their parent.
std::vector<Rect> scene_damage(const SceneState& before, const SceneState& after);

// A case: how it starts (not measured) and its frames, each one operation or one pass of
// the main loop.
struct BenchCase {
    void (*start)(DemoDesk* desk);
    uint32_t frame_count;
    void (*run_frame)(DemoDesk* desk, uint32_t frame);
    uint32_t sets_mode; // non-zero: the first frame switches the display to mode 12h
};

struct Frame {
    SceneState after;
    std::vector<Rect> damage;
};

// Runs the case once as the scene paints it, noting each frame.
std::vector<Frame> case_record(DemoDesk* desk, const BenchCase& bench_case);

// --- The methods measured against the scene's own ---

// Calls fn, bottom up, for every shown leaf (a node without children, or a child of a
// window) that has a paint callback and meets area, with the part of area it covers.
void for_each_part_bottom_up(Desktop* desktop, const Rect& area, PaintFn fn);
// Repaints each rectangle bottom up: every shown node that meets it (for a window, each of
// its children) is handed its part of the rectangle through its own paint callback.
void painter_repaint(Desktop* desktop, const std::vector<Rect>& damage);
// The compositor keeps the palette index of every screen pixel in memory. Composing draws
// the rectangles there bottom up, as the painter does on the screen; copying writes them
// from memory to video memory a row at a time, as the display driver writes its rows.
void compositor_compose(Desktop* desktop, const std::vector<Rect>& damage);
void compositor_copy(const Desktop* desktop, const std::vector<Rect>& damage);
