// The runtime's text console on the software PC: its cells, character and attribute, written
// over the bus into the colour text buffer at B8000h.
#include "console/console.h"
#include "pc/machine.h"

static constexpr uint32_t TEXT_BUFFER = 0xB8000;

void console_put_cell(int column, int row, uint8_t character, uint8_t attribute) {
    const uint32_t at = TEXT_BUFFER + static_cast<uint32_t>(row * TEXT_COLUMNS + column) * 2;
    bus_memory_write(at, character);
    bus_memory_write(at + 1, attribute);
}
