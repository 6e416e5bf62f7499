// The runtime's text console, one behaviour under both runtimes (the software PC's and real
// DOS's): the console calls of dos/dos.h over the 80x25 colour text screen, whose cells each
// runtime writes its own way.
//
// The cursor is a position on an unbounded grid of cells, 0-based, of which the screen is one
// part. gotoxy puts it anywhere, off the screen too, and output moves it on one column per
// character whether or not the cell is visible; a character is written only when its cell
// lies on the screen, and is otherwise left out. The console neither wraps at the right edge
// nor scrolls below the bottom row: text that runs past either is left out likewise, so
// every character that shows stands exactly where the program put it and nothing is ever
// written outside the screen. Only carriage return and line feed move the cursor otherwise;
// every other byte, tab included, is a character of the font.
#pragma once

#include <cstdint>

// Writes a cell of the screen, 0 <= column < dos::TEXT_COLUMNS, 0 <= row < dos::TEXT_ROWS:
// its character and its attribute (bits 3-0 foreground, 6-4 background, 7 blink). Each
// runtime defines it.
void console_put_cell(int column, int row, uint8_t character, uint8_t attribute);

// The console as a program starts with it: light grey on black, the cursor at the top-left,
// nothing written.
void console_reset();

// Where the cursor is, and whether a cell has been written since the reset.
struct ConsoleCursor {
    int64_t column;
    int64_t row;
    uint32_t written;
};
ConsoleCursor console_cursor();
