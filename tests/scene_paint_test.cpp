// Painting around the nodes above, checked with paint callbacks that record their
// fragments: cases with known fragments, the moves' repaint areas, and random scenes under
// random operations against a per-pixel owner model and a model of the cutting order, each
// fragment shown to the desktop's paint watch as it is handed out.
#include "scene/scene.h"
#include "scene_helpers.h"
#include "test_seeds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

// One paint callback as it arrived. Both the node and the fragment count in a comparison, so the
// same area handed to another node is a different call.
struct Call {
    SceneNode* node;
    Rect fragment;
};

bool operator==(const Call& a, const Call& b) {
    return a.node == b.node && a.fragment == b.fragment;
}

// Shared by every test here, since the paint callback gets no argument through which a test could
// pass its own list. Each test clears it after its setup and just before the operation it
// measures, or the painting done by the setup would be counted too.
std::vector<Call> calls;

// Draws nothing and keeps a copy of the fragment, in order of arrival. The order matters because
// the tests compare call lists entry by entry.
void record_paint(Desktop*, SceneNode* node, const Rect* fragment) {
    calls.push_back({node, *fragment});
}

// What the desktop's paint watch was shown.
std::vector<Call> watched;

// Installed as the desktop's paint_watch by the random test. Its list is kept apart from calls so
// that the two can be compared for equality after each operation.
void record_watch(Desktop*, SceneNode* node, const Rect* fragment) {
    watched.push_back({node, *fragment});
}

// A small scene described by a table: top-level nodes are inserted in table order.
struct NodeCase {
    // Corners are inclusive: {0, 0, 9, 9} is ten by ten pixels.
    Rect rect;
    // A higher layer covers a lower one; within a layer the later row covers the earlier.
    int32_t layer;
    int parent; // index of an earlier row, or -1 for a top-level node
    bool paints;
    bool hidden;
};

// One row of the table test: build nodes, paint the node at index target, and expect exactly these
// fragments in this order. An empty clip passes a null pointer, which asks for the whole node, and
// an empty expected list demands that no callback runs.
struct PaintCase {
    const char* name;
    std::vector<NodeCase> nodes;
    int target;
    std::optional<Rect> clip;
    std::vector<std::pair<int, Rect>> expected; // node row, fragment
};

