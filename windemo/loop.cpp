// The demo's main loop, one pass at a time: a key, then at most one mouse event, which
// moves the pointer and steps the drag, then the dragged node's catch-up.
#include "input/input.h"
#include "windemo/windemo.h"

static constexpr int KEY_ESC = 27;
static constexpr int KEY_SPACE = 32;

// Each event carries the pointer's position, not its motion, so the motion is the distance
// from where the pointer stands.
static void take_mouse_event(Desktop* desktop, DemoLoop* loop) {
    const int32_t x = desktop->pointer_x;
    const int32_t y = desktop->pointer_y;
    MouseEvent event;
    queue_pop(&mouse_queue, &event);
    loop->last_dx = event.x - x;
    loop->last_dy = event.y - y;
    pointer_move(desktop, loop->last_dx, loop->last_dy);
    drag_event(desktop, &loop->drag, event.buttons, loop->last_dx, loop->last_dy, dos::clock());
}

int demo_loop_pass(Desktop* desktop, DemoLoop* loop) {
    int key = -1;
    if (dos::kbhit() != 0) {
        key = dos::getch();
        if (key == 0) {
            key = dos::getch(); // an extended key: its second code counts
        }
    }
    if (key == KEY_ESC) {
        if (loop->mouse_ok != 0) {
            mouse_close();
        }
        screen_close(desktop->screen);
        return 0;
    }
    if (key == KEY_SPACE) {
        loop->drag.rate_limit ^= 1;
    }
    if (queue_count(&mouse_queue) != 0) {
        take_mouse_event(desktop, loop);
    }
    drag_catch_up(desktop, &loop->drag, dos::clock());
    return 1;
}
