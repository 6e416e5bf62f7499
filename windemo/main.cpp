// The demo's entry: start-up in its fixed order, then the main loop's passes until Esc.
#include "input/input.h"
#include "windemo/windemo.h"

static Screen screen;
static Desktop desktop;
static const DisplayConfig display_config = {
    &screen, SCREEN_WIDTH, SCREEN_HEIGHT, SCREEN_DEPTH, {SCREEN_WIDTH, SCREEN_HEIGHT, 0, 0}};
static DemoLoop loop;

int dos::main() {
    load_bmp("vinca.bmp");
    if (desktop_init(&desktop, &display_config) == 0) {
        screen_close(desktop.screen);
        return 0;
    }
    loop.mouse_ok = static_cast<uint32_t>(mouse_open(&desktop));
    demo_scene_build(&desktop);
    while (demo_loop_pass(&desktop, &loop) != 0) {
    }
    return 0;
}
