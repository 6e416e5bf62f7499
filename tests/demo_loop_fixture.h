// What the loop and drag tests share: a desktop with a background and two overlapping windows
// whose paint callbacks record what they paint, a fresh loop record, and events pushed
// straight into the mouse queue.
#pragma once

#include "input/input.h"
#include "pc/pc.h"
#include "scene_helpers.h"
#include "windemo/windemo.h"

#include <gtest/gtest.h>

#include <vector>

struct Paint {
    const SceneNode* node;
    Rect fragment;
};
inline std::vector<Paint> painted;

inline void record_paint(Desktop*, SceneNode* node, const Rect* fragment) {
    painted.push_back({node, *fragment});
}

inline int64_t area_painted(const SceneNode* node) {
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
constexpr Rect START_RECTS[3] = {{0, 0, 639, 479}, {100, 100, 299, 249}, {200, 150, 399, 349}};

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
