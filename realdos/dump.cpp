// The text screen in the headless host's dump format: the characters, then the attributes'
// foreground and background as hex digits, blocks of 25 rows apart by an empty line.
#include "realdos/realdos.h"

#include "host/host.h"

// Printable ASCII as it is, anything else as a blank, as the hosts show cells.
static char printable(uint8_t character) {
    return character >= 32 && character < 127 ? static_cast<char>(character) : ' ';
}

int dump_write(const char* path) {
    static DosOutput output;
    uint8_t cells[TEXT_COLUMNS * TEXT_ROWS * 2];
    realdos_far_read(realdos_selector(TEXT_SEGMENT), 0, cells, sizeof cells);
    if (!output_open(&output, path)) {
        return 0;
    }
    for (int block = 0; block < 3; block++) {
        if (block > 0) {
            output_write(&output, "\n", 1);
        }
        for (int row = 0; row < TEXT_ROWS; row++) {
            char line[TEXT_COLUMNS + 1];
            for (int column = 0; column < TEXT_COLUMNS; column++) {
                const uint8_t character = cells[(row * TEXT_COLUMNS + column) * 2];
                const uint8_t attribute = cells[(row * TEXT_COLUMNS + column) * 2 + 1];
                line[column] = block == 0   ? printable(character)
                               : block == 1 ? "0123456789ABCDEF"[attribute & 15]
                                            : "0123456789ABCDEF"[attribute >> 4 & 7];
            }
            line[TEXT_COLUMNS] = '\n';
            output_write(&output, line, sizeof line);
        }
    }
    return output_commit(&output);
}
