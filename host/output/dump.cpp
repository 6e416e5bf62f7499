// The text screen of the machine written out as its dump.
#include "host/output/output.h"

void host_dump_text(FILE* file) {
    uint8_t cells[TEXT_ROWS * TEXT_COLUMNS * 2];
    for (int row = 0; row < TEXT_ROWS; row++) {
        for (int column = 0; column < TEXT_COLUMNS; column++) {
            const TextCell cell = pc_text_cell(column, row);
            cells[(row * TEXT_COLUMNS + column) * 2] = cell.character;
            cells[(row * TEXT_COLUMNS + column) * 2 + 1] = cell.attribute;
        }
    }
    for (int number = 0; number < host_dump_lines(TEXT_ROWS); number++) {
        char line[TEXT_COLUMNS + 1];
        host_dump_line(cells, TEXT_COLUMNS, TEXT_ROWS, number, line);
        std::fprintf(file, "%s\n", line);
    }
}
