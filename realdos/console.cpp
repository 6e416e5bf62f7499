// The text console on the colour text screen at B800h: colours, cursor and formatted output.
#include "realdos/realdos.h"

#include <cstdarg>
#include <cstdio>

constexpr int FORMAT_BUFFER_BYTES = 512;
constexpr uint8_t VIDEO_INTERRUPT = 0x10;
constexpr uint32_t SET_CURSOR = 0x0200;

/*
 * The cursor is a position on an unbounded grid of cells, 0-based, of which the 80x25
 * screen is one part, as on the software PC: gotoxy puts it anywhere, output moves it one
 * column a character, and a character is written only where its cell is on the screen.
 * The console neither wraps nor scrolls. The BIOS cursor is put there once, at the end.
 */
static struct {
    uint8_t attribute = 0x07;
    int32_t column;
    int32_t row;
    uint32_t used; // the program wrote to the console
} console;

void dos::textcolor(int colour) {
    console.attribute = static_cast<uint8_t>((console.attribute & 0x70) | (colour & 0x8F));
}

void dos::textbackground(int colour) {
    console.attribute = static_cast<uint8_t>((console.attribute & 0x8F) | (colour & 0x07) << 4);
}

static void put_cell(int32_t column, int32_t row, uint8_t character) {
    static const uint16_t text = realdos_selector(TEXT_SEGMENT);
    if (column < 0 || column >= TEXT_COLUMNS || row < 0 || row >= TEXT_ROWS) {
        return;
    }
    console.used = 1;
    const uint8_t cell[2] = {character, console.attribute};
    realdos_far_write(text, static_cast<uint32_t>(row * TEXT_COLUMNS + column) * 2, cell, 2);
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
    console.column = column - 1;
    console.row = row - 1;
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

// A cursor off the screen shows at the nearest cell on it.
void console_finish() {
    if (!console.used) {
        return;
    }
    auto clamp = [](int32_t value, int32_t high) {
        return value < 0 ? 0 : value > high ? high : value;
    };
    dos::RealModeRegisters registers = {};
    registers.eax = SET_CURSOR;
    registers.edx = static_cast<uint32_t>(clamp(console.row, TEXT_ROWS - 1) << 8 |
                                          clamp(console.column, TEXT_COLUMNS - 1));
    realdos_interrupt(VIDEO_INTERRUPT, &registers);
}
