// A graphics picture on the terminal in half blocks, in the colours the terminal has or in
// shades of characters, sent cell by cell where it changed, with the status line below.
#include "host/tty/tty.h"

#include <curses.h>

#include <cstdio>
#include <cstring>

constexpr int MAX_COLUMNS = MAX_PICTURE_WIDTH;
constexpr int MAX_ROWS = MAX_PICTURE_HEIGHT / 2;
constexpr int STATUS_BYTES = 256;

// The upper half block, which the cells are drawn in, and the shades without colours: the
// two halves, and the densities from blank to full. Without UTF-8, characters of ASCII.
struct Glyphs {
    const char* upper;
    const char* lower;
    const char* shades[TTY_SHADES];
};
static const Glyphs unicode_glyphs = {
    "\u2580", "\u2584", {" ", "\u2591", "\u2592", "\u2593", "\u2588"}};
static const Glyphs ascii_glyphs = {"\"", "_", {" ", ".", ":", "*", "#"}};

// A cell as the terminal is told it: the codes of its upper and lower colour (0xRRGGBB, a
// palette number, or a shade).
struct HalfBlockCell {
    uint32_t top;
    uint32_t bottom;
};

struct PictureView {
    TtyColours colours;
    uint32_t utf8;
    const Glyphs* glyphs;
    const char* program;
    const char* notes;
    const char* set_foreground;
    const char* set_background;
    const char* cursor_address;
    uint32_t keep_last_cell; // writing the bottom-right cell would scroll the screen
    TtyLayout layout;
    uint32_t drawn; // the cells hold what the terminal shows
    HalfBlockCell cells[MAX_ROWS][MAX_COLUMNS];
    Picture last; // the frame the cells show
    // The terminal's state as the bytes sent so far left it; -1: not known.
    int64_t foreground;
    int64_t background;
    int cursor_row;
    int cursor_column;
};

static PictureView view;

void tty_picture_init(TtyColours colours, int utf8, const char* program, const char* notes) {
    view = {};
    view.colours = colours;
    view.utf8 = utf8 != 0;
    view.glyphs = utf8 ? &unicode_glyphs : &ascii_glyphs;
    view.program = program;
    view.notes = notes;
    view.set_foreground = tty_capability("setaf");
    view.set_background = tty_capability("setab");
    view.cursor_address = tty_capability("cup");
    view.keep_last_cell = tigetflag("am") > 0 && tigetflag("xenl") <= 0;
}

TtyLayout tty_picture_layout() {
    return view.layout;
}

static uint32_t terminal_colour(uint32_t rgb) {
    switch (view.colours) {
    case TtyColours::None:
        return static_cast<uint32_t>(tty_shade(rgb));
    case TtyColours::Eight:
        return static_cast<uint32_t>(tty_nearest_ansi(rgb, 8));
    case TtyColours::Sixteen:
        return static_cast<uint32_t>(tty_nearest_ansi(rgb, 16));
    case TtyColours::Palette256:
        return static_cast<uint32_t>(tty_nearest_256(rgb));
    case TtyColours::Direct:
        break;
    }
    return rgb;
}

static void set_colour(int64_t* now, uint32_t code, int background) {
    if (*now == code) {
        return;
    }
    *now = code;
    if (view.colours == TtyColours::Direct) {
        char sequence[32];
        std::snprintf(sequence, sizeof sequence, "\033[%d;2;%u;%u;%um", background ? 48 : 38,
                      code >> 16 & 0xFF, code >> 8 & 0xFF, code & 0xFF);
        tty_puts(sequence);
        return;
    }
    const char* set = background ? view.set_background : view.set_foreground;
    if (set) {
        tty_put_capability(tiparm(set, static_cast<int>(code)));
    }
}

static void move_to(int row, int column) {
    if (row != view.cursor_row || column != view.cursor_column) {
        tty_put_capability(tiparm(view.cursor_address, row, column));
    }
    // At the last column the cursor waits to wrap, and where it then is depends on the
    // terminal.
    view.cursor_row = row;
    view.cursor_column = column + 1 < COLS ? column + 1 : -1;
}

