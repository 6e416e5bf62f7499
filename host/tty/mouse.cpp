// The terminal's mouse: its reports in the SGR and the classic encoding, and the steps they
// make, with the buttons held kept across them.
#include "host/tty/tty.h"

#include <cstdlib>

// The button word of a report: its low two bits the button (3: none, or in the classic
// encoding any), Shift, Alt and Ctrl in the next three, then motion and the wheel.
constexpr int BUTTON_BITS = 3;
constexpr int NO_BUTTON = 3;
constexpr int MODIFIER_BITS = 4 | 8 | 16;
constexpr int MOTION = 32;
constexpr int WHEEL_OR_MORE = 64 | 128;
constexpr int CLASSIC_OFFSET = 32;

// The report for a button word at a cell counted from 1. Wheel and the further buttons
// give none.
static int report_of(int word, int column, int row, int released, TtyMouseReport* report) {
    word &= ~MODIFIER_BITS;
    if ((word & WHEEL_OR_MORE) || column < 1 || row < 1) {
        return 0;
    }
    const int button = word & BUTTON_BITS;
    report->column = column - 1;
    report->row = row - 1;
    report->button = button == NO_BUTTON ? -1 : button;
    if (word & MOTION) {
        report->action = TtyMouseAction::Motion;
    } else if (released || button == NO_BUTTON) {
        report->action = TtyMouseAction::Release;
    } else {
        report->action = TtyMouseAction::Press;
    }
    return 1;
}

// A decimal number at *text followed by the character after; moves *text past both.
static int number_then(const char** text, char after, int* value) {
    char* end = nullptr;
    const long parsed = std::strtol(*text, &end, 10);
    if (end == *text || *end != after || parsed < 0 || parsed > 0xFFFF) {
        return 0;
    }
    *value = static_cast<int>(parsed);
    *text = end + 1;
    return 1;
}

int tty_mouse_sgr(const char* text, TtyMouseReport* report) {
    int word = 0;
    int column = 0;
    int row = 0;
    if (*text < '0' || *text > '9' || !number_then(&text, ';', &word) ||
        !number_then(&text, ';', &column)) {
        return 0;
    }
    const char* rest = text;
    if (number_then(&rest, 'M', &row) && *rest == '\0') {
        return report_of(word, column, row, 0, report);
    }
    rest = text;
    if (number_then(&rest, 'm', &row) && *rest == '\0') {
        return report_of(word, column, row, 1, report);
    }
    return 0;
}

int tty_mouse_classic(const uint8_t bytes[3], TtyMouseReport* report) {
    if (bytes[0] < CLASSIC_OFFSET) {
        return 0;
    }
    return report_of(bytes[0] - CLASSIC_OFFSET, bytes[1] - CLASSIC_OFFSET,
                     bytes[2] - CLASSIC_OFFSET, 0, report);
}

// The machine's button that a report's button names: 0 left, 2 right; the PC has no middle
// one here.
static uint32_t pointer_button(int button) {
    return button == 0 ? POINTER_LEFT : button == 2 ? POINTER_RIGHT : 0;
}

void tty_mouse_steps(HostPointer* pointer, const TtyMouseReport* report, const TtyLayout* layout,
                     HostSteps* steps) {
    if (layout->columns == 0) {
        return;
    }
    int32_t x = 0;
    int32_t y = 0;
    tty_cell_pixel(layout, report->column, report->row, &x, &y);
    uint32_t buttons = pointer->buttons;
    if (report->action == TtyMouseAction::Press) {
        buttons |= pointer_button(report->button);
    } else if (report->action == TtyMouseAction::Release) {
        buttons &= report->button < 0 ? 0 : ~pointer_button(report->button);
    }
    host_pointer_steps(pointer, x, y, buttons, steps);
}
