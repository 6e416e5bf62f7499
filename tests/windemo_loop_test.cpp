// The demo's main loop pass by pass: keys (Space, Esc, extended keys, one key a pass), and
// the drag state machine fed with events pushed straight into the mouse queue, on a small
// scene of a background and two windows whose paint callbacks record what they paint.
#include "input/input.h"
#include "pc/pc.h"
#include "scene_helpers.h"
#include "windemo/windemo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

struct Paint {
    const SceneNode* node;
    Rect fragment;
};
std::vector<Paint> painted;

void record_paint(Desktop*, SceneNode* node, const Rect* fragment) {
    painted.push_back({node, *fragment});
}

int64_t area_painted(const SceneNode* node) {
    int64_t area = 0;
    for (const Paint& p : painted) {
        area += p.node == node ? rect_area(p.fragment) : 0;
    }
    return area;
}

constexpr uint8_t KEY_ESC = 27;
constexpr uint8_t KEY_SPACE = 32;

// Nodes of the scene by their index in Loop::nodes.
constexpr int BACKGROUND = 0;
constexpr int LOWER = 1; // the window added first
constexpr int UPPER = 2; // the window added last, over the lower one
const Rect START_RECTS[3] = {{0, 0, 639, 479}, {100, 100, 299, 249}, {200, 150, 399, 349}};

// A timer tick is 5 clock units: two ticks are 10, three are 15, the first count over the
// catch-up's 11.
constexpr uint64_t TWO_TICKS_US = 120000;
constexpr uint64_t THREE_TICKS_US = 170000;

class Loop : public testing::Test {
  protected:
    void SetUp() override {
        pc_reset();
        screen = {};
        desktop = {};
        loop = {};
        const DisplayConfig config = {&screen, 640, 480, 4, {640, 480, 0, 0}};
        ASSERT_EQ(desktop_init(&desktop, &config), 1);
        for (int i = 0; i < 3; ++i) {
            const Rect& r = START_RECTS[i];
            nodes[i] = {};
            node_init(&nodes[i], r.x1, r.y1, r.x2, r.y2, i == BACKGROUND ? 0 : 2, record_paint, 0);
            desktop_add(&desktop, &nodes[i]);
        }
        nodes[BACKGROUND].movable = 0;
        ASSERT_EQ(queue_init(&mouse_queue, mouse_queue_buffer.data(), sizeof(MouseEvent),
                             MOUSE_QUEUE_SLOTS),
                  1);
        painted.clear();
    }

    void push_event(uint32_t buttons, int32_t x, int32_t y) {
        const MouseEvent event = {buttons, x, y, 0};
        queue_push(&mouse_queue, &event);
    }

    // One pass with one event waiting.
    int pass_with(uint32_t buttons, int32_t x, int32_t y) {
        push_event(buttons, x, y);
        return demo_loop_pass(&desktop, &loop);
    }

    Screen screen{};
    Desktop desktop{};
    SceneNode nodes[3]{};
    DemoLoop loop = {};
};

struct KeyPress {
    uint8_t code;
    bool extended; // comes as 0, then code
};

