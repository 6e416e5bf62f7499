// The drag pass by pass: a press on a node, on nothing and on the background; the outline
// and the collected motion while the button is held; the catch-up under and over the rate
// limit, and with Space switching it mid-drag; the release, with and without motion.
#include "demo_loop_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A timer tick is 5 clock units: two ticks are 10, three are 15, the first count over the
// catch-up's 11.
constexpr uint64_t TWO_TICKS_US = 120000;
constexpr uint64_t THREE_TICKS_US = 170000;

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
            EXPECT_EQ(loop.drag.dragging, 0u);
            EXPECT_EQ(loop.drag.drag_node, nullptr);
            EXPECT_NE(desktop.outline[OUTLINE_TOP].hidden, 0u);
            continue;
        }
        SceneNode* node = &nodes[c.hit];
        EXPECT_EQ(loop.drag.drag_node, node);
        EXPECT_EQ(loop.drag.dragging, 1u);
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

// One pass, after time has passed, with an event waiting (unless NO_EVENT) and, when key
// is not 0, that key pressed.
constexpr uint32_t NO_EVENT = 0xFFFFFFFF;
struct Step {
    uint32_t buttons;
    int32_t x;
    int32_t y;
    uint64_t wait_us = 0;
    uint8_t key = 0;
};
constexpr Step SPACE = {NO_EVENT, 0, 0, 0, KEY_SPACE};
constexpr Step TWO_QUIET_TICKS = {NO_EVENT, 0, 0, TWO_TICKS_US};
constexpr Step THREE_QUIET_TICKS = {NO_EVENT, 0, 0, THREE_TICKS_US};

TEST_F(Loop, DragStepByStep) {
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
         {to_lower, press, {1, 160, 130}, TWO_QUIET_TICKS},
         {LOWER, 0, 0, 1, 10, 10}},
        {"three quiet ticks: the node catches up, the button still held",
         1,
         {to_lower, press, {1, 160, 130}, THREE_QUIET_TICKS},
         {LOWER, 10, 10, 1, 0, 0}},
        {"an event restarts the quiet time",
         1,
         {to_lower, press, {1, 160, 130, TWO_TICKS_US}, TWO_QUIET_TICKS},
         {LOWER, 0, 0, 1, 10, 10}},
        {"after a catch-up the release applies only what came since",
         1,
         {to_lower, press, {1, 160, 130}, THREE_QUIET_TICKS, {1, 165, 130}, {0, 165, 130}},
         {LOWER, 15, 10, 0, 5, 0}},
        {"Space mid-drag: the node catches up in the same pass",
         1,
         {to_lower, press, {1, 160, 130}, SPACE},
         {LOWER, 10, 10, 1, 0, 0}},
        {"Space again mid-drag: the node waits once more",
         0,
         {to_lower, press, {1, 160, 130}, SPACE, {1, 170, 140}},
         {LOWER, 10, 10, 1, 10, 10}},
        {"a press and a release without motion move nothing",
         1,
         {to_lower, press, {0, 150, 120}},
         {LOWER, 0, 0, 0, 0, 0}},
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
        loop.drag.rate_limit = c.rate_limit;
        int32_t pointer_x = desktop.pointer_x;
        int32_t pointer_y = desktop.pointer_y;
        for (const Step& step : c.steps) {
            pc_advance_time_us(step.wait_us);
            if (step.key != 0) {
                pc_key_press(step.key);
            }
            if (step.buttons != NO_EVENT) {
                push_event(step.buttons, step.x, step.y);
                pointer_x = step.x;
                pointer_y = step.y;
            }
            ASSERT_EQ(demo_loop_pass(&desktop, &loop), 1);
        }
        const Outcome& o = c.outcome;
        const Rect& start = START_RECTS[o.dragged];
        EXPECT_EQ(loop.drag.drag_node, &nodes[o.dragged]);
        EXPECT_EQ(nodes[o.dragged].rect, (Rect{start.x1 + o.moved_dx, start.y1 + o.moved_dy,
                                               start.x2 + o.moved_dx, start.y2 + o.moved_dy}));
        EXPECT_EQ(loop.drag.dragging, o.dragging);
        EXPECT_EQ(loop.drag.pending_dx, o.pending_dx);
        EXPECT_EQ(loop.drag.pending_dy, o.pending_dy);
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
    struct Case {
        const char* name;
        std::vector<Step> held; // the events between the press and the release
    };
    const Case cases[] = {
        {"back where it began", {{1, 170, 130}, {1, 150, 120}}},
        {"without any motion", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        pass_with(0, 150, 120);
        pass_with(1, 150, 120);
        for (const Step& step : c.held) {
            pass_with(step.buttons, step.x, step.y);
        }
        painted.clear();
        pass_with(0, 150, 120);
        EXPECT_EQ(nodes[LOWER].rect, START_RECTS[LOWER]);
        EXPECT_GT(area_painted(&nodes[LOWER]), rect_area(START_RECTS[LOWER]) / 2);
        EXPECT_NE(desktop.outline[OUTLINE_TOP].hidden, 0u);
    }
}

} // namespace
