// A terminal's pane played from the bytes a program wrote, or read from a capture, and
// compared with the half blocks of a picture.
#include "tests/tty_pane.h"

#include "host/tty/tty.h"

#include <algorithm>

constexpr int SHOWN_DIFFERENCES = 5;

void pane_start(Pane* pane, int columns, int rows) {
    *pane = {};
    pane->columns = columns;
    pane->rows = rows;
    pane->cells.assign(static_cast<size_t>(columns) * rows,
                       {PANE_DEFAULT_COLOUR, PANE_DEFAULT_COLOUR, 0});
    pane->foreground = PANE_DEFAULT_COLOUR;
    pane->background = PANE_DEFAULT_COLOUR;
}

const PaneCell& pane_cell(const Pane& pane, int column, int row) {
    return pane.cells[static_cast<size_t>(row) * pane.columns + column];
}

static PaneCell& cell_at(Pane* pane, int column, int row) {
    return pane->cells[static_cast<size_t>(row) * pane->columns + column];
}

// A colour of the first 16 chosen, as the number of the extended palette.
static void set_ansi(Pane* pane, uint32_t* colour, int number) {
    *colour = tty_colour_256(number);
    pane->colours = number >= 8 || pane->colours == PaneColours::Ansi16 ? PaneColours::Ansi16
                                                                        : PaneColours::Ansi8;
}

// The numbers of an SGR sequence applied to the colours: 24-bit, palette and ANSI colours
// and the resets.
static void apply_sgr(Pane* pane, const std::vector<int>& numbers) {
    for (size_t i = 0; i < numbers.size(); i++) {
        const int n = numbers[i];
        uint32_t* colour = n / 10 % 2 ? &pane->foreground : &pane->background;
        if ((n == 38 || n == 48) && i + 4 < numbers.size() && numbers[i + 1] == 2) {
            *colour =
                static_cast<uint32_t>(numbers[i + 2] << 16 | numbers[i + 3] << 8 | numbers[i + 4]);
            pane->colours = PaneColours::Direct;
            i += 4;
        } else if ((n == 38 || n == 48) && i + 2 < numbers.size() && numbers[i + 1] == 5) {
            *colour = tty_colour_256(numbers[i + 2]);
            pane->colours = PaneColours::Palette256;
            i += 2;
        } else if ((n >= 30 && n <= 37) || (n >= 40 && n <= 47)) {
            set_ansi(pane, colour, n % 10);
        } else if ((n >= 90 && n <= 97) || (n >= 100 && n <= 107)) {
            set_ansi(pane, colour, 8 + n % 10);
        } else if (n == 0) {
            pane->foreground = PANE_DEFAULT_COLOUR;
            pane->background = PANE_DEFAULT_COLOUR;
        } else if (n == 39 || n == 49) {
            *colour = PANE_DEFAULT_COLOUR;
        }
    }
}

// The cell a character (its UTF-8 bytes) makes in the current colours.
static PaneCell character_cell(const Pane& pane, const uint8_t* bytes, int length) {
    const uint32_t foreground = pane.foreground;
    const uint32_t background = pane.background;
    if (length == 1 && bytes[0] == ' ') {
        return {background, background, 1};
    }
    if (length == 3 && bytes[0] == 0xE2 && bytes[1] == 0x96) {
        switch (bytes[2]) {
        case 0x80:
            return {foreground, background, 1};
        case 0x84:
            return {background, foreground, 1};
        case 0x88:
            return {foreground, foreground, 1};
        default:
            break;
        }
    }
    return {foreground, background, 0, static_cast<uint8_t>(length == 1 ? bytes[0] : 0)};
}

// Writes a character, its bytes in UTF-8, at the cursor, wrapping to the next row first where
// a character before it filled the row's last column.
static void put_character(Pane* pane, const uint8_t* bytes, int length) {
    const PaneCell cell = character_cell(*pane, bytes, length);
    if (pane->column == pane->columns && pane->row + 1 < pane->rows) {
        pane->row++;
        pane->column = 0;
    }
    if (pane->row < pane->rows && pane->column < pane->columns) {
        cell_at(pane, pane->column, pane->row) = cell;
    }
    pane->column += pane->column < pane->columns;
}