static void forget_terminal_state() {
    view.foreground = -1;
    view.background = -1;
    view.cursor_row = -1;
    view.cursor_column = -1;
}

// A cell with colours shows its upper colour as the half block's foreground and its lower
// one as the background; without UTF-8, a blank in the upper colour. Without colours, a
// cell of one shade shows its density, and one of two shades the half block of the lighter.
static void put_cell(int row, int column, HalfBlockCell cell) {
    const Glyphs& glyphs = *view.glyphs;
    move_to(row, column);
    if (view.colours == TtyColours::None) {
        const char* glyph = cell.top == cell.bottom  ? glyphs.shades[cell.top]
                            : cell.top > cell.bottom ? glyphs.upper
                                                     : glyphs.lower;
        tty_puts(glyph);
    } else if (view.utf8) {
        set_colour(&view.foreground, cell.top, 0);
        set_colour(&view.background, cell.bottom, 1);
        tty_puts(glyphs.upper);
    } else {
        set_colour(&view.background, cell.top, 1);
        tty_puts(" ");
    }
}

static HalfBlockCell picture_cell(const Picture* frame, int row, int column) {
    HalfBlockCell cell;
    cell.top = terminal_colour(tty_half_cell_colour(frame, &view.layout, column, 2 * row));
    cell.bottom =
        view.colours != TtyColours::None && !view.utf8
            ? cell.top
            : terminal_colour(tty_half_cell_colour(frame, &view.layout, column, 2 * row + 1));
    return cell;
}

static void draw_status() {
    const TtyLayout& layout = view.layout;
    if (layout.status_row < 0) {
        return;
    }
    char status[STATUS_BYTES];
    const int percent = layout.columns * 100 / layout.picture_width;
    std::snprintf(status, sizeof status, "%s  %d%%  %s", view.program, percent, view.notes);
    // The last column stays free: on some terminals a character there scrolls the screen.
    const size_t room = static_cast<size_t>(COLS - 1);
    move_to(layout.status_row, 0);
    tty_put(status, std::strlen(status) < room ? std::strlen(status) : room);
    view.cursor_row = -1;
}

static int same_frame(const Picture* frame) {
    return frame->width == view.last.width && frame->height == view.last.height &&
           std::memcmp(frame->rgb, view.last.rgb,
                       static_cast<size_t>(frame->width) * frame->height * 3) == 0;
}

void tty_picture_draw(const Picture* frame, int full) {
    const TtyLayout layout = tty_layout(COLS, LINES, frame->width, frame->height);
    const int moved = std::memcmp(&layout, &view.layout, sizeof layout) != 0;
    if (!full && !moved && view.drawn && same_frame(frame)) {
        return;
    }
    if (full || moved || !view.drawn) {
        tty_put_capability(tty_capability("sgr0"));
        tty_put_capability(tty_capability("clear"));
        forget_terminal_state();
        view.layout = layout;
        view.drawn = 0;
        draw_status();
    }
    view.last.width = frame->width;
    view.last.height = frame->height;
    std::memcpy(view.last.rgb, frame->rgb, static_cast<size_t>(frame->width) * frame->height * 3);
    for (int row = 0; row < layout.rows; row++) {
        for (int column = 0; column < layout.columns; column++) {
            const HalfBlockCell cell = picture_cell(frame, row, column);
            HalfBlockCell& shown = view.cells[row][column];
            if (view.drawn && cell.top == shown.top && cell.bottom == shown.bottom) {
                continue;
            }
            shown = cell;
            const int terminal_row = layout.top + row;
            const int terminal_column = layout.left + column;
            if (!view.keep_last_cell || terminal_row != LINES - 1 || terminal_column != COLS - 1) {
                put_cell(terminal_row, terminal_column, cell);
            }
        }
    }
    view.drawn = 1;
    tty_put_capability(tty_capability("sgr0"));
    view.foreground = -1;
    view.background = -1;
    tty_flush();
}
