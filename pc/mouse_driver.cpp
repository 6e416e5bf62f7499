// The DOS mouse driver: int 33h functions and the hardware side that moves its pointer and
// calls the program's event handler with a far call.
#include "pc/machine.h"

// Positions are in the driver's units (pixels of its virtual screen). The ratio is in
// mickeys per 8 units.
struct MouseDriver {
    uint32_t present;
    uint32_t buttons; // bit 0 left, 1 right, 2 middle
    int32_t x;
    int32_t y;
    int32_t min_x;
    int32_t max_x;
    int32_t min_y;
    int32_t max_y;
    int32_t ratio_x;
    int32_t ratio_y;
    // Eighths of a mickey not yet turned into a unit of motion, so that slow motion at a
    // coarse ratio still adds up.
    int32_t remainder_x;
    int32_t remainder_y;
    // Mickeys counted since the reset, wrapping at 16 bits, as the handler gets them.
    uint16_t mickeys_x;
    uint16_t mickeys_y;
    uint16_t event_mask;
    uint16_t handler_segment;
    uint16_t handler_offset;
};

static constexpr uint16_t BUTTON_COUNT = 3;
static constexpr uint32_t BUTTON_BITS = 7;
static constexpr uint16_t EVENT_MOTION = 0x0001;
static constexpr int32_t SCREEN_WIDTH = 640;
static constexpr int32_t TEXT_SCREEN_HEIGHT = 200; // text modes: a 640x200 virtual screen
static constexpr int32_t GRAPHICS_SCREEN_HEIGHT = 480;

// The driver's own code: where its far call to the handler returns to, and its data segment,
// which the handler gets in DS.
static constexpr uint16_t DRIVER_SEGMENT = 0x0E00;
static constexpr uint16_t DRIVER_RETURN_OFFSET = 0x0215;

static MouseDriver mouse;

static int32_t clamp(int64_t value, int32_t low, int32_t high) {
    return static_cast<int32_t>(value < low ? low : value > high ? high : value);
}

static void driver_reset(int32_t screen_height) {
    mouse.min_x = 0;
    mouse.max_x = SCREEN_WIDTH - 1;
    mouse.min_y = 0;
    mouse.max_y = screen_height - 1;
    mouse.x = SCREEN_WIDTH / 2;
    mouse.y = screen_height / 2;
    mouse.ratio_x = 8;
    mouse.ratio_y = 16;
    mouse.remainder_x = 0;
    mouse.remainder_y = 0;
    mouse.mickeys_x = 0;
    mouse.mickeys_y = 0;
    mouse.event_mask = 0;
    mouse.handler_segment = 0;
    mouse.handler_offset = 0;
}

void mouse_reset() {
    mouse = {};
    mouse.present = 1;
    driver_reset(TEXT_SCREEN_HEIGHT);
}

static uint16_t low16(uint32_t value) {
    return static_cast<uint16_t>(value);
}

// A register's low word taken as the signed value the driver reads it as.
static int32_t signed16(uint32_t value) {
    return static_cast<int16_t>(static_cast<uint16_t>(value));
}

// A 16-bit driver sets only the low word of a register.
static uint32_t with_low16(uint32_t reg, uint32_t value) {
    return (reg & 0xFFFF0000u) | (value & 0xFFFFu);
}

static void set_range(int32_t* low, int32_t* high, int32_t* position, int32_t a, int32_t b) {
    *low = a < b ? a : b;
    *high = a < b ? b : a;
    *position = clamp(*position, *low, *high);
}

void mouse_driver_interrupt(dos::RealModeRegisters* registers) {
    if (!mouse.present) {
        // No driver answers: the registers come back as they went in, so a reset finds
        // AX still 0, which is how a program tells that no mouse is there.
        return;
    }
    switch (low16(registers->eax)) {
    case 0x0000:
        driver_reset(pc_in_text_mode() ? TEXT_SCREEN_HEIGHT : GRAPHICS_SCREEN_HEIGHT);
        registers->eax = with_low16(registers->eax, 0xFFFF);
        registers->ebx = with_low16(registers->ebx, BUTTON_COUNT);
        break;
    case 0x0003:
        registers->ebx = with_low16(registers->ebx, mouse.buttons);
        registers->ecx = with_low16(registers->ecx, static_cast<uint32_t>(mouse.x));
        registers->edx = with_low16(registers->edx, static_cast<uint32_t>(mouse.y));
        break;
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
        mouse.event_mask = low16(registers->ecx);
        mouse.handler_segment = registers->es;
        mouse.handler_offset = low16(registers->edx);
        break;
    case 0x000F:
        // Ratios run 1..32767; a 0 would divide by zero, and the driver keeps the old one.
        if (low16(registers->ecx) & 0x7FFF) {
            mouse.ratio_x = low16(registers->ecx) & 0x7FFF;
        }
        if (low16(registers->edx) & 0x7FFF) {
            mouse.ratio_y = low16(registers->edx) & 0x7FFF;
        }
        break;
    default:
        break; // functions this driver does not have leave the registers alone
    }
}

