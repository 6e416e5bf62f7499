// The runtime's text console on DOS: its cells written into the colour text screen at B800h,
// and the BIOS cursor put where the console's is once the program has ended.
#include "console/console.h"
#include "realdos/realdos.h"

constexpr uint8_t VIDEO_INTERRUPT = 0x10;
constexpr uint32_t SET_CURSOR = 0x0200;

void console_put_cell(int column, int row, uint8_t character, uint8_t attribute) {
    static const uint16_t text = realdos_selector(TEXT_SEGMENT);
    const uint8_t cell[2] = {character, attribute};
    realdos_far_write(text, static_cast<uint32_t>(row * TEXT_COLUMNS + column) * 2, cell, 2);
}

// A cursor off the screen shows at the nearest cell on it.
void console_finish() {
    const ConsoleCursor cursor = console_cursor();
    if (!cursor.written) {
        return;
    }
    auto clamp = [](int64_t value, int64_t high) {
        return static_cast<uint32_t>(value < 0 ? 0 : value > high ? high : value);
    };
    dos::RealModeRegisters registers = {};
    registers.eax = SET_CURSOR;
    registers.edx = clamp(cursor.row, TEXT_ROWS - 1) << 8 | clamp(cursor.column, TEXT_COLUMNS - 1);
    realdos_interrupt(VIDEO_INTERRUPT, &registers);
}
