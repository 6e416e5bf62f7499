// The console calls: colours, cursor and formatted output, written a cell at a time through
// the runtime's console_put_cell.
#include "console/console.h"
#include "dos/dos.h"

#include <cstdarg>
#include <cstdio>

static constexpr uint8_t DEFAULT_ATTRIBUTE = 0x07; // light grey on black
static constexpr int FORMAT_BUFFER_BYTES = 512;

static struct {
    uint8_t attribute = DEFAULT_ATTRIBUTE;
    int64_t column;
    int64_t row;
    uint32_t written;
} console;

void console_reset() {
    console = {};
}

ConsoleCursor console_cursor() {
    return {console.column, console.row, console.written};
}

// Bits 3-0 foreground and bit 7 blink come from textcolor; bits 6-4 from textbackground.
void dos::textcolor(int colour) {
    console.attribute = static_cast<uint8_t>((console.attribute & 0x70) | (colour & 0x8F));
}

void dos::textbackground(int colour) {
    console.attribute = static_cast<uint8_t>((console.attribute & 0x8F) | (colour & 0x07) << 4);
}

static void put(int64_t column, int64_t row, uint8_t character) {
    if (column < 0 || column >= dos::TEXT_COLUMNS || row < 0 || row >= dos::TEXT_ROWS) {
        return;
    }
    console.written = 1;
    console_put_cell(static_cast<int>(column), static_cast<int>(row), character, console.attribute);
}

void dos::clrscr() {
    for (int row = 0; row < dos::TEXT_ROWS; ++row) {
        for (int column = 0; column < dos::TEXT_COLUMNS; ++column) {
            put(column, row, ' ');
        }
    }
    console.column = 0;
    console.row = 0;
}

void dos::gotoxy(int column, int row) {
    console.column = static_cast<int64_t>(column) - 1;
    console.row = static_cast<int64_t>(row) - 1;
}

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
        const auto character = static_cast<uint8_t>(text[i]);
        if (character == '\r') {
            console.column = 0;
        } else if (character == '\n') {
            ++console.row;
        } else {
            put(console.column, console.row, character);
            ++console.column;
        }
    }
    return length;
}