TEST_F(Loop, KeysOneAPass) {
    struct Case {
        const char* name;
        std::vector<KeyPress> keys; // all pressed before the first pass
        std::vector<int> results;   // of the passes run, one each
        uint32_t rate_limit;
        uint32_t keys_waiting;
    };
    const Case cases[] = {
        {"Space turns the rate limit off", {{KEY_SPACE, false}}, {1}, 0, 0},
        {"Space twice turns it on again", {{KEY_SPACE, false}, {KEY_SPACE, false}}, {1, 1}, 1, 0},
        {"two keys between passes take two passes",
         {{KEY_SPACE, false}, {KEY_SPACE, false}},
         {1},
         0,
         1},
        {"an extended key is read whole in one pass", {{SCAN_F1, true}}, {1}, 1, 0},
        {"an extended key counts by its second code", {{KEY_SPACE, true}}, {1}, 0, 0},
        {"other keys are ignored", {{'a', false}, {13, false}, {SCAN_UP, true}}, {1, 1, 1}, 1, 0},
        {"Esc ends the loop", {{KEY_ESC, false}}, {0}, 1, 0},
        {"what follows Esc is left unread", {{KEY_ESC, false}, {KEY_SPACE, false}}, {0}, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        for (const KeyPress& key : c.keys) {
            key.extended ? pc_key_press_extended(key.code) : pc_key_press(key.code);
        }
        for (size_t i = 0; i < c.results.size(); ++i) {
            EXPECT_EQ(demo_loop_pass(&desktop, &loop), c.results[i]) << "pass " << i;
        }
        EXPECT_EQ(loop.rate_limit, c.rate_limit);
        EXPECT_EQ(pc_keys_waiting(), c.keys_waiting);
        EXPECT_EQ(pc_in_text_mode() != 0, c.results.back() == 0) << "Esc closes the screen";
    }
}

TEST_F(Loop, EscDisconnectsAConnectedMouse) {
    ASSERT_EQ(mouse_open(&desktop), 1);
    loop.mouse_ok = 1;
    mouse_dropped_events = 0;
    pc_key_press(KEY_ESC);
    EXPECT_EQ(demo_loop_pass(&desktop, &loop), 0);
    EXPECT_TRUE(pc_in_text_mode());
    pc_mouse_motion(8, 8);
    pc_mouse_buttons(1);
    EXPECT_EQ(queue_count(&mouse_queue), 0u);
    EXPECT_EQ(mouse_dropped_events.load(), 0u) << "the driver still calls the handler";
}

// The queue is drained one event a pass, however many wait.
TEST_F(Loop, OneEventAPass) {
    push_event(0, 10, 20);
    push_event(0, 30, 40);
    push_event(1, 50, 60);
    EXPECT_EQ(demo_loop_pass(&desktop, &loop), 1);
    EXPECT_EQ(queue_count(&mouse_queue), 2u);
    EXPECT_EQ(desktop.pointer_x, 10);
    EXPECT_EQ(desktop.pointer_y, 20);
    EXPECT_EQ(demo_loop_pass(&desktop, &loop), 1);
    EXPECT_EQ(demo_loop_pass(&desktop, &loop), 1);
    EXPECT_EQ(queue_count(&mouse_queue), 0u);
    EXPECT_EQ(loop.dragging, 1u);
}

// A press raises the node it hits only when it is not uppermost in its layer; either way
// the outline is laid round the node.
TEST_F(Loop, PressRaisesAndOutlinesTheNodeItHits) {
    struct Case {
        const char* name;
        int32_t x;
        int32_t y;
        int hit; // node index, -1 for none
        bool repainted;
    };
    const Case cases[] = {
        {"the uppermost window is not repainted", 350, 300, UPPER, false},
        {"the lower window is raised and repainted", 150, 120, LOWER, true},
        {"where both lie, the upper one", 250, 200, UPPER, false},
        {"the background, alone in its layer", 10, 10, BACKGROUND, false},
        {"nothing under the pointer: no drag", 10, 10, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        if (c.hit < 0) {
            desktop_remove(&desktop, &nodes[BACKGROUND]);
        }
        // The pointer goes there first, so that the press comes without motion.
        EXPECT_EQ(pass_with(0, c.x, c.y), 1);
        painted.clear();
        EXPECT_EQ(pass_with(1, c.x, c.y), 1);
        if (c.hit < 0) {
            EXPECT_EQ(loop.dragging, 0u);
            EXPECT_EQ(loop.drag_node, nullptr);
            EXPECT_NE(desktop.outline[OUTLINE_TOP].hidden, 0u);
            continue;
        }
        SceneNode* node = &nodes[c.hit];
        EXPECT_EQ(loop.drag_node, node);
        EXPECT_EQ(loop.dragging, 1u);
        EXPECT_EQ(area_painted(node) > 0, c.repainted);
        EXPECT_EQ(desktop.layer_top[node->layer], node);
        const Rect& r = node->rect;
        EXPECT_EQ(desktop.outline[OUTLINE_TOP].rect, (Rect{r.x1, r.y1, r.x2, r.y1 + 1}));
        EXPECT_EQ(desktop.outline[OUTLINE_RIGHT].rect, (Rect{r.x2 - 1, r.y1, r.x2, r.y2}));
        for (const SceneNode& bar : desktop.outline) {
            EXPECT_EQ(bar.hidden, 0u);
        }
    }
}

// An event step: an event (unless NO_EVENT), after time has passed, then one pass.
constexpr uint32_t NO_EVENT = 0xFFFFFFFF;
struct Step {
    uint32_t buttons;
    int32_t x;
    int32_t y;
    uint64_t wait_us = 0; // time that passes before the pass
};

TEST_F(Loop, DragStateMachine) {
    // Where things stand after the last step.
    struct Outcome {
        int dragged;      // node index
        int32_t moved_dx; // how far the node stands from its start
        int32_t moved_dy;
        uint32_t dragging;
        int32_t pending_dx;
        int32_t pending_dy;
    };
    struct Case {
        const char* name;
        uint32_t rate_limit;
        std::vector<Step> steps;
        Outcome outcome;
    };
    const Step to_lower = {0, 150, 120}; // where only the lower window lies
    const Step press = {1, 150, 120};
    const Case cases[] = {
        {"held: the outline follows, the node waits",
         1,
         {to_lower, press, {1, 160, 130}, {1, 170, 145}},
         {LOWER, 0, 0, 1, 20, 25}},
        {"the release applies what was collected",
         1,
         {to_lower, press, {1, 160, 130}, {1, 170, 145}, {0, 170, 145}},
         {LOWER, 20, 25, 0, 20, 25}},
        {"the motion that comes with the press counts",
         1,
         {to_lower, {1, 155, 122}, {0, 155, 122}},
         {LOWER, 5, 2, 0, 5, 2}},
        {"the motion that comes with the release does not",
         1,
         {to_lower, press, {1, 160, 120}, {0, 163, 124}},
         {LOWER, 10, 0, 0, 10, 0}},
        {"without the rate limit the node follows each event",
         0,
         {to_lower, press, {1, 160, 130}},
         {LOWER, 10, 10, 1, 0, 0}},
        {"two quiet ticks: still waiting",
         1,
         {to_lower, press, {1, 160, 130}, {NO_EVENT, 0, 0, TWO_TICKS_US}},
         {LOWER, 0, 0, 1, 10, 10}},
        {"three quiet ticks: the node catches up, the button still held",
         1,
         {to_lower, press, {1, 160, 130}, {NO_EVENT, 0, 0, THREE_TICKS_US}},
         {LOWER, 10, 10, 1, 0, 0}},
        {"an event restarts the quiet time",
         1,
         {to_lower, press, {1, 160, 130, TWO_TICKS_US}, {NO_EVENT, 0, 0, TWO_TICKS_US}},
         {LOWER, 0, 0, 1, 10, 10}},
        {"a second drag starts with nothing pending",
         1,
         {to_lower,
          press,
          {1, 160, 120},
          {0, 160, 120},
          {1, 160, 120},
          {1, 165, 120},
          {0, 165, 120}},
         {LOWER, 15, 0, 0, 5, 0}},
        {"the background does not move",
         1,
         {{0, 10, 10}, {1, 10, 10}, {1, 60, 40}, {0, 60, 40}},
         {BACKGROUND, 0, 0, 0, 50, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        loop.rate_limit = c.rate_limit;
        int32_t pointer_x = desktop.pointer_x;
        int32_t pointer_y = desktop.pointer_y;
        for (const Step& step : c.steps) {
            pc_advance_time_us(step.wait_us);
            if (step.buttons != NO_EVENT) {
                push_event(step.buttons, step.x, step.y);
                pointer_x = step.x;
                pointer_y = step.y;
            }
            ASSERT_EQ(demo_loop_pass(&desktop, &loop), 1);
        }
        const Outcome& o = c.outcome;
        const Rect& start = START_RECTS[o.dragged];
        EXPECT_EQ(loop.drag_node, &nodes[o.dragged]);
        EXPECT_EQ(nodes[o.dragged].rect, (Rect{start.x1 + o.moved_dx, start.y1 + o.moved_dy,
                                               start.x2 + o.moved_dx, start.y2 + o.moved_dy}));
        EXPECT_EQ(loop.dragging, o.dragging);
        EXPECT_EQ(loop.pending_dx, o.pending_dx);
        EXPECT_EQ(loop.pending_dy, o.pending_dy);
        EXPECT_EQ(desktop.pointer_x, pointer_x);
        EXPECT_EQ(desktop.pointer_y, pointer_y);
        // The outline shows while the button is held, moved by all the motion since the press.
        const SceneNode& top_bar = desktop.outline[OUTLINE_TOP];
        EXPECT_EQ(top_bar.hidden == 0, o.dragging == 1);
        if (o.dragging == 1) {
            const int32_t outline_dx = o.moved_dx + o.pending_dx;
            const int32_t outline_dy = o.moved_dy + o.pending_dy;
            EXPECT_EQ(top_bar.rect, (Rect{start.x1 + outline_dx, start.y1 + outline_dy,
                                          start.x2 + outline_dx, start.y1 + outline_dy + 1}));
        }
    }
}

// A drag that ends where it began moves the node by nothing, which repaints it in place:
// all of it, not only the strips under the outline that the release takes away.
TEST_F(Loop, ReleaseWhereTheDragBeganRepaintsTheNode) {
    pass_with(0, 150, 120);
    pass_with(1, 150, 120);
    pass_with(1, 170, 130);
    pass_with(1, 150, 120);
    painted.clear();
    pass_with(0, 150, 120);
    EXPECT_EQ(nodes[LOWER].rect, START_RECTS[LOWER]);
    EXPECT_GT(area_painted(&nodes[LOWER]), rect_area(START_RECTS[LOWER]) / 2);
    EXPECT_NE(desktop.outline[OUTLINE_TOP].hidden, 0u);
}

} // namespace
