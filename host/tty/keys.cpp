// The terminal's keys as the PC keyboard sends them: printable and control characters as
// their codes, the cursor block and the function keys as 0 and their scan codes.
#include "host/tty/tty.h"

#include <curses.h>

struct ExtendedKey {
    int curses_key;
    uint8_t scan_code;
};

static const ExtendedKey extended_keys[] = {
    {KEY_UP, SCAN_UP},         {KEY_DOWN, SCAN_DOWN},       {KEY_LEFT, SCAN_LEFT},
    {KEY_RIGHT, SCAN_RIGHT},   {KEY_HOME, SCAN_HOME},       {KEY_END, SCAN_END},
    {KEY_PPAGE, SCAN_PAGE_UP}, {KEY_NPAGE, SCAN_PAGE_DOWN}, {KEY_IC, SCAN_INSERT},
    {KEY_DC, SCAN_DELETE},     {KEY_FIND, SCAN_HOME},       {KEY_SELECT, SCAN_END},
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

constexpr int FUNCTION_KEYS = 10;
constexpr uint8_t BACKSPACE = 8;
constexpr uint8_t ENTER = 13;

int tty_key(int key) {
    if (key == KEY_RESIZE) {
        return 1;
    }
    if (key > 0 && key < 127) {
        pc_key_press(static_cast<uint8_t>(key));
        return 0;
    }
    if (key == 127 || key == KEY_BACKSPACE) {
        pc_key_press(BACKSPACE);
        return 0;
    }
    if (key == KEY_ENTER) {
        pc_key_press(ENTER);
        return 0;
    }
    for (int n = 1; n <= FUNCTION_KEYS; n++) {
        if (key == KEY_F(n)) {
            pc_key_press_extended(static_cast<uint8_t>(SCAN_F1 + n - 1));
            return 0;
        }
    }
    for (const ExtendedKey& extended : extended_keys) {
        if (key == extended.curses_key) {
            pc_key_press_extended(extended.scan_code);
            return 0;
        }
    }
    return 0;
}

int tty_alt_key(int key) {
    if (key < 32 || key == KEY_RESIZE) {
        return 0;
    }
    if (key >= 127) {
        return 1; // Alt with Backspace, a cursor or a function key: nothing the BIOS keeps
    }
    const int lower = key >= 'A' && key <= 'Z' ? key - 'A' + 'a' : key;
    for (const AltRow& row : alt_rows) {
        for (int i = 0; row.keys[i]; i++) {
            if (row.keys[i] == lower) {
                pc_key_press_extended(static_cast<uint8_t>(row.first_scan_code + i));
                return 1;
            }
        }
    }
    return 1;
}