// The expected fragments fix the order of the cutting as well as the area. Subtracting a rectangle
// yields the strip above it, then left, right and below, so {2, 2, 5, 5} taken from {0, 0, 9, 9}
// leaves {0, 0, 9, 1}, {0, 2, 1, 5}, {6, 2, 9, 5} and {0, 6, 9, 9}; strips without pixels are
// dropped.
TEST(ScenePaint, FragmentsOfKnownScenes) {
    // Later siblings cut before the nodes above the parent. In the case with the parent that never
    // paints, child 1 loses {2, 2, 3, 3} first, leaving {0, 0, 9, 1}, {0, 2, 1, 3}, {4, 2, 9, 3}
    // and {0, 4, 9, 9}. The top-level node {0, 0, 9, 2} then removes the first piece and trims the
    // next two to row 3, which gives the three fragments listed for it.
    const PaintCase cases[] = {
        {"covered completely: no callback",
         {{{0, 0, 9, 9}, 1, -1, true, false}, {{0, 0, 9, 9}, 2, -1, true, false}},
         0,
         {},
         {}},
        {"nodes above elsewhere: one callback with the whole area",
         {{{0, 0, 9, 9}, 1, -1, true, false},
          {{10, 0, 19, 9}, 2, -1, true, false},
          {{0, 10, 9, 19}, 6, -1, true, false}},
         0,
         {},
         {{0, {0, 0, 9, 9}}}},
        {"occluder inside: four fragments in difference order",
         {{{0, 0, 9, 9}, 1, -1, true, false}, {{2, 2, 5, 5}, 1, -1, true, false}},
         0,
         {},
         {{0, {0, 0, 9, 1}}, {0, {0, 2, 1, 5}}, {0, {6, 2, 9, 5}}, {0, {0, 6, 9, 9}}}},
        {"two occluders: each piece cut to the bottom before the next",
         {{{0, 0, 9, 9}, 1, -1, true, false},
          {{0, 0, 4, 4}, 1, -1, true, false},
          {{5, 8, 9, 9}, 3, -1, true, false}},
         0,
         {},
         {{0, {5, 0, 9, 4}}, {0, {0, 5, 9, 7}}, {0, {0, 8, 4, 9}}}},
        {"a hidden node above does not cut",
         {{{0, 0, 9, 9}, 1, -1, true, false}, {{2, 2, 5, 5}, 4, -1, true, true}},
         0,
         {},
         {{0, {0, 0, 9, 9}}}},
        {"a node without paint still covers",
         {{{0, 0, 9, 9}, 1, -1, true, false}, {{0, 5, 9, 9}, 1, -1, false, false}},
         0,
         {},
         {{0, {0, 0, 9, 4}}}},
        {"a hidden node paints nothing", {{{0, 0, 9, 9}, 1, -1, true, true}}, 0, {}, {}},
        {"the clip is applied before the cut",
         {{{0, 0, 9, 9}, 1, -1, true, false}, {{4, 4, 5, 5}, 2, -1, true, false}},
         0,
         Rect{3, 3, 20, 4},
         {{0, {3, 3, 9, 3}}, {0, {3, 4, 3, 4}}, {0, {6, 4, 9, 4}}}},
        {"a clip that misses the node",
         {{{0, 0, 9, 9}, 1, -1, true, false}},
         0,
         Rect{10, 0, 12, 9},
         {}},
        {"overlapping children: the later one whole, the earlier around it",
         {{{0, 0, 9, 9}, 2, -1, false, false},
          {{0, 0, 9, 9}, 2, 0, true, false},
          {{5, 0, 9, 9}, 2, 0, true, false}},
         0,
         {},
         {{1, {0, 0, 4, 9}}, {2, {5, 0, 9, 9}}}},
        {"children are cut by the nodes above their parent; the parent never paints",
         {{{0, 0, 9, 9}, 2, -1, true, false},
          {{0, 0, 9, 9}, 2, 0, true, false},
          {{2, 2, 3, 3}, 2, 0, true, false},
          {{0, 0, 9, 2}, 5, -1, true, false}},
         0,
         {},
         {{1, {0, 3, 1, 3}}, {1, {4, 3, 9, 3}}, {1, {0, 4, 9, 9}}, {2, {2, 3, 3, 3}}}},
        {"a hidden child neither paints nor covers its earlier sibling",
         {{{0, 0, 9, 9}, 2, -1, false, false},
          {{0, 0, 9, 9}, 2, 0, true, false},
          {{5, 0, 9, 9}, 2, 0, true, true}},
         0,
         {},
         {{1, {0, 0, 9, 9}}}},
        {"a grandchild is cut by its parent's later sibling",
         {{{0, 0, 9, 9}, 2, -1, false, false},
          {{0, 0, 9, 9}, 2, 0, true, false},
          {{0, 0, 9, 9}, 2, 1, true, false},
          {{5, 0, 9, 9}, 2, 0, true, false}},
         0,
         {},
         {{2, {0, 0, 4, 9}}, {3, {5, 0, 9, 9}}}},
        {"a clip that misses every child",
         {{{0, 0, 9, 9}, 2, -1, true, false},
          {{0, 0, 4, 4}, 2, 0, true, false},
          {{5, 5, 9, 9}, 2, 0, true, false}},
         0,
         Rect{5, 0, 9, 4},
         {}},
    };
    for (const PaintCase& c : cases) {
        SCOPED_TRACE(c.name);
        Desktop d{};
        // Sized once and not grown afterwards: the stacking and child links are pointers into this
        // vector, and so are the nodes in the expected calls.
        std::vector<SceneNode> nodes(c.nodes.size());
        for (size_t i = 0; i < nodes.size(); ++i) {
            const NodeCase& s = c.nodes[i];
            node_init(&nodes[i], s.rect.x1, s.rect.y1, s.rect.x2, s.rect.y2, s.layer,
                      s.paints ? record_paint : nullptr, 0);
            // Set directly on the node before it is linked, so the scene starts out hidden without
            // going through node_hide and its repainting.
            nodes[i].hidden = s.hidden ? 1 : 0;
            if (s.parent < 0) {
                stack_insert(&d, &nodes[i]);
            } else {
                // The parent must be an earlier row, because it has to be initialised before a
                // child is linked to it.
                node_add_child(&nodes[s.parent], &nodes[i]);
            }
        }
        calls.clear();
        paint_clipped(&d, &nodes[c.target], c.clip ? &*c.clip : nullptr);
        std::vector<Call> expected;
        for (const auto& [row, fragment] : c.expected) {
            expected.push_back({&nodes[row], fragment});
        }
        // Fatal on purpose: the loop below indexes both lists with one counter, so a differing
        // length must end the test first.
        ASSERT_EQ(calls.size(), expected.size());
        for (size_t i = 0; i < calls.size(); ++i) {
            EXPECT_TRUE(calls[i] == expected[i]) << "call " << i << ": " << show(calls[i].fragment)
                                                 << " expected " << show(expected[i].fragment);
        }
    }
}