// The far call to the handler, made at once: hardware events come in only at poll points,
// so this is interrupt time as the program sees it.
static void report(uint16_t conditions) {
    const uint16_t selected = conditions & mouse.event_mask;
    if (!selected || (mouse.handler_segment == 0 && mouse.handler_offset == 0)) {
        return;
    }
    dos::RealModeRegisters registers = {};
    registers.eax = selected;
    registers.ebx = mouse.buttons;
    registers.ecx = low16(static_cast<uint32_t>(mouse.x));
    registers.edx = low16(static_cast<uint32_t>(mouse.y));
    registers.esi = mouse.mickeys_x;
    registers.edi = mouse.mickeys_y;
    registers.ds = DRIVER_SEGMENT;
    registers.es = DRIVER_SEGMENT;
    registers.cs = DRIVER_SEGMENT;
    registers.ip = DRIVER_RETURN_OFFSET;
    dpmi_call_callback(mouse.handler_segment, mouse.handler_offset, &registers);
}

// Units moved by mickeys at ratio mickeys per 8 units, the remainder carried in eighths.
static int64_t units_for(int64_t mickeys, int32_t remainder, int32_t ratio) {
    return (remainder + mickeys * 8) / ratio;
}

static void move_axis(int32_t mickeys, int32_t ratio, int32_t* remainder, int32_t* position,
                      int32_t low, int32_t high) {
    const int64_t eighths = *remainder + static_cast<int64_t>(mickeys) * 8;
    const int64_t target = *position + eighths / ratio;
    *remainder = static_cast<int32_t>(eighths % ratio);
    *position = static_cast<int32_t>(target < low ? low : target > high ? high : target);
}

static void motion(int32_t mickeys_x, int32_t mickeys_y) {
    mouse.mickeys_x = static_cast<uint16_t>(mouse.mickeys_x + mickeys_x);
    mouse.mickeys_y = static_cast<uint16_t>(mouse.mickeys_y + mickeys_y);
    move_axis(mickeys_x, mouse.ratio_x, &mouse.remainder_x, &mouse.x, mouse.min_x, mouse.max_x);
    move_axis(mickeys_y, mouse.ratio_y, &mouse.remainder_y, &mouse.y, mouse.min_y, mouse.max_y);
    report(EVENT_MOTION);
}

void pc_mouse_set_present(int present) {
    mouse.present = present != 0;
}

void pc_mouse_motion(int32_t mickeys_x, int32_t mickeys_y) {
    if (mouse.present) {
        motion(mickeys_x, mickeys_y);
    }
}

// The mickeys that move position by as close to distance units as the ratio allows. One
// mickey moves 8 / ratio units, so the estimate is within a mickey or two of the best.
static int32_t mickeys_for(int64_t distance, int32_t remainder, int32_t ratio) {
    const int64_t estimate = (distance * ratio - remainder) / 8;
    int64_t best = estimate;
    int64_t best_error = -1;
    for (int64_t m = estimate - 2; m <= estimate + 2; ++m) {
        const int64_t error = units_for(m, remainder, ratio) - distance;
        const int64_t size = error < 0 ? -error : error;
        if (best_error < 0 || size < best_error) {
            best = m;
            best_error = size;
        }
    }
    return static_cast<int32_t>(best);
}

void pc_mouse_move_to(int32_t x, int32_t y) {
    if (!mouse.present) {
        return;
    }
    // A target past the range ends at its edge; taken as the edge, it asks no more mickeys
    // than one motion carries.
    const int64_t distance_x =
        clamp(int64_t{x} * dos::MOUSE_UNITS_PER_PIXEL, mouse.min_x, mouse.max_x) - mouse.x;
    const int64_t distance_y =
        clamp(int64_t{y} * dos::MOUSE_UNITS_PER_PIXEL, mouse.min_y, mouse.max_y) - mouse.y;
    motion(mickeys_for(distance_x, mouse.remainder_x, mouse.ratio_x),
           mickeys_for(distance_y, mouse.remainder_y, mouse.ratio_y));
}

// Each changed button gives its pressed or released bit: left 1/2, right 3/4, middle 5/6.
void pc_mouse_buttons(uint32_t buttons) {
    if (!mouse.present) {
        return;
    }
    buttons &= BUTTON_BITS;
    const uint32_t changed = buttons ^ mouse.buttons;
    if (!changed) {
        return;
    }
    uint16_t conditions = 0;
    for (int button = 0; button < BUTTON_COUNT; ++button) {
        if (changed & (1u << button)) {
            const int pressed = (buttons >> button) & 1;
            conditions = static_cast<uint16_t>(conditions | 1u << (1 + 2 * button + !pressed));
        }
    }
    mouse.buttons = buttons;
    report(conditions);
}
