// The text screen on the terminal: each cell's character in its foreground and background
// colour, the top-left 80x25 cells or as many of them as the terminal has.
#include "host/host.h"
#include "host/tty/tty.h"

#include <curses.h>

#include <cstdio>
#include <cstring>

// Curses numbers its eight colours in another order than the text attribute does.
static const short curses_colours[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                        COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

constexpr int TEXT_COLOURS = 16;
constexpr int BACKGROUNDS = 8;
constexpr uint8_t BRIGHT = 8;
constexpr uint8_t BLINK = 0x80;

// In a graphics mode each cell shows the text colour nearest to the mean of the pixels it
// covers, which makes a coarse but recognisable picture: 640x480 gives 8x16 pixels a cell.
constexpr int PICTURE_COLUMNS = 80;
constexpr int PICTURE_ROWS = 30;

// The 16 text colours as the standard palette shows them.
static const uint8_t text_rgb[TEXT_COLOURS][3] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

struct TtyScreen {
    uint32_t colour;    // the terminal has colours and the pairs are set
    uint32_t sixteen;   // it has the bright eight as colours of their own
    uint32_t text_mode; // what was last drawn
    uint32_t solid;     // it has the pairs of one colour on itself, for graphics modes
    TextCell cells[TEXT_ROWS][TEXT_COLUMNS];
};

static TtyScreen screen;

static short curses_colour(int text_colour) {
    const short base = curses_colours[text_colour & 7];
    return (text_colour & BRIGHT) && screen.sixteen ? static_cast<short>(base + 8) : base;
}

// Pair 0 is the terminal's own default, so the pairs count from 1; the solid pairs of the
// 16 colours follow the text pairs.
static int pair_number(int foreground, int background) {
    return 1 + foreground * BACKGROUNDS + background;
}

static int solid_pair_number(int colour) {
    return pair_number(TEXT_COLOURS, 0) + colour;
}

void tty_colours_init() {
    screen = {};
    if (!has_colors() || start_color() == ERR) {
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
    screen.solid = screen.sixteen && COLOR_PAIRS > solid_pair_number(TEXT_COLOURS - 1);
    for (int colour = 0; screen.solid && colour < TEXT_COLOURS; colour++) {
        init_pair(static_cast<short>(solid_pair_number(colour)), curses_colour(colour),
                  curses_colour(colour));
    }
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
        if (background != 0) {
            look |= A_REVERSE;
        }
        if (foreground & BRIGHT) {
            look |= A_BOLD;
        }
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

int tty_screen_changed() {
    const uint32_t text_mode = pc_in_text_mode() != 0;
    if (text_mode != screen.text_mode || !text_mode) {
        return 1;
    }
    TextCell now[TEXT_ROWS][TEXT_COLUMNS];
    read_screen(now);
    return std::memcmp(now, screen.cells, sizeof now) != 0;
}

static int nearest_text_colour(const uint32_t sum[3], uint32_t count) {
    int best = 0;
    uint32_t best_distance = UINT32_MAX;
    for (int colour = 0; colour < TEXT_COLOURS; colour++) {
        uint32_t distance = 0;
        for (int component = 0; component < 3; component++) {
            const int difference = static_cast<int>(sum[component] / count) -
                                   static_cast<int>(text_rgb[colour][component]);
            distance += static_cast<uint32_t>(difference * difference);
        }
        if (distance < best_distance) {
            best = colour;
            best_distance = distance;
        }
    }
    return best;
}

// The mean colour of the pixels of cell (column, row) of the picture's grid.
static int cell_colour(const Picture& picture, int column, int row) {
    const int x1 = column * picture.width / PICTURE_COLUMNS;
    const int x2 = (column + 1) * picture.width / PICTURE_COLUMNS;
    const int y1 = row * picture.height / PICTURE_ROWS;
    const int y2 = (row + 1) * picture.height / PICTURE_ROWS;
    uint32_t sum[3] = {0, 0, 0};
    for (int y = y1; y < y2; y++) {
        const uint8_t* rgb = picture.rgb + (static_cast<size_t>(y) * picture.width + x1) * 3;
        for (int x = x1; x < x2; x++, rgb += 3) {
            sum[0] += rgb[0];
            sum[1] += rgb[1];
            sum[2] += rgb[2];
        }
    }
    const uint32_t count = static_cast<uint32_t>((x2 - x1) * (y2 - y1));
    return count ? nearest_text_colour(sum, count) : 0;
}

static void draw_picture(const Picture& picture) {
    const int rows = LINES < PICTURE_ROWS ? LINES : PICTURE_ROWS;
    const int columns = COLS < PICTURE_COLUMNS ? COLS : PICTURE_COLUMNS;
    for (int row = 0; row < rows; row++) {
        for (int column = 0; column < columns; column++) {
            const int colour = cell_colour(picture, column, row);
            chtype look = ' ';
            if (screen.solid) {
                look |= COLOR_PAIR(solid_pair_number(colour));
            } else if (screen.colour) {
                look |= COLOR_PAIR(pair_number(0, colour & 7));
            } else if (colour != 0) {
                look |= A_REVERSE;
            }
            mvaddch(row, column, look);
        }
    }
}

void tty_draw(const Picture* frame, int full) {
    screen.text_mode = pc_in_text_mode() != 0;
    read_screen(screen.cells);
    if (full) {
        clearok(curscr, TRUE);
    }
    erase();
    if (!screen.text_mode) {
        draw_picture(*frame);
        refresh();
        return;
    }
    const int rows = LINES < TEXT_ROWS ? LINES : TEXT_ROWS;
    const int columns = COLS < TEXT_COLUMNS ? COLS : TEXT_COLUMNS;
    for (int row = 0; row < rows; row++) {
        for (int column = 0; column < columns; column++) {
            mvaddch(row, column, cell_look(screen.cells[row][column]));
        }
    }
    refresh();
}

// A terminfo string, or null when the terminal lacks it.
static const char* capability(const char* name) {
    char* value = tigetstr(name);
    return value == reinterpret_cast<char*>(-1) ? nullptr : value;
}

static void put_capability(const char* text) {
    if (text) {
        std::fputs(text, stdout);
    }
}

// Sets the colours of one cell: reset, then bold for a bright colour the terminal lacks,
// then foreground and background.
static void put_look(int foreground, int background, const char* bold, const char* set_foreground,
                     const char* set_background) {
    put_capability(capability("sgr0"));
    if ((foreground & BRIGHT) && !screen.sixteen) {
        put_capability(bold);
    }
    if (set_foreground && set_background) {
        put_capability(tiparm(set_foreground, curses_colour(foreground)));
        put_capability(tiparm(set_background, curses_colours[background]));
    }
}

void tty_print_last_view() {
    if (!pc_in_text_mode()) {
        return;
    }
    const char* set_foreground = screen.colour ? capability("setaf") : nullptr;
    const char* set_background = screen.colour ? capability("setab") : nullptr;
    const char* bold = capability("bold");
    const int columns = COLS > 0 && COLS < TEXT_COLUMNS ? COLS : TEXT_COLUMNS;
    for (int row = 0; row < TEXT_ROWS; row++) {
        int last_attribute = -1;
        for (int column = 0; column < columns; column++) {
            const TextCell cell = pc_text_cell(column, row);
            const int attribute = cell.attribute & 0x7f;
            if (attribute != last_attribute) {
                put_look(attribute & 15, attribute >> 4 & 7, bold, set_foreground, set_background);
                last_attribute = attribute;
            }
            std::fputc(host_printable(cell.character), stdout);
        }
        put_capability(capability("sgr0"));
        std::fputc('\n', stdout);
    }
    std::fflush(stdout);
}
