// The text screen on the terminal: each cell's character in its foreground and background
// colour, or without colours in bold, underline and reverse video, the top-left 80x25 cells;
// on a smaller terminal a line saying the size it needs.
#include "host/tty/tty.h"

#include <curses.h>

#include <cstdio>
#include <cstring>

// Curses numbers its eight colours in another order than the text attribute does.
static const short curses_colours[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                        COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// Without colours the text colours show as styles, the three primaries each in its own and
// their mixtures in two at once; light grey, the ordinary text colour, and black are plain.
// A bright colour adds bold, and a background other than black turns reverse video over.
static const attr_t plain_looks[8] = {
    A_NORMAL,
    A_UNDERLINE,
    A_BOLD,
    A_BOLD | A_UNDERLINE,
    A_REVERSE,
    A_REVERSE | A_UNDERLINE,
    A_REVERSE | A_BOLD,
    A_NORMAL,
};

constexpr int TEXT_COLOURS = 16;
constexpr int BACKGROUNDS = 8;
constexpr uint8_t BRIGHT = 8;
constexpr uint8_t BLINK = 0x80;

struct TtyScreen {
    uint32_t colour;  // the terminal has colours and the pairs are set
    uint32_t sixteen; // it has the bright eight as colours of their own
    TextCell cells[TEXT_ROWS][TEXT_COLUMNS];
};

static TtyScreen screen;

static short curses_colour(int text_colour) {
    const short base = curses_colours[text_colour & 7];
    return (text_colour & BRIGHT) && screen.sixteen ? static_cast<short>(base + 8) : base;
}

// Pair 0 is the terminal's own default, so the pairs count from 1.
static int pair_number(int foreground, int background) {
    return 1 + foreground * BACKGROUNDS + background;
}

void tty_text_init(TtyColours colours) {
    screen = {};
    if (colours == TtyColours::None || start_color() == ERR) {
        return;
    }
    screen.colour = 1;
    screen.sixteen = COLORS >= 16 && COLOR_PAIRS > pair_number(TEXT_COLOURS - 1, BACKGROUNDS - 1);
    const int foregrounds = screen.sixteen ? TEXT_COLOURS : TEXT_COLOURS / 2;
    for (int foreground = 0; foreground < foregrounds; foreground++) {
        for (int background = 0; background < BACKGROUNDS; background++) {
            const int pair = pair_number(foreground, background);
            if (pair < COLOR_PAIRS) {
                init_pair(static_cast<short>(pair), curses_colour(foreground),
                          curses_colours[background]);
            }
        }
    }
}

static attr_t plain_look(uint8_t attribute) {
    attr_t look = plain_looks[attribute & 7];
    if (attribute & BRIGHT) {
        look |= A_BOLD;
    }
    if (attribute >> 4 & 7) {
        look ^= A_REVERSE;
    }
    return look;
}

static chtype cell_look(TextCell cell) {
    const int foreground = cell.attribute & 15;
    const int background = cell.attribute >> 4 & 7;
    chtype look = static_cast<chtype>(static_cast<unsigned char>(host_printable(cell.character)));
    if (screen.colour) {
        const int pair = pair_number(screen.sixteen ? foreground : foreground & 7, background);
        if (pair < COLOR_PAIRS) {
            look |= COLOR_PAIR(pair);
        }
        if (!screen.sixteen && (foreground & BRIGHT)) {
            look |= A_BOLD;
        }
    } else {
        look |= plain_look(cell.attribute);
    }
    if (cell.attribute & BLINK) {
        look |= A_BLINK;
    }
    return look;
}

static void read_screen(TextCell cells[TEXT_ROWS][TEXT_COLUMNS]) {
    for (int row = 0; row < TEXT_ROWS; row++) {
        for (int column = 0; column < TEXT_COLUMNS; column++) {
            cells[row][column] = pc_text_cell(column, row);
        }
    }
}

int tty_text_changed() {
    TextCell now[TEXT_ROWS][TEXT_COLUMNS];
    read_screen(now);
    return std::memcmp(now, screen.cells, sizeof now) != 0;
}

static void size_notice(char* notice, size_t bytes) {
    std::snprintf(notice, bytes, "needs %dx%d, have %dx%d", TEXT_COLUMNS, TEXT_ROWS, COLS, LINES);
}

static void draw_size_notice() {
    char notice[64];
    size_notice(notice, sizeof notice);
    const int length = static_cast<int>(std::strlen(notice));
    mvaddnstr(LINES / 2, length < COLS ? (COLS - length) / 2 : 0, notice, COLS);
}

// 1 when the row shows no character, in any colour.
static int row_blank(int row) {
    for (const TextCell& cell : screen.cells[row]) {
        if (host_printable(cell.character) != ' ' || (cell.attribute >> 4 & 7) != 0) {
            return 0;
        }
    }
    return 1;
}

// One row short, the commonest size: the first rows, and when the last row holds something
// the size notice in its place on the terminal's last row.
static void draw_rows(int rows) {
    for (int row = 0; row < rows; row++) {
        for (int column = 0; column < TEXT_COLUMNS; column++) {
            mvaddch(row, column, cell_look(screen.cells[row][column]));
        }
    }
    if (rows < TEXT_ROWS && !row_blank(TEXT_ROWS - 1)) {
        char notice[64];
        size_notice(notice, sizeof notice);
        mvaddnstr(rows - 1, 0, notice, COLS);
        clrtoeol();
    }
}

void tty_text_draw(int full) {
    read_screen(screen.cells);
    if (full) {
        clearok(curscr, TRUE);
    }
    erase();
    if (COLS < TEXT_COLUMNS || LINES < TEXT_ROWS - 1) {
        draw_size_notice();
    } else {
        draw_rows(LINES < TEXT_ROWS ? LINES : TEXT_ROWS);
    }
    refresh();
}

// Sets the look of the cells that follow: reset, then the colours, or the styles that stand
// for them.
static void print_look(uint8_t attribute) {
    tty_put_capability(tty_capability("sgr0"));
    const char* set_foreground = tty_capability("setaf");
    const char* set_background = tty_capability("setab");
    const int foreground = attribute & 15;
    if (!screen.colour) {
        const attr_t look = plain_look(attribute);
        tty_put_capability(look & A_BOLD ? tty_capability("bold") : nullptr);
        tty_put_capability(look & A_UNDERLINE ? tty_capability("smul") : nullptr);
        tty_put_capability(look & A_REVERSE ? tty_capability("rev") : nullptr);
        return;
    }
    if ((foreground & BRIGHT) && !screen.sixteen) {
        tty_put_capability(tty_capability("bold"));
    }
    if (set_foreground && set_background) {
        tty_put_capability(tiparm(set_foreground, curses_colour(foreground)));
        tty_put_capability(tiparm(set_background, curses_colours[attribute >> 4 & 7]));
    }
}

// 1 when some cell shows a character.
static int has_text() {
    for (const auto& row : screen.cells) {
        for (const TextCell& cell : row) {
            if (host_printable(cell.character) != ' ') {
                return 1;
            }
        }
    }
    return 0;
}

void tty_text_print_last() {
    read_screen(screen.cells);
    if (!has_text()) {
        return;
    }
    const int columns = COLS > 0 && COLS < TEXT_COLUMNS ? COLS : TEXT_COLUMNS;
    for (int row = 0; row < TEXT_ROWS; row++) {
        int last_attribute = -1;
        for (int column = 0; column < columns; column++) {
            const TextCell cell = screen.cells[row][column];
            const int attribute = cell.attribute & 0x7f;
            if (attribute != last_attribute) {
                print_look(static_cast<uint8_t>(attribute));
                last_attribute = attribute;
            }
            const char character = host_printable(cell.character);
            tty_put(&character, 1);
        }
        tty_put_capability(tty_capability("sgr0"));
        tty_puts("\n");
    }
    tty_flush();
}
