// The demo's main loop, one pass at a time: a key, then at most one mouse event, which
// moves the pointer and presses, drags or releases, then the dragged node's catch-up.
#include "input/input.h"
#include "windemo/windemo.h"

static constexpr int KEY_ESC = 27;
static constexpr int KEY_SPACE = 32;
static constexpr uint32_t LEFT_BUTTON = 1;
// A dragged node catches up once the mouse has been still for more than this many clock
// units (1/91 s, in steps of 5): three timer ticks.
static constexpr int32_t CATCH_UP_CLOCKS = 11;

// Each event carries the pointer's position, not its motion, so the motion is the distance
// from where the pointer stands. The event that presses the button on a node starts the
// drag and, like every later one while the button is held, moves the outline and counts
// for the node; the release applies what is pending, without its own motion.
static void handle_mouse_event(Desktop* desktop, DemoLoop* loop) {
    const int32_t x = desktop->pointer_x;
    const int32_t y = desktop->pointer_y;
    MouseEvent event;
    queue_pop(&mouse_queue, &event);
    loop->last_dx = event.x - x;
    loop->last_dy = event.y - y;
    pointer_move(desktop, loop->last_dx, loop->last_dy);
    loop->last_move_time = dos::clock();

    const uint32_t left = event.buttons & LEFT_BUTTON;
    if (left != 0 && loop->dragging == 0) {
        loop->drag_node = hit_test(desktop);
        if (loop->drag_node != nullptr) {
            if (stack_is_top(desktop, loop->drag_node) == 0) {
                desktop_raise(desktop, loop->drag_node);
            }
            outline_show(desktop, loop->drag_node);
            loop->dragging = 1;
            loop->pending_dx = 0;
            loop->pending_dy = 0;
        }
    }
    if (loop->dragging == 1) {
        if (left == 0) {
            loop->dragging = 0;
            outline_hide(desktop);
            node_move(desktop, loop->drag_node, loop->pending_dx, loop->pending_dy);
        } else {
            loop->pending_dx += loop->last_dx;
            loop->pending_dy += loop->last_dy;
            outline_move(desktop, loop->last_dx, loop->last_dy);
        }
    }
}

// Every event sets last_move_time, so with the rate limit on the node moves only in a
// pass that comes after a pause in the events; without it, in the pass of each event.
static void catch_up(Desktop* desktop, DemoLoop* loop) {
    const int32_t now = dos::clock();
    if (loop->dragging == 1 && (loop->pending_dx != 0 || loop->pending_dy != 0) &&
        (now - loop->last_move_time > CATCH_UP_CLOCKS || loop->rate_limit == 0)) {
        loop->last_move_time = now;
        node_move(desktop, loop->drag_node, loop->pending_dx, loop->pending_dy);
        loop->pending_dx = 0;
        loop->pending_dy = 0;
    }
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
        loop->rate_limit ^= 1;
    }
    if (queue_count(&mouse_queue) != 0) {
        handle_mouse_event(desktop, loop);
    }
    catch_up(desktop, loop);
    return 1;
}
