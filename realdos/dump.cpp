// The text screen written out as the headless host's dump.
#include "realdos/realdos.h"

#include "host/vocabulary.h"

#include <cstring>

int dump_write(const char* path) {
    static DosOutput output;
    uint8_t cells[TEXT_COLUMNS * TEXT_ROWS * 2];
    realdos_far_read(realdos_selector(TEXT_SEGMENT), 0, cells, sizeof cells);
    if (!output_open(&output, path)) {
        return 0;
    }
    for (int number = 0; number < host_dump_lines(TEXT_ROWS); number++) {
        char line[TEXT_COLUMNS + 2];
        host_dump_line(cells, TEXT_COLUMNS, TEXT_ROWS, number, line);
        const size_t length = std::strlen(line);
        line[length] = '\n';
        output_write(&output, line, length + 1);
    }
    return output_commit(&output);
}
