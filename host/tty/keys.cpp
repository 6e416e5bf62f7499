// The terminal's keys as the PC keyboard sends them: printable and control characters as
// their codes, the cursor block and the function keys as 0 and their scan codes.
#include "host/tty/tty.h"

#include <curses.h>

// The terminal's keys that are no character, by the names of the keyboard's keys.
struct NamedCursesKey {
    int curses_key;
    const char* name;
};

static const NamedCursesKey named_curses_keys[] = {
    {KEY_UP, "up"},
    {KEY_DOWN, "down"},
    {KEY_LEFT, "left"},
    {KEY_RIGHT, "right"},
    {KEY_HOME, "home"},
    {KEY_END, "end"},
    {KEY_PPAGE, "pgup"},
    {KEY_NPAGE, "pgdn"},
    {KEY_IC, "insert"},
    {KEY_DC, "delete"},
    {KEY_FIND, "home"},
    {KEY_SELECT, "end"},
    {KEY_BACKSPACE, "backspace"},
    {127, "backspace"},
    {KEY_ENTER, "enter"},
    {KEY_F(1), "f1"},
    {KEY_F(2), "f2"},
    {KEY_F(3), "f3"},
    {KEY_F(4), "f4"},
    {KEY_F(5), "f5"},
    {KEY_F(6), "f6"},
    {KEY_F(7), "f7"},
    {KEY_F(8), "f8"},
    {KEY_F(9), "f9"},
    {KEY_F(10), "f10"},
};

// The scan codes that Alt and a character key give, by the key's row on the keyboard:
// Alt with a letter gives its key's scan code, Alt with a digit, - or = one from 120 on.
struct AltRow {
    const char* keys;
    uint8_t first_scan_code;
};

static const AltRow alt_rows[] = {
    {"qwertyuiop", 16},
    {"asdfghjkl", 30},
    {"zxcvbnm", 44},
    {"1234567890-=", 120},
};

int tty_key_step(int key, HostStep* step) {
    if (key == KEY_F(12)) {
        *step = {};
        step->kind = StepKind::Screenshot;
        return 1;
    }
    if (key > 0 && key < 127) {
        *step = host_char_step(static_cast<uint8_t>(key));
        return 1;
    }
    for (const NamedCursesKey& named : named_curses_keys) {
        if (key == named.curses_key) {
            return host_key_step(named.name, step);
        }
    }
    return 0;
}

int tty_alt_key_step(int key, HostStep* step) {
    if (key < 32 || key == KEY_RESIZE) {
        return -1;
    }
    if (key >= 127) {
        return 0; // Alt with Backspace, a cursor or a function key: nothing the BIOS keeps
    }
    const int lower = key >= 'A' && key <= 'Z' ? key - 'A' + 'a' : key;
    for (const AltRow& row : alt_rows) {
        for (int i = 0; row.keys[i]; i++) {
            if (row.keys[i] == lower) {
                *step = {};
                step->kind = StepKind::Key;
                step->code = static_cast<uint8_t>(row.first_scan_code + i);
                step->extended = 1;
                return 1;
            }
        }
    }
    return 0;
}
