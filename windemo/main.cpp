// The demo's entry: start-up, then one loop that polls the keyboard and the mouse queue,
// moves the pointer, and raises and drags nodes behind the outline until Esc.
#include "input/input.h"
#include "windemo/windemo.h"

constexpr int KEY_ESC = 27;
constexpr int KEY_SPACE = 32;
constexpr uint32_t LEFT_BUTTON = 1;
// A dragged node catches up once the mouse has been still for more than this many clock
// units (1/91 s, in steps of 5): three timer ticks.
constexpr int32_t CATCH_UP_CLOCKS = 11;

static Screen screen;
static Desktop desktop;
static const DisplayConfig display_config = {
    &screen, SCREEN_WIDTH, SCREEN_HEIGHT, SCREEN_DEPTH, {SCREEN_WIDTH, SCREEN_HEIGHT, 0, 0}};

static uint32_t rate_limit = 1; // 1: the dragged node waits for a pause; 0: follows each event
static uint32_t mouse_ok;
static uint32_t dragging;
static SceneNode* drag_node;
static int32_t pending_dx; // motion collected during the drag, not yet given to drag_node
static int32_t pending_dy;
static int32_t last_dx; // motion of the latest event
static int32_t last_dy;
static int32_t last_move_time; // clock units of the latest event or catch-up move

// Each event carries the pointer's position, not its motion, so the motion is the distance
// from where the pointer stands. The event that presses the button on a node starts the
// drag and, like every later one while the button is held, moves the outline and counts
// for the node; the release applies what is pending, without its own motion.
static void handle_mouse_event() {
    int32_t x = desktop.pointer_x;
    int32_t y = desktop.pointer_y;
    MouseEvent event;
    queue_pop(&mouse_queue, &event);
    last_dx = event.x - x;
    last_dy = event.y - y;
    pointer_move(&desktop, last_dx, last_dy);
    last_move_time = dos::clock();

    uint32_t left = event.buttons & LEFT_BUTTON;
    if (left != 0 && dragging == 0) {
        drag_node = hit_test(&desktop);
        if (drag_node != nullptr) {
            if (stack_is_top(&desktop, drag_node) == 0) {
                desktop_raise(&desktop, drag_node);
            }
            outline_show(&desktop, drag_node);
            dragging = 1;
            pending_dx = 0;
            pending_dy = 0;
        }
    }
    if (dragging == 1) {
        if (left == 0) {
            dragging = 0;
            outline_hide(&desktop);
            node_move(&desktop, drag_node, pending_dx, pending_dy);
        } else {
            pending_dx += last_dx;
            pending_dy += last_dy;
            outline_move(&desktop, last_dx, last_dy);
        }
    }
}

// Every event sets last_move_time, so with the rate limit on the node moves only in a
// pass that comes after a pause in the events; without it, in the pass of each event.
static void catch_up() {
    int32_t now = dos::clock();
    if (dragging == 1 && (pending_dx != 0 || pending_dy != 0) &&
        (now - last_move_time > CATCH_UP_CLOCKS || rate_limit == 0)) {
        last_move_time = now;
        node_move(&desktop, drag_node, pending_dx, pending_dy);
        pending_dx = 0;
        pending_dy = 0;
    }
}

int dos::main() {
    load_bmp("vinca.bmp");
    if (desktop_init(&desktop, &display_config) == 0) {
        screen_close(desktop.screen);
        return 0;
    }
    mouse_ok = static_cast<uint32_t>(mouse_open(&desktop));
    demo_scene_build(&desktop);

    for (;;) {
        int key = -1;
        if (dos::kbhit() != 0) {
            key = dos::getch();
            if (key == 0) {
                key = dos::getch(); // an extended key: its second code counts
            }
        }
        if (key == KEY_ESC) {
            if (mouse_ok != 0) {
                mouse_close();
            }
            screen_close(desktop.screen);
            return 0;
        }
        if (key == KEY_SPACE) {
            rate_limit ^= 1;
        }
        if (queue_count(&mouse_queue) != 0) {
            handle_mouse_event();
        }
        catch_up();
    }
}
