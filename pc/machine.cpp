// Power-on reset of the whole machine and the poll point through which hosts get control.
#include "pc/machine.h"
#include "console/console.h"

static PollHook poll_hook;
static void* poll_context;

void pc_reset() {
    poll_hook = nullptr;
    poll_context = nullptr;
    bus_reset();
    vga_reset();
    dpmi_reset();
    mouse_reset();
    keyboard_reset();
    clock_reset();
    console_reset();
}

void pc_set_poll_hook(PollHook hook, void* context) {
    poll_hook = hook;
    poll_context = context;
}

void machine_poll(PollPoint point) {
    if (poll_hook) {
        poll_hook(poll_context, point);
    }
}