// The sequences of a terminal of xterm's kind that a picture's bytes use besides colours:
// cursor addressing and moves, erasing characters and the screen. Erasing takes the current
// background, as a terminal with bce does.
static void apply_csi(Pane* pane, char final, const std::vector<int>& numbers) {
    const int first = numbers[0];
    const int count = first ? first : 1;
    const PaneCell erased = {pane->background, pane->background, 1};
    int& row = pane->row;
    int& column = pane->column;
    switch (final) {
    case 'H':
        row = count - 1;
        column = numbers.size() > 1 && numbers[1] ? numbers[1] - 1 : 0;
        break;
    case 'A':
        row -= count;
        break;
    case 'B':
        row += count;
        break;
    case 'C':
        column += count;
        break;
    case 'D':
        column -= count;
        break;
    case 'G':
        column = count - 1;
        break;
    case 'd':
        row = count - 1;
        break;
    case 'X':
        for (int c = column; c < column + count && c < pane->columns; c++) {
            cell_at(pane, c, row) = erased;
        }
        break;
    case 'J': // from the cursor to the end of the screen, or all of it
        if (first == 0 || first == 2) {
            std::fill(pane->cells.begin() + (first == 2 ? 0 : row * pane->columns + column),
                      pane->cells.end(), erased);
        }
        break;
    default:
        break;
    }
    row = row < 0 ? 0 : row >= pane->rows ? pane->rows - 1 : row;
    column = column < 0 ? 0 : column >= pane->columns ? pane->columns - 1 : column;
}

// The bytes of a UTF-8 character that begin with lead.
static int character_bytes(int lead) {
    return lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
}

void pane_play(Pane* pane, FILE* file) {
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) {
        if (c == '\n') {
            pane->row++;
            pane->column = 0;
        } else if (c == '\r') {
            pane->column = 0;
        } else if (c == '\b') {
            pane->column -= pane->column > 0;
        } else if (c == 033) {
            c = std::fgetc(file);
            if (c != '[') {
                std::fgetc(file); // a character set chosen, as in Esc ( B
                continue;
            }
            std::vector<int> numbers(1, 0);
            for (c = std::fgetc(file); c != EOF && (c == ';' || c == '?' || (c >= '0' && c <= '9'));
                 c = std::fgetc(file)) {
                if (c == ';') {
                    numbers.push_back(0);
                } else if (c != '?') {
                    numbers.back() = numbers.back() * 10 + (c - '0');
                }
            }
            if (c == 'm') {
                apply_sgr(pane, numbers);
            } else {
                apply_csi(pane, static_cast<char>(c), numbers);
            }
        } else if (c >= ' ' && (c & 0xC0) != 0x80) { // the first byte of a character
            uint8_t bytes[4] = {static_cast<uint8_t>(c)};
            const int length = character_bytes(c);
            for (int i = 1; i < length; i++) {
                bytes[i] = static_cast<uint8_t>(std::fgetc(file));
            }
            put_character(pane, bytes, length);
        }
    }
}

// A colour as the pane shows it: the nearest of the colours the bytes chose by.
static uint32_t shown(const Pane& pane, uint32_t rgb) {
    switch (pane.colours) {
    case PaneColours::Direct:
        break;
    case PaneColours::Palette256:
        return tty_colour_256(tty_nearest_256(rgb));
    case PaneColours::Ansi8:
        return tty_colour_256(tty_nearest_ansi(rgb, 8));
    case PaneColours::Ansi16:
        return tty_colour_256(tty_nearest_ansi(rgb, 16));
    }
    return rgb;
}

int pane_differences(const Pane& pane, const Picture* picture, FILE* report) {
    const TtyLayout layout = tty_layout(pane.columns, pane.rows, picture->width, picture->height);
    int differences = 0;
    for (int row = 0; row < layout.rows; row++) {
        for (int column = 0; column < layout.columns; column++) {
            const uint32_t top =
                shown(pane, tty_half_cell_colour(picture, &layout, column, 2 * row));
            const uint32_t bottom =
                shown(pane, tty_half_cell_colour(picture, &layout, column, 2 * row + 1));
            const PaneCell& cell = pane_cell(pane, layout.left + column, layout.top + row);
            if (cell.picture_glyph && cell.top == top && cell.bottom == bottom) {
                continue;
            }
            if (differences++ < SHOWN_DIFFERENCES) {
                std::fprintf(report,
                             "cell %d,%d: %06X over %06X expected, pane has %s %08X over %08X\n",
                             layout.left + column, layout.top + row, top, bottom,
                             cell.picture_glyph ? "halves of" : "another character in", cell.top,
                             cell.bottom);
            }
        }
    }
    std::fprintf(report, "%d of %d cells differ\n", differences, layout.columns * layout.rows);
    return differences;
}
