// Scripts on DOS: the headless host's steps fed to the program through the real paths. A
// mouse step far-calls, from real mode, the handler the program gave int 33h, with the
// registers the driver passes; a key goes into the BIOS keyboard buffer; a wait lasts BIOS
// timer ticks; a screenshot reads the screen back from the adapter.
#include "realdos/realdos.h"

#include "host/script/script.h"
#include "host/script_language.h"

#include <cstring>

/*
 * The order of delivery is the headless host's: each kbhit or getch poll delivers at most
 * one step; a wait lasts several polls, each of which takes the script's clock to the start
 * of the next timer tick (the last only to the end of the wait) and lasts one BIOS tick;
 * the program's clock counts the script's ticks from its first call. When the script is
 * over the program gets Esc whenever the keyboard is empty.
 */
// The mouse as the driver keeps it, in driver units (eighths of a pixel at the programs'
// ratio of 8).
struct ScriptMouse {
    uint32_t buttons;
    int32_t x, y, min_x, max_x, min_y, max_y;
    uint16_t event_mask, handler_segment, handler_offset;
};

static struct {
    uint32_t active;
    ScriptReader reader;
    ScriptMouse mouse;
    uint64_t now_us;
    uint64_t wait_end_us;
    uint32_t waiting;
    uint32_t clock_started;
    uint64_t clock_origin_us;
    uint32_t quitting;
    uint32_t failed;
} script;

// The whole script is read once before the program starts, so that a bad line is refused
// before it runs.
int script_begin(const char* path) {
    script = {};
    if (!script_open(&script.reader, path)) {
        return 0;
    }
    HostStep step;
    int read = 0;
    while ((read = script_next(&script.reader, &step)) > 0) {
    }
    script_close(&script.reader);
    if (read < 0 || !script_open(&script.reader, path)) {
        return 0;
    }
    script.active = 1;
    return 1;
}

int script_active() {
    return script.active;
}

int script_end() {
    if (!script.active) {
        return 1;
    }
    script_close(&script.reader);
    script.active = 0;
    return !script.failed;
}

static uint64_t next_tick_us() {
    const uint64_t tick = dos::timer_ticks_in(script.now_us - script.clock_origin_us);
    return script.clock_origin_us + dos::timer_tick_start_us(tick + 1);
}

static void let_one_tick_pass() {
    uint64_t until = next_tick_us();
    if (until >= script.wait_end_us) {
        until = script.wait_end_us;
        script.waiting = 0;
    }
    script.now_us = until;
    const uint32_t tick = bios_ticks();
    while (bios_ticks() == tick) {
    }
}

int32_t script_clock() {
    if (!script.clock_started) {
        script.clock_started = 1;
        script.clock_origin_us = script.now_us;
    }
    const uint64_t ticks = dos::timer_ticks_in(script.now_us - script.clock_origin_us);
    return static_cast<int32_t>(ticks) * dos::CLOCKS_PER_TICK;
}

static int32_t clamp(int64_t value, int32_t low, int32_t high) {
    return static_cast<int32_t>(value < low ? low : value > high ? high : value);
}

static int32_t signed16(uint32_t value) {
    return static_cast<int16_t>(static_cast<uint16_t>(value));
}

static void set_range(int32_t* low, int32_t* high, int32_t* position, int32_t a, int32_t b) {
    *low = a < b ? a : b;
    *high = a < b ? b : a;
    *position = clamp(*position, *low, *high);
}

// The driver's reset: the whole screen of the mode (640x200 in text modes), pointer in the
// middle, no handler; the buttons stay as they are held.
void script_watch_mouse(const dos::RealModeRegisters* registers) {
    constexpr int32_t WIDTH = 640, TEXT_HEIGHT = 200, GRAPHICS_HEIGHT = 480;
    constexpr uint32_t CURRENT_MODE = 0x49;
    ScriptMouse& mouse = script.mouse;
    switch (static_cast<uint16_t>(registers->eax)) {
    case 0x0000: {
        uint8_t mode = 0;
        realdos_far_read(realdos_selector(BIOS_DATA_SEGMENT), CURRENT_MODE, &mode, 1);
        const int32_t height = mode == 0x12 ? GRAPHICS_HEIGHT : TEXT_HEIGHT;
        mouse = {mouse.buttons, WIDTH / 2, height / 2, 0, WIDTH - 1, 0, height - 1, 0, 0, 0};
        break;
    }
    case 0x0004:
        mouse.x = clamp(signed16(registers->ecx), mouse.min_x, mouse.max_x);
        mouse.y = clamp(signed16(registers->edx), mouse.min_y, mouse.max_y);
        break;
    case 0x0007:
        set_range(&mouse.min_x, &mouse.max_x, &mouse.x, signed16(registers->ecx),
                  signed16(registers->edx));
        break;
    case 0x0008:
        set_range(&mouse.min_y, &mouse.max_y, &mouse.y, signed16(registers->ecx),
                  signed16(registers->edx));
        break;
    case 0x000C:
        mouse.event_mask = static_cast<uint16_t>(registers->ecx);
        mouse.handler_segment = registers->es;
        mouse.handler_offset = static_cast<uint16_t>(registers->edx);
        break;
    default:
        break;
    }
}