// Showing a shown node and hiding a hidden one must be free of callbacks, and so must removing a
// node with nothing below it. The real hide in between proves that the recording works and that
// the silence around it means something.
TEST(ScenePaint, OperationsThatChangeNothingPaintNothing) {
    Desktop d{};
    std::array<SceneNode, 2> n{};
    node_init(&n[0], 0, 0, 99, 99, 0, record_paint, 0);
    node_init(&n[1], 10, 10, 19, 19, 2, record_paint, 0);
    desktop_add(&d, &n[0]);
    desktop_add(&d, &n[1]);
    calls.clear();
    node_show(&d, &n[1]); // already shown
    EXPECT_TRUE(calls.empty());
    node_hide(&d, &n[1]);
    EXPECT_EQ(calls.size(), 1u); // the background under it
    calls.clear();
    node_hide(&d, &n[1]); // already hidden
    EXPECT_TRUE(calls.empty());
    // n[1] is still hidden and lies above, so it has no part in this repaint.
    desktop_remove(&d, &n[0]); // the lowest node of all: nothing below to repaint
    EXPECT_TRUE(calls.empty());
    // Removal has to mend two kinds of link: the layer's own end pointer, and the below link of
    // n[1], which reaches across from layer 2 to the node in layer 0.
    EXPECT_EQ(d.layer_top[0], nullptr);
    EXPECT_EQ(n[1].below, nullptr);
}

