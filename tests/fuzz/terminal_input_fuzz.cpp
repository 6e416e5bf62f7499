// The terminal host's input decoding on any bytes: mouse reports in both encodings and
// curses key codes, turned into steps for a picture laid out on a terminal of any size.
// Every step lands on the picture, the buttons the steps press and release are the ones
// kept as held, and a key step carries a code the keyboard can take.
#include "host/tty/tty.h"
#include "tests/fuzz/fuzz_input.h"

#include <cstring>

constexpr int MAX_COLUMNS = 400;
constexpr int MAX_ROWS = 200;

// A press of a button that is up, or a release of one that is held; the held set follows.
static void check_button(uint32_t* buttons, uint32_t button, bool down) {
    fuzz_check(((*buttons & button) != 0) != down);
    *buttons = down ? *buttons | button : *buttons & ~button;
}

// Checks the steps of one report against the buttons held before them.
static void check_steps(const HostStep* steps, int count, const TtyLayout* layout,
                        uint32_t* buttons) {
    fuzz_check(count >= 0 && count <= 3); // a move and the two buttons
    for (int i = 0; i < count; i++) {
        const HostStep& step = steps[i];
        switch (step.kind) {
        case StepKind::Move:
            fuzz_check(step.x >= 0 && step.x < layout->picture_width);
            fuzz_check(step.y >= 0 && step.y < layout->picture_height);
            break;
        case StepKind::Down:
        case StepKind::Up:
            check_button(buttons, POINTER_LEFT, step.kind == StepKind::Down);
            break;
        case StepKind::RightDown:
        case StepKind::RightUp:
            check_button(buttons, POINTER_RIGHT, step.kind == StepKind::RightDown);
            break;
        default:
            fuzz_check(false);
        }
    }
}

static void check_key(const HostStep* step) {
    fuzz_check(step->kind == StepKind::Key || step->kind == StepKind::Screenshot);
    fuzz_check(step->kind != StepKind::Key || step->code != 0);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input = {data, size};
    const int columns = 1 + static_cast<int>(fuzz_u8(&input)) * MAX_COLUMNS / 256;
    const int rows = 1 + static_cast<int>(fuzz_u8(&input)) * MAX_ROWS / 256;
    const TtyLayout layout = tty_layout(columns, rows, 640, 480);
    HostPointer pointer = {};
    uint32_t buttons = 0;
    while (input.size > 0) {
        TtyMouseReport report = {};
        int reported = 0;
        switch (fuzz_u8(&input) % 3) {
        case 0: {
            char text[TTY_SGR_REPORT_BYTES + 1] = {};
            for (int i = 0; i < TTY_SGR_REPORT_BYTES && input.size > 0; i++) {
                text[i] = static_cast<char>(fuzz_u8(&input));
                if (text[i] == 'M' || text[i] == 'm') {
                    break;
                }
            }
            reported = tty_mouse_sgr(text, &report);
            break;
        }
        case 1: {
            const uint8_t bytes[3] = {fuzz_u8(&input), fuzz_u8(&input), fuzz_u8(&input)};
            reported = tty_mouse_classic(bytes, &report);
            break;
        }
        default: {
            const int key = static_cast<int>(fuzz_u32(&input) % 0x400);
            HostStep step = {};
            if (tty_key_step(key, &step)) {
                check_key(&step);
            }
            if (tty_alt_key_step(key, &step) > 0) {
                fuzz_check(step.kind == StepKind::Key && step.extended);
            }
            break;
        }
        }
        if (reported && layout.columns > 0) {
            HostSteps steps = {};
            tty_mouse_steps(&pointer, &report, &layout, &steps);
            check_steps(steps.step, steps.count, &layout, &buttons);
            fuzz_check(pointer.buttons == buttons);
        }
    }
    return 0;
}
