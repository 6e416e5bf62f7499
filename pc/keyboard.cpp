// The keyboard: the BIOS keystroke buffer that hosts fill, and the runtime's kbhit and
// getch that take from it.
#include "pc/machine.h"

#include <array>

// One keystroke as the BIOS buffers it: the character code, 0 for an extended key, whose
// scan code then follows as a second getch.
struct Keystroke {
    uint8_t code;
    uint8_t scan_code;
};

// The BIOS buffer holds 15 keystrokes; a key pressed while it is full is lost.
static constexpr uint32_t KEYSTROKE_CAPACITY = 15;

/*
 * The buffer is a ring: head is the next keystroke to take, count how many wait. A getch
 * that takes an extended keystroke returns its 0 and keeps the scan code for the next
 * getch, so the pending scan code counts as a waiting code too.
 */
struct Keyboard {
    std::array<Keystroke, KEYSTROKE_CAPACITY> buffer;
    uint32_t head;
    uint32_t count;
    uint32_t scan_code_pending;
    uint8_t pending_scan_code;
};

static Keyboard keyboard;

void keyboard_reset() {
    keyboard = {};
}

static void push(Keystroke keystroke) {
    if (keyboard.count == KEYSTROKE_CAPACITY) {
        return;
    }
    keyboard.buffer[(keyboard.head + keyboard.count) % KEYSTROKE_CAPACITY] = keystroke;
    ++keyboard.count;
}

// Code 0 stands for the extended keys, so it is not a plain key.
void pc_key_press(uint8_t code) {
    if (code != 0) {
        push({code, 0});
    }
}

void pc_key_press_extended(uint8_t scan_code) {
    push({0, scan_code});
}

uint32_t pc_keys_waiting() {
    uint32_t codes = keyboard.scan_code_pending;
    for (uint32_t i = 0; i < keyboard.count; ++i) {
        codes += keyboard.buffer[(keyboard.head + i) % KEYSTROKE_CAPACITY].code == 0 ? 2 : 1;
    }
    return codes;
}

int dos::kbhit() {
    machine_poll(PollPoint::Kbhit);
    return keyboard.scan_code_pending || keyboard.count != 0;
}

int dos::getch() {
    while (!keyboard.scan_code_pending && keyboard.count == 0) {
        machine_poll(PollPoint::Getch);
    }
    if (keyboard.scan_code_pending) {
        keyboard.scan_code_pending = 0;
        return keyboard.pending_scan_code;
    }
    const Keystroke keystroke = keyboard.buffer[keyboard.head];
    keyboard.head = (keyboard.head + 1) % KEYSTROKE_CAPACITY;
    --keyboard.count;
    if (keystroke.code == 0) {
        keyboard.scan_code_pending = 1;
        keyboard.pending_scan_code = keystroke.scan_code;
    }
    return keystroke.code;
}