// node_move hands the callbacks the node's new area and only the strips it uncovered.
TEST(ScenePaint, MoveRepaintsTheNodeAndTheUncoveredStrips) {
    struct Case {
        const char* name;
        int32_t dx;
        int32_t dy;
        bool window_movable;
        bool window_hidden;
        bool move_background;
        int64_t window_pixels;     // handed to the window's children
        int64_t background_pixels; // handed to the background
    };
    // Traced for 3 up and 4 left: the window goes from {100, 100, 399, 299} to {96, 97, 395, 296}.
    // It uncovers the full-width rows 297 to 299, 3 * 300 pixels, and beside them the columns 396
    // to 399 over rows 100 to 296, 4 * 197 pixels. The corner belongs to the rows alone, hence 197
    // and not 200. A move by nothing still repaints the window, while an immovable one is left
    // alone entirely.
    const Case cases[] = {
        {"5 to the right", 5, 0, true, false, false, 300 * 200, 5 * 200},
        {"3 up and 4 left", -4, -3, true, false, false, 300 * 200, 3 * 300 + 4 * 197},
        {"by nothing", 0, 0, true, false, false, 300 * 200, 0},
        {"clear of the old place", 400, 0, true, false, false, 300 * 200, 300 * 200},
        {"not movable", 5, 0, false, false, false, 0, 0},
        {"hidden: not painted, its strip refilled", 5, 0, true, true, false, 0, 5 * 200},
        {"the lowest node: painted, nothing refilled", 5, 0, true, false, true, 0,
         640 * 480 - 300 * 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Desktop d{};
        SceneNode background{}, window{}, box{}, label{};
        node_init(&background, 0, 0, 639, 479, 0, record_paint, 0);
        background.movable = c.move_background ? 1 : 0;
        // The window has no paint callback of its own; its pixels come from its children. The box
        // fills it and the label covers part of the box, so together they must receive 300 * 200
        // pixels, with the box cut around the label.
        node_init(&window, 100, 100, 399, 299, 2, nullptr, 0);
        window.movable = c.window_movable ? 1 : 0;
        window.hidden = c.window_hidden ? 1 : 0;
        node_init(&box, 100, 100, 399, 299, 2, record_paint, 0);
        node_init(&label, 110, 110, 209, 125, 2, record_paint, 0);
        node_add_child(&window, &box);
        node_add_child(&window, &label);
        desktop_add(&d, &background);
        desktop_add(&d, &window);
        // Adding the two nodes has already painted them; only what the move hands out may count.
        calls.clear();
        node_move(&d, c.move_background ? &background : &window, c.dx, c.dy);
        int64_t window_pixels = 0;
        int64_t background_pixels = 0;
        // Areas are summed without looking for overlaps, so a pixel handed out twice would make
        // the total too large.
        for (const Call& call : calls) {
            (call.node == &background ? background_pixels : window_pixels) +=
                rect_area(call.fragment);
        }
        EXPECT_EQ(window_pixels, c.window_pixels);
        EXPECT_EQ(background_pixels, c.background_pixels);
        // Hiding does not stop a move: the hidden window's rectangle still changes. It stays put
        // when it is not movable or when the background is the node being moved.
        const int32_t moved = c.window_movable && !c.move_background ? c.dx : 0;
        EXPECT_EQ(window.rect.x1, 100 + moved);
        EXPECT_EQ(label.rect.x1, 110 + moved); // children travel with their parent
        EXPECT_EQ(d.layer_top[2], &window);    // and the stacking order stays
    }
}

// Expected results are indices into n. The nodes are added in index order, so n[2] starts above
// n[1] in their shared layer.
TEST(SceneHitTest, FindsTheUppermostShownNodeUnderThePointer) {
    Desktop d{};
    std::array<SceneNode, 5> n{};
    node_init(&n[0], 0, 0, 639, 479, 0, nullptr, 0);
    node_init(&n[1], 100, 100, 199, 199, 2, nullptr, 0);
    node_init(&n[2], 150, 150, 249, 249, 2, nullptr, 0);
    node_init(&n[3], 100, 100, 399, 101, OUTLINE_LAYER, nullptr, 0);
    n[3].hidden = 1;
    // Shown and as large as the screen, so it would win every case in the table if hit_test looked
    // at the pointer layer.
    node_init(&n[4], 0, 0, 639, 479, POINTER_LAYER, nullptr, 0);
    for (SceneNode& node : n) {
        desktop_add(&d, &node);
    }
    // Linked to n[1] after the window has been added. hit_test must answer with the top-level
    // node, not with the child that holds the point.
    SceneNode child{};
    node_init(&child, 120, 120, 130, 130, 2, nullptr, 0);
    node_add_child(&n[1], &child);
    struct Case {
        const char* name;
        int32_t x;
        int32_t y;
        int expected;
    };
    // Edges are inclusive: n[2] ends at 249, so 249 hits it and 250 falls through to the
    // background n[0].
    const Case cases[] = {
        {"two windows overlap: the one added last", 160, 160, 2},
        {"bottom-right corner is inside", 249, 249, 2},
        {"one pixel right of it", 250, 249, 0},
        {"one pixel below it", 249, 250, 0},
        {"a child gives its window", 125, 125, 1},
        {"hidden outline bar is skipped", 300, 100, 0},
        {"top-left corner", 100, 100, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        d.pointer_x = c.x;
        d.pointer_y = c.y;
        EXPECT_EQ(hit_test(&d), &n[c.expected]);
    }
    // The point (160, 160) lies in both windows, so the answer changes from n[2] to n[1] purely
    // through the stacking order.
    desktop_raise(&d, &n[1]);
    d.pointer_x = d.pointer_y = 160;
    EXPECT_EQ(hit_test(&d), &n[1]) << "the window raised last";
    d.pointer_x = -1;
    EXPECT_EQ(hit_test(&d), nullptr) << "off every node; the pointer layer is not searched";
    Desktop empty{};
    EXPECT_EQ(hit_test(&empty), nullptr);
}

// --- Random scenes ---

constexpr int TOPS = 16;
// The most children one window gets; build_scene draws between one and this many.
constexpr int CHILDREN = 3;
// Every rectangle stays inside this canvas, which the checks scan pixel by pixel.
constexpr Rect CANVAS = {-12, -12, 59, 47};
// The corners are inclusive, hence the + 1: 59 + 12 + 1 = 72 columns, and 47 + 12 + 1 = 60 rows.
constexpr int CANVAS_W = CANVAS.x2 - CANVAS.x1 + 1;
constexpr int CANVAS_H = CANVAS.y2 - CANVAS.y1 + 1;

// The real desktop and the model share the same nodes; what the model keeps separately is the
// stacking order, in layers. Nodes are linked by address, so a scene must stay where it is once
// built. A node sits in layers exactly while its listed flag is true, and no node is listed at
// first.
struct RandomScene {
    Desktop desktop{};
    std::array<SceneNode, TOPS> tops{};
    std::array<std::array<SceneNode, CHILDREN>, TOPS> children{};
    std::array<bool, TOPS> listed{};
    std::array<std::vector<SceneNode*>, LAYER_COUNT> layers; // the model, uppermost first
};

// Flattens the layers, uppermost node first. Index 0 is thus the top of the screen, and all nodes
// below a given one follow it in the list, which is what nodes_from relies on.
std::vector<SceneNode*> model_order(const RandomScene& s) {
    std::vector<SceneNode*> order;
    for (int32_t l = LAYER_COUNT - 1; l >= 0; --l) {
        order.insert(order.end(), s.layers[l].begin(), s.layers[l].end());
    }
    return order;
}

// Fills in the nodes but adds none to the desktop; random steps do that later. All choices come
// from the one generator, so a seed reproduces the scene, and adding or reordering a draw changes
// every scene after it.
void build_scene(RandomScene& s, std::mt19937& random) {
    // Leaves a margin of 12 pixels to the canvas on each side, so that nodes have room to move.
    const Rect start = {0, 0, 47, 35};
    for (int i = 0; i < TOPS; ++i) {
        SceneNode& top = s.tops[i];
        const Rect r = random_rect(random, start, 24);
        const bool paints = random() % 5 != 0;
        // A node that becomes a window below keeps its callback, although only its children may
        // paint. A call that reached the window itself would therefore show up as a mismatch.
        node_init(&top, r.x1, r.y1, r.x2, r.y2, static_cast<int32_t>(random() % LAYER_COUNT),
                  paints ? record_paint : nullptr, 0);
        top.hidden = random() % 6 == 0 ? 1 : 0;
        top.movable = random() % 10 == 0 ? 0 : 1;
        if (random() % 3 == 0) {
            // A window: children inside it, overlapping one another, not always covering it.
            const int count = 1 + static_cast<int>(random() % CHILDREN);
            for (int c = 0; c < count; ++c) {
                // In about half of the windows the first child covers everything, like a frame or
                // backdrop; otherwise gaps may remain that belong to the window but are painted by
                // nobody.
                const Rect cr = c == 0 && random() % 2 == 0 ? r : random_rect(random, r, 16);
                node_init(&s.children[i][c], cr.x1, cr.y1, cr.x2, cr.y2, top.layer,
                          random() % 6 == 0 ? nullptr : record_paint, 0);
                node_add_child(&top, &s.children[i][c]);
            }
        }
    }
}

// Who is seen at a pixel: the uppermost shown top-level node that holds it and, for a
// window, its last shown child there (none for a pixel that no child covers).
struct Owner {
    SceneNode* top;
    SceneNode* leaf;
};

// Takes the list uppermost first and stops at the first shown node that holds the pixel. It works
// per pixel and without any cutting of rectangles, which makes it an independent check on the
// fragments.
Owner owner_at(const std::vector<SceneNode*>& order, int32_t x, int32_t y) {
    for (SceneNode* top : order) {
        if (top->hidden != 0 || !contains(top->rect, x, y)) {
            continue;
        }
        if (top->first_child == nullptr) {
            return {top, top};
        }
        // No early exit: the later child lies above, so the last match wins.
        SceneNode* leaf = nullptr;
        for (SceneNode* c = top->first_child; c != nullptr; c = c->next_sibling) {
            if (c->hidden == 0 && contains(c->rect, x, y)) {
                leaf = c;
            }
        }
        // The leaf may be null here. The window still covers the pixel, so the search must not go
        // on to the nodes below it.
        return {top, leaf};
    }
    return {nullptr, nullptr};
}

// An area that an operation repaints, and the top-level nodes that may paint in it.
struct Region {
    // The regions of one operation do not overlap: a move lists the new place and then the pieces
    // of the old place outside it.
    Rect rect;
    std::vector<SceneNode*> eligible;
};

// Every pixel of a region whose owner is eligible reaches exactly one callback, its leaf's;
// every other pixel reaches none.
void check_pixels(const RandomScene& s, const std::vector<Region>& regions,
                  const std::string& what) {
    // Must run after the operation, since owners are worked out from the scene's present state.
    // The fragments are first tallied per pixel and then compared with the owners over the whole
    // canvas, so both missing and surplus painting are found.
    std::vector<int> count(CANVAS_W * CANVAS_H, 0);
    std::vector<SceneNode*> painter(CANVAS_W * CANVAS_H, nullptr);
    for (const Call& call : calls) {
        const Rect& f = call.fragment;
        Rect inside;
        // The canvas must contain the whole fragment, as the loops below use its coordinates to
        // index the two arrays.
        if (rect_intersect(&f, &CANVAS, &inside) == 0 || !(inside == f)) {
            ADD_FAILURE() << what << ": fragment " << show(f) << " leaves the canvas";
            return;
        }
        for (int32_t y = f.y1; y <= f.y2; ++y) {
            for (int32_t x = f.x1; x <= f.x2; ++x) {
                const int i = (y - CANVAS.y1) * CANVAS_W + (x - CANVAS.x1);
                ++count[i];
                // Holds the last painter of the pixel. That is enough, because it is compared only
                // when the count is exactly one.
                painter[i] = call.node;
            }
        }
    }
    const std::vector<SceneNode*> order = model_order(s);
    int failures = 0;
    // Stops after five bad pixels, since one wrong fragment can spoil hundreds.
    for (int32_t y = CANVAS.y1; y <= CANVAS.y2 && failures < 5; ++y) {
        for (int32_t x = CANVAS.x1; x <= CANVAS.x2 && failures < 5; ++x) {
            const int i = (y - CANVAS.y1) * CANVAS_W + (x - CANVAS.x1);
            SceneNode* expected = nullptr;
            for (const Region& region : regions) {
                if (!contains(region.rect, x, y)) {
                    continue;
                }
                const Owner o = owner_at(order, x, y);
                // Nothing is expected where a window has a gap, where the leaf has no callback, or
                // where the pixel's owner is a node that this operation does not repaint, such as
                // one lying above a raised node.
                if (o.leaf != nullptr && o.leaf->paint != nullptr &&
                    std::find(region.eligible.begin(), region.eligible.end(), o.top) !=
                        region.eligible.end()) {
                    expected = o.leaf;
                }
                // Regions are disjoint, so the first one that holds the pixel settles it.
                break;
            }
            const int want = expected != nullptr ? 1 : 0;
            if (count[i] != want || (want == 1 && painter[i] != expected)) {
                ++failures;
                ADD_FAILURE() << what << ": pixel (" << x << ", " << y << ") reached " << count[i]
                              << " callbacks, expected " << want
                              << (want == 1 && count[i] == 1 ? " from another node" : "");
            }
        }
    }
}

// The cutting as a model: occluders from the model's order, cut recursively, depth first.
void model_cut(SceneNode* leaf, const std::vector<SceneNode*>& occluders, size_t level,
               const Rect& rect, std::vector<Call>* out) {
    // The piece has survived every occluder and is what the callback should receive. A leaf
    // without a callback goes through the same cutting and then yields no call.
    if (level == occluders.size()) {
        if (leaf->paint != nullptr) {
            out->push_back({leaf, rect});
        }
        return;
    }
    Rect pieces[4];
    // Full cover gives n = 0 and ends this branch. Each piece is followed through all remaining
    // occluders before the next one is begun, and this depth-first order is part of what the test
    // demands.
    const int n = rect_subtract(&rect, &occluders[level]->rect, pieces);
    for (int i = 0; i < n; ++i) {
        model_cut(leaf, occluders, level + 1, pieces[i], out);
    }
}

// Builds the list of occluders for each leaf and hands it to model_cut. It reads rectangles and
// hidden flags as they are now, so the caller must bring the scene into its state after the
// operation first.
void model_paint(const RandomScene& s, SceneNode* top, const Rect* clip, std::vector<Call>* out) {
    if (top->hidden != 0) {
        return;
    }
    const std::vector<SceneNode*> order = model_order(s);
    std::vector<SceneNode*> above;
    for (SceneNode* n : order) {
        if (n == top) {
            break;
        }
        if (n->hidden == 0) {
            // The list runs from the uppermost node down to top, and inserting at the front
            // reverses it. The order of the occluders does not change the painted area but does
            // change how it is split into fragments.
            above.insert(above.begin(), n); // nearest first
        }
    }
    std::vector<SceneNode*> leaves;
    for (SceneNode* c = top->first_child; c != nullptr; c = c->next_sibling) {
        leaves.push_back(c);
    }
    if (leaves.empty()) {
        // A childless node is its own single leaf and is cut by the nodes above alone.
        leaves.push_back(top);
    }
    // Of three children, the first is cut by the second, then the third, then the nodes above the
    // window; the last is cut by those above alone.
    for (size_t i = 0; i < leaves.size(); ++i) {
        std::vector<SceneNode*> occluders;
        for (size_t j = i + 1; j < leaves.size(); ++j) {
            if (leaves[j]->hidden == 0) {
                occluders.push_back(leaves[j]);
            }
        }
        occluders.insert(occluders.end(), above.begin(), above.end());
        // Stays the leaf's full rectangle when there is no clip; otherwise rect_intersect narrows
        // it before any cutting starts.
        Rect rect = leaves[i]->rect;
        if (leaves[i]->hidden != 0 ||
            (clip != nullptr && rect_intersect(&leaves[i]->rect, clip, &rect) == 0)) {
            continue;
        }
        model_cut(leaves[i], occluders, 0, rect, out);
    }
}

// The nodes from position first downwards in the stacking; first may equal the size, which gives
// an empty list.
std::vector<SceneNode*> nodes_from(const std::vector<SceneNode*>& order, size_t first) {
    return std::vector<SceneNode*>(order.begin() + static_cast<std::ptrdiff_t>(first), order.end());
}

void model_repaint(const RandomScene& s, const std::vector<SceneNode*>& nodes, const Rect& clip,
                   std::vector<Call>* out) {
    // Goes from the uppermost of the nodes to the lowest. Each is cut by everything shown above
    // it, so the order affects the sequence of calls but not which pixel belongs to whom.
    for (SceneNode* n : nodes) {
        model_paint(s, n, &clip, out);
    }
}

// Returns the list's size when the node is not in it; random_step asks only for listed nodes.
size_t index_in(const std::vector<SceneNode*>& order, const SceneNode* node) {
    return static_cast<size_t>(std::find(order.begin(), order.end(), node) - order.begin());
}

// One random operation on the scene, with the regions it must repaint and the calls the
// model of the cutting expects, in order.
void random_step(RandomScene& s, std::mt19937& random, std::string* what,
                 std::vector<Region>* regions, std::vector<Call>* expected) {
    const int i = static_cast<int>(random() % TOPS);
    SceneNode* node = &s.tops[i];
    // A reference into the model, with the uppermost node at the front, so the edits below change
    // the scene's layers directly.
    std::vector<SceneNode*>& run = s.layers[node->layer];
    if (!s.listed[i]) {
        *what = "add " + std::to_string(i);
        run.insert(run.begin(), node);
        s.listed[i] = true;
        calls.clear();
        desktop_add(&s.desktop, node);
        // A hidden node may be added too. It owns no pixel and model_paint returns at once, so no
        // call is expected.
        regions->push_back({node->rect, {node}});
        model_paint(s, node, nullptr, expected);
        return;
    }
    // Taken before the model changes: a removed node is missing from the later order, yet its old
    // position tells which nodes lay below it.
    const std::vector<SceneNode*> before = model_order(s);
    const size_t at = index_in(before, node);
    switch (random() % 6) {
    case 0:
        *what = "raise " + std::to_string(i);
        // A raise stays within the node's layer. The whole node is expected to be repainted, even
        // if it was on top already.
        run.erase(std::find(run.begin(), run.end(), node));
        run.insert(run.begin(), node);
        calls.clear();
        desktop_raise(&s.desktop, node);
        regions->push_back({node->rect, {node}});
        model_paint(s, node, nullptr, expected);
        break;
    case 1:
        *what = "hide " + std::to_string(i);
        if (node->hidden == 0) {
            regions->push_back({node->rect, nodes_from(before, at)});
            // The model needs the node hidden to predict the repaint, but node_hide must still
            // find it shown, or it would do nothing. The flag is therefore set for the prediction
            // and then put back; showing does the same in reverse.
            node->hidden = 1;
            model_repaint(s, nodes_from(before, at), node->rect, expected);
            node->hidden = 0;
        }
        calls.clear();
        node_hide(&s.desktop, node);
        break;
    case 2:
        *what = "show " + std::to_string(i);
        if (node->hidden != 0) {
            regions->push_back({node->rect, {node}});
            node->hidden = 0;
            model_paint(s, node, nullptr, expected);
            node->hidden = 1;
        }
        calls.clear();
        node_show(&s.desktop, node);
        break;
    case 3:
        *what = "remove " + std::to_string(i);
        // Erased before the prediction, so that the removed node no longer counts as an occluder
        // of those below.
        run.erase(std::find(run.begin(), run.end(), node));
        s.listed[i] = false;
        // Hidden or not makes no difference here: the nodes below are repainted under a removed
        // node either way.
        if (at + 1 < before.size()) {
            regions->push_back({node->rect, nodes_from(before, at + 1)});
            model_repaint(s, nodes_from(before, at + 1), node->rect, expected);
        }
        calls.clear();
        desktop_remove(&s.desktop, node);
        break;
    default: {
        // Moves keep the node inside the canvas.
        const Rect old = node->rect;
        int32_t dx = static_cast<int32_t>(random() % 21) - 10;
        int32_t dy = static_cast<int32_t>(random() % 21) - 10;
        // The node lies inside the canvas, so the lower bound is at most 0 and the upper at least
        // 0. With old.x1 = -8, for instance, dx cannot go below -4.
        dx = std::clamp(dx, CANVAS.x1 - old.x1, CANVAS.x2 - old.x2);
        dy = std::clamp(dy, CANVAS.y1 - old.y1, CANVAS.y2 - old.y2);
        *what =
            "move " + std::to_string(i) + " by " + std::to_string(dx) + ", " + std::to_string(dy);
        calls.clear();
        // The real move comes before the prediction this time, because the model reads the new
        // rectangles of the node and its children from the shared nodes. The old place was copied
        // beforehand.
        node_move(&s.desktop, node, dx, dy);
        // No region and no expected call are added, so any painting for an immovable node counts
        // as an error.
        if (node->movable == 0) {
            break;
        }
        regions->push_back({node->rect, {node}});
        model_paint(s, node, nullptr, expected);
        if (at + 1 < before.size()) {
            Rect pieces[4];
            const int n = rect_subtract(&old, &node->rect, pieces);
            // The node at its new place comes first, then the strips one after another. All nodes
            // below are painted into one strip before the next strip begins.
            for (int p = 0; p < n; ++p) {
                regions->push_back({pieces[p], nodes_from(before, at + 1)});
                model_repaint(s, nodes_from(before, at + 1), pieces[p], expected);
            }
        }
        break;
    }
    }
}

TEST(ScenePaint, RandomScenesPaintEachUncoveredPixelOnceInCuttingOrder) {
    for (const uint32_t seed : test_seeds(30)) {
        SCOPED_TRACE(seed_note(seed));
        std::mt19937 random(seed);
        // One scene lives through all 200 steps, so each operation starts from the links left by
        // those before it.
        auto s = std::make_unique<RandomScene>();
        build_scene(*s, random);
        s->desktop.paint_watch = record_watch;
        for (int step = 0; step < 200; ++step) {
            std::string what;
            std::vector<Region> regions;
            std::vector<Call> expected;
            // random_step clears calls itself just before the operation; clearing the watch's list
            // here makes both lists cover the same single operation.
            watched.clear();
            random_step(*s, random, &what, &regions, &expected);
            what = "step " + std::to_string(step) + " (" + what + ")";
            // Two separate checks follow from here: the pixels against their owners, which ignores
            // how areas are split, and then the exact fragments and their order against the model
            // of the cutting.
            check_pixels(*s, regions, what);
            ASSERT_EQ(calls.size(), expected.size()) << what;
            for (size_t c = 0; c < calls.size(); ++c) {
                ASSERT_TRUE(calls[c] == expected[c])
                    << what << ": call " << c << " " << show(calls[c].fragment) << " expected "
                    << show(expected[c].fragment);
            }
            // Equality also means that the watch is told nothing about a node without a callback,
            // as such a node leaves no entry in calls.
            ASSERT_TRUE(watched == calls) << what << ": the watch saw other fragments";
            // check_pixels reports without ending the test. Stopping at the first bad step keeps
            // the report to its cause instead of the errors that would follow from it.
            if (HasFailure()) {
                return;
            }
        }
    }
}

} // namespace
