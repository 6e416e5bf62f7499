// The demo's main loop pass by pass: keys (Space, Esc, extended keys, one key a pass), the
// mouse connection at Esc, and the mouse queue drained one event a pass.
#include "demo_loop_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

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
        {"an extended key is read whole in one pass", {{dos::SCAN_F1, true}}, {1}, 1, 0},
        {"an extended key counts by its second code", {{KEY_SPACE, true}}, {1}, 0, 0},
        {"other keys are ignored",
         {{'a', false}, {13, false}, {dos::SCAN_UP, true}},
         {1, 1, 1},
         1,
         0},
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
        EXPECT_EQ(loop.drag.rate_limit, c.rate_limit);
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
    EXPECT_EQ(loop.drag.dragging, 1u);
}

} // namespace
