// The drag: a press of the left button on a node starts it, the held button moves the
// outline and collects the motion for the node, which catches up now and then, and the
// release ends it.
#include "windemo/windemo.h"

static constexpr uint32_t LEFT_BUTTON = 1;
// A dragged node catches up once the mouse has been still for more than this many clock
// units (1/91 s, in steps of 5): three timer ticks.
static constexpr int32_t CATCH_UP_CLOCKS = 11;

static void drag_start(Desktop* desktop, Drag* drag, SceneNode* node) {
    if (stack_is_top(desktop, node) == 0) {
        desktop_raise(desktop, node);
    }
    outline_show(desktop, node);
    drag->dragging = 1;
    drag->pending_dx = 0;
    drag->pending_dy = 0;
}

// The event that presses the button on a node starts the drag and, like every later one
// while the button is held, moves the outline and counts for the node; the release applies
// what is pending, without its own motion.
void drag_event(Desktop* desktop, Drag* drag, uint32_t buttons, int32_t dx, int32_t dy,
                int32_t now) {
    drag->last_move_time = now;
    const uint32_t left = buttons & LEFT_BUTTON;
    if (left != 0 && drag->dragging == 0) {
        drag->drag_node = hit_test(desktop);
        if (drag->drag_node != nullptr) {
            drag_start(desktop, drag, drag->drag_node);
        }
    }
    if (drag->dragging == 0) {
        return;
    }
    if (left == 0) {
        drag->dragging = 0;
        outline_hide(desktop);
        node_move(desktop, drag->drag_node, drag->pending_dx, drag->pending_dy);
    } else {
        drag->pending_dx += dx;
        drag->pending_dy += dy;
        outline_move(desktop, dx, dy);
    }
}

// Every event sets last_move_time, so with the rate limit on the node moves only in a
// pass that comes after a pause in the events; without it, in the pass of each event.
void drag_catch_up(Desktop* desktop, Drag* drag, int32_t now) {
    if (drag->dragging == 1 && (drag->pending_dx != 0 || drag->pending_dy != 0) &&
        (now - drag->last_move_time > CATCH_UP_CLOCKS || drag->rate_limit == 0)) {
        drag->last_move_time = now;
        node_move(desktop, drag->drag_node, drag->pending_dx, drag->pending_dy);
        drag->pending_dx = 0;
        drag->pending_dy = 0;
    }
}
