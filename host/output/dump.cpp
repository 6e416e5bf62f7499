// The text screen written out as plain text: characters, then foreground and background
// colours as hex digits, so that tests can compare whole screens.
#include "host/output/output.h"

static char hex_digit(int value) {
    return "0123456789ABCDEF"[value & 15];
}

void host_dump_text(FILE* file) {
    for (int block = 0; block < 3; block++) {
        if (block > 0) {
            std::fputc('\n', file);
        }
        for (int row = 0; row < TEXT_ROWS; row++) {
            for (int column = 0; column < TEXT_COLUMNS; column++) {
                const TextCell cell = pc_text_cell(column, row);
                char shown = host_printable(cell.character);
                if (block == 1) {
                    shown = hex_digit(cell.attribute);
                } else if (block == 2) {
                    shown = hex_digit(cell.attribute >> 4 & 7);
                }
                std::fputc(shown, file);
            }
            std::fputc('\n', file);
        }
    }
}
