// The text screen as the hosts show its cells and the dump writes it.
#include "host/vocabulary.h"

char host_printable(uint8_t character) {
    return character >= 32 && character < 127 ? static_cast<char>(character) : ' ';
}

void host_dump_line(const uint8_t* cells, int columns, int rows, int number, char* line) {
    static const char hex_digits[] = "0123456789ABCDEF";
    const int block = number / (rows + 1);
    const int row = number % (rows + 1);
    if (row == rows) {
        line[0] = '\0'; // between two blocks
        return;
    }
    for (int column = 0; column < columns; column++) {
        const uint8_t* cell = &cells[(row * columns + column) * 2];
        line[column] = block == 0   ? host_printable(cell[0])
                       : block == 1 ? hex_digits[cell[1] & 15]
                                    : hex_digits[cell[1] >> 4 & 7];
    }
    line[columns] = '\0';
}
