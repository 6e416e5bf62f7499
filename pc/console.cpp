// The runtime's text console: colours, cursor and formatted output, written as character
// and attribute cells into the colour text buffer at B8000h.
#include "pc/machine.h"

#include <cstdarg>
#include <cstdio>

static constexpr uint32_t TEXT_BUFFER = 0xB8000;
static constexpr uint8_t DEFAULT_ATTRIBUTE = 0x07; // light grey on black
static constexpr int FORMAT_BUFFER_BYTES = 512;

/*
 * The cursor is a position on an unbounded grid of cells, 0-based, of which the 80x25
 * screen is one part. gotoxy puts it anywhere, off the screen too, and output moves it on
 * one column per character whether or not the cell is visible; a character is written only
 * when its cell lies on the screen, and is otherwise left out. The console neither wraps at
 * the right edge nor scrolls below the bottom row: text that runs past either is left out
 * likewise, so every character that shows stands exactly where the program put it and
 * nothing is ever written outside the screen.
 */
struct Console {
    uint8_t attribute;
    int64_t column;
    int64_t row;
};

static Console console;

void console_reset() {
    console = {DEFAULT_ATTRIBUTE, 0, 0};
}

// Bits 3-0 foreground and bit 7 blink come from textcolor; bits 6-4 from textbackground.
void dos::textcolor(int colour) {
    console.attribute = static_cast<uint8_t>((console.attribute & 0x70) | (colour & 0x8F));
}

void dos::textbackground(int colour) {
    console.attribute = static_cast<uint8_t>((console.attribute & 0x8F) | (colour & 0x07) << 4);
}

static void put_cell(int64_t column, int64_t row, uint8_t character) {
    if (column < 0 || column >= TEXT_COLUMNS || row < 0 || row >= TEXT_ROWS) {
        return;
    }
    const uint32_t at = TEXT_BUFFER + static_cast<uint32_t>(row * TEXT_COLUMNS + column) * 2;
    bus_memory_write(at, character);
    bus_memory_write(at + 1, console.attribute);
}

void dos::clrscr() {
    for (int row = 0; row < TEXT_ROWS; ++row) {
        for (int column = 0; column < TEXT_COLUMNS; ++column) {
            put_cell(column, row, ' ');
        }
    }
    console.column = 0;
    console.row = 0;
}

void dos::gotoxy(int column, int row) {
    console.column = static_cast<int64_t>(column) - 1;
    console.row = static_cast<int64_t>(row) - 1;
}

// Only carriage return and line feed move the cursor otherwise; every other byte, tab
// included, is a character of the font.
int dos::cprintf(const char* format, ...) {
    char text[FORMAT_BUFFER_BYTES];
    va_list arguments;
    va_start(arguments, format);
    const int formatted = vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    if (formatted <= 0) {
        return 0;
    }
    const int length = formatted < FORMAT_BUFFER_BYTES ? formatted : FORMAT_BUFFER_BYTES - 1;
    for (int i = 0; i < length; ++i) {
        const uint8_t character = static_cast<uint8_t>(text[i]);
        if (character == '\r') {
            console.column = 0;
        } else if (character == '\n') {
            ++console.row;
        } else {
            put_cell(console.column, console.row, character);
            ++console.column;
        }
    }
    return length;
}
