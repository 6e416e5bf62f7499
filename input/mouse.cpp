// The binding to the DOS mouse driver: int 33h through DPMI, the real-mode callback that
// runs mouse_event_handler, and the queue the handler fills.
#include "input/input.h"
#include "scene/scene.h"

EventQueue mouse_queue;
std::array<uint8_t, MOUSE_QUEUE_SLOTS * sizeof(MouseEvent)> mouse_queue_buffer;
dos::RealModeCallback mouse_callback;
dos::RealModeRegisters mouse_callback_regs;
std::atomic<uint32_t> mouse_dropped_events;

/*
 * The driver may call the handler from the moment it is given the callback's address,
 * which is before mouse_queue is set up, and until it is told to stop. queue_ready is
 * what keeps the handler out of a queue being set up: mouse_open stores 1 with release
 * order only after queue_init has returned, and mouse_close stores 0 before anything else,
 * so a later mouse_open sets the queue up again with the handler kept out. The handler
 * loads it with acquire order and drops the event when it is 0, so that a push never
 * overlaps queue_init and always sees the queue's fields complete.
 */
static std::atomic<uint32_t> queue_ready;

constexpr uint8_t MOUSE_INTERRUPT = 0x33;
constexpr uint16_t MOUSE_RESET = 0x0000;
constexpr uint16_t MOUSE_SET_POSITION = 0x0004;
constexpr uint16_t MOUSE_SET_HORIZONTAL_RANGE = 0x0007;
constexpr uint16_t MOUSE_SET_VERTICAL_RANGE = 0x0008;
constexpr uint16_t MOUSE_SET_HANDLER = 0x000C;
constexpr uint16_t MOUSE_SET_RATIO = 0x000F;
// Mickeys per eight driver units: one unit per mickey on both axes, no scaling.
constexpr int32_t RATIO = 8;
// The ratio the reset sets, which mouse_close leaves behind.
constexpr int32_t RESET_RATIO_HORIZONTAL = 8;
constexpr int32_t RESET_RATIO_VERTICAL = 16;

// One int 33h function; only AX, CX, DX and ES are set, and AX is what comes back.
static uint16_t mouse_call(uint16_t function, uint16_t cx, uint16_t dx, uint16_t es) {
    dos::RealModeRegisters registers = {};
    registers.eax = function;
    registers.ecx = cx;
    registers.edx = dx;
    registers.es = es;
    dos::dpmi_simulate_interrupt(MOUSE_INTERRUPT, &registers);
    return static_cast<uint16_t>(registers.eax);
}

// A pixel coordinate in driver units as a 16-bit register holds it.
static uint16_t units(int32_t pixels) {
    return static_cast<uint16_t>(static_cast<uint32_t>(pixels) * dos::MOUSE_UNITS_PER_PIXEL);
}

void mouse_set_position(int32_t x, int32_t y) {
    mouse_call(MOUSE_SET_POSITION, units(x), units(y), 0);
}

void mouse_set_range(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    mouse_call(MOUSE_SET_HORIZONTAL_RANGE, units(x1), units(x2), 0);
    mouse_call(MOUSE_SET_VERTICAL_RANGE, units(y1), units(y2), 0);
}

void mouse_set_ratio(int32_t horizontal, int32_t vertical) {
    mouse_call(MOUSE_SET_RATIO, static_cast<uint16_t>(horizontal), static_cast<uint16_t>(vertical),
               0);
}

int mouse_open(const Desktop* desktop) {
    if (mouse_call(MOUSE_RESET, 0, 0, 0) == 0) {
        return 0;
    }
    mouse_callback = {};
    mouse_callback.procedure = mouse_event_handler;
    mouse_callback.code_selector = dos::code_selector();
    if (!dos::dpmi_allocate_callback(&mouse_callback, &mouse_callback_regs)) {
        // The driver has only been reset, which leaves it with no handler; the descriptor
        // must not keep an address that leads nowhere.
        mouse_callback = {};
        return 0;
    }
    mouse_call(MOUSE_SET_HANDLER, MOUSE_EVENT_MASK, mouse_callback.real_mode_offset,
               mouse_callback.real_mode_segment);
    mouse_set_ratio(RATIO, RATIO);
    mouse_set_range(0, 0, static_cast<int32_t>(desktop->width) - 1,
                    static_cast<int32_t>(desktop->height) - 1);
    mouse_set_position(desktop->pointer_x, desktop->pointer_y);
    queue_init(&mouse_queue, mouse_queue_buffer.data(), sizeof(MouseEvent), MOUSE_QUEUE_SLOTS);
    queue_ready.store(1, std::memory_order_release);
    return 1;
}

void mouse_close() {
    queue_ready.store(0, std::memory_order_release);
    mouse_call(MOUSE_SET_HANDLER, 0, 0, 0);
    mouse_set_ratio(RESET_RATIO_HORIZONTAL, RESET_RATIO_VERTICAL);
    dos::dpmi_free_callback(&mouse_callback);
}

void mouse_event_handler(dos::RealModeRegisters* registers) {
    if (queue_ready.load(std::memory_order_acquire) == 0 || queue_space(&mouse_queue) == 0) {
        mouse_dropped_events.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    MouseEvent event = {};
    event.buttons = static_cast<uint16_t>(registers->ebx);
    event.x = static_cast<uint16_t>(registers->ecx) / dos::MOUSE_UNITS_PER_PIXEL;
    event.y = static_cast<uint16_t>(registers->edx) / dos::MOUSE_UNITS_PER_PIXEL;
    queue_push(&mouse_queue, &event);
}