// The driver's far call to the handler: AX the conditions, BX the buttons, CX and DX the
// position.
static void report(uint16_t conditions) {
    const ScriptMouse& mouse = script.mouse;
    const uint16_t selected = conditions & mouse.event_mask;
    if (!selected || (mouse.handler_segment == 0 && mouse.handler_offset == 0)) {
        return;
    }
    dos::RealModeRegisters registers = {};
    registers.eax = selected;
    registers.ebx = mouse.buttons;
    registers.ecx = static_cast<uint16_t>(mouse.x);
    registers.edx = static_cast<uint16_t>(mouse.y);
    realdos_far_call(mouse.handler_segment, mouse.handler_offset, &registers);
}

static void move_to(int32_t x, int32_t y) {
    constexpr uint16_t MOTION = 0x0001;
    ScriptMouse& mouse = script.mouse;
    mouse.x = clamp(int64_t{x} * dos::MOUSE_UNITS_PER_PIXEL, mouse.min_x, mouse.max_x);
    mouse.y = clamp(int64_t{y} * dos::MOUSE_UNITS_PER_PIXEL, mouse.min_y, mouse.max_y);
    report(MOTION);
}

// Each changed button gives its pressed or released bit: left 1/2, right 3/4.
static void set_button(uint32_t button, uint32_t down) {
    ScriptMouse& mouse = script.mouse;
    const uint32_t buttons = down ? mouse.buttons | button : mouse.buttons & ~button;
    const uint32_t changed = buttons ^ mouse.buttons;
    if (!changed) {
        return;
    }
    const int index = button == 1 ? 0 : 1;
    mouse.buttons = buttons;
    report(static_cast<uint16_t>(1u << (1 + 2 * index + !down)));
}

static void press_esc_when_empty() {
    constexpr uint8_t ESC = 27;
    if (!bios_key_waiting()) {
        bios_key_push(ESC, 0);
    }
}

static void deliver(const HostStep* step) {
    constexpr uint32_t LEFT_BUTTON = 1, RIGHT_BUTTON = 2;
    switch (step->kind) {
    case StepKind::Move:
        move_to(step->x, step->y);
        break;
    case StepKind::Down:
    case StepKind::Up:
        set_button(LEFT_BUTTON, step->kind == StepKind::Down);
        break;
    case StepKind::RightDown:
    case StepKind::RightUp:
        set_button(RIGHT_BUTTON, step->kind == StepKind::RightDown);
        break;
    case StepKind::Key:
        bios_key_push(step->extended ? 0 : step->code, step->extended ? step->code : 0);
        break;
    case StepKind::Wait:
        if (step->milliseconds > 0) {
            script.wait_end_us =
                script.now_us + uint64_t{step->milliseconds} * MICROSECONDS_PER_MILLISECOND;
            script.waiting = 1;
            let_one_tick_pass();
        }
        break;
    case StepKind::Screenshot:
        script.failed |= !screenshot_write(step->path);
        break;
    case StepKind::Quit:
        break;
    }
}

void script_poll() {
    if (script.waiting) {
        let_one_tick_pass();
        return;
    }
    if (script.quitting) {
        press_esc_when_empty();
        return;
    }
    HostStep step;
    const int read = script_next(&script.reader, &step);
    if (read > 0) {
        timing_step();
        deliver(&step);
        return;
    }
    timing_script_over();
    script.failed |= read < 0;
    script.quitting = 1;
    press_esc_when_empty();
}
