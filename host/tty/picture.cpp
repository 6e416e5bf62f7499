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
    const char* erase_characters; // null unless the terminal erases in the current background
    uint32_t keep_last_cell;      // writing the bottom-right cell would scroll the screen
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

static void remember_colour_bytes();

void tty_picture_init(TtyColours colours, int utf8, const char* program, const char* notes) {
    view = {};
    view.colours = colours;
    view.utf8 = utf8 != 0;
    view.glyphs = utf8 ? &unicode_glyphs : &ascii_glyphs;
    view.program = program;
    view.notes = notes;
    view.set_foreground = tty_capability("setaf");
    view.set_background = tty_capability("setab");
    tty_cursor_init();
    view.erase_characters =
        colours != TtyColours::None && tigetflag("bce") > 0 ? tty_capability("ech") : nullptr;
    view.keep_last_cell = tigetflag("am") > 0 && tigetflag("xenl") <= 0;
    remember_colour_bytes();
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

static void forget_terminal_state() {
    view.foreground = -1;
    view.background = -1;
    view.cursor_row = -1;
    view.cursor_column = -1;
}

// A cell of one colour in a run at least this long is erased rather than written, where
// the terminal erases in the current background.
constexpr int ERASED_RUN = 8;

// The sequence that sets one colour, or both at once (foreground first), into sequence.
static void colour_sequence(char* sequence, size_t bytes, const int64_t* foreground,
                            const int64_t* background) {
    if (view.colours == TtyColours::Palette256 || view.colours == TtyColours::Direct) {
        char parts[2][24] = {};
        const int64_t* codes[2] = {foreground, background};
        for (int i = 0; i < 2; i++) {
            if (!codes[i]) {
                continue;
            }
            const auto code = static_cast<uint32_t>(*codes[i]);
            if (view.colours == TtyColours::Direct) {
                std::snprintf(parts[i], sizeof parts[i], "%d;2;%u;%u;%u", i ? 48 : 38,
                              code >> 16 & 0xFF, code >> 8 & 0xFF, code & 0xFF);
            } else {
                std::snprintf(parts[i], sizeof parts[i], "%d;5;%u", i ? 48 : 38, code);
            }
        }
        std::snprintf(sequence, bytes, "\033[%s%s%sm", parts[0],
                      parts[0][0] && parts[1][0] ? ";" : "", parts[1]);
        return;
    }
    sequence[0] = '\0';
    const char* sets[2] = {view.set_foreground, view.set_background};
    const int64_t* codes[2] = {foreground, background};
    for (int i = 0; i < 2; i++) {
        if (codes[i] && sets[i]) {
            std::strncat(sequence, tiparm(sets[i], static_cast<int>(*codes[i])),
                         bytes - std::strlen(sequence) - 1);
        }
    }
}

// The glyph a cell is sent as, and the colours it needs; an erased run needs only its
// background and has no glyph.
struct CellGlyph {
    const char* glyph;
    uint32_t foreground;
    uint32_t background;
    int uses_foreground;
};

// The sequence that sets the colours glyph needs where they differ from foreground and
// background, into sequence; empty when none do.
static void colours_for(char* sequence, size_t bytes, int64_t foreground, int64_t background,
                        const CellGlyph& glyph) {
    const int64_t wanted_foreground = glyph.foreground;
    const int64_t wanted_background = glyph.background;
    const int foreground_changes = glyph.uses_foreground && foreground != wanted_foreground;
    const int background_changes = background != wanted_background;
    sequence[0] = '\0';
    if (foreground_changes || background_changes) {
        colour_sequence(sequence, bytes, foreground_changes ? &wanted_foreground : nullptr,
                        background_changes ? &wanted_background : nullptr);
    }
}

constexpr size_t COLOUR_SEQUENCE_BYTES = 96;

// Sets the colours glyph needs that differ from the terminal's, in one sequence.
static void set_colours(const CellGlyph& glyph) {
    char sequence[COLOUR_SEQUENCE_BYTES];
    colours_for(sequence, sizeof sequence, view.foreground, view.background, glyph);
    tty_put_capability(sequence);
    if (glyph.uses_foreground) {
        view.foreground = glyph.foreground;
    }
    view.background = glyph.background;
}

// The ways to show a cell with colours, into options; their count. A cell of one colour
// is a blank on that background or, where the foreground has it, a full block; one of two
// the upper half block, or the lower with the colours swapped. Without UTF-8, a blank in
// the upper colour.
constexpr int MAX_GLYPH_OPTIONS = 2;
static int glyph_options(HalfBlockCell cell, CellGlyph options[MAX_GLYPH_OPTIONS]) {
    if (!view.utf8) {
        options[0] = {" ", cell.top, cell.top, 0};
        return 1;
    }
    if (cell.top == cell.bottom) {
        options[0] = {" ", cell.top, cell.top, 0};
        options[1] = {view.glyphs->shades[TTY_SHADES - 1], cell.top, cell.top, 1};
        return 2;
    }
    options[0] = {view.glyphs->upper, cell.top, cell.bottom, 1};
    options[1] = {view.glyphs->lower, cell.bottom, cell.top, 1};
    return 2;
}

/*
 * The bytes of a colour change, as colour_sequence makes it, counted without making it for
 * every choice a row's plan weighs: the bytes that set one colour alone, remembered by code
 * in a small table, and what sending both in one sequence saves over sending each alone.
 */
constexpr size_t REMEMBERED_CODES = 4096;

struct RememberedBytes {
    int64_t code[2][REMEMBERED_CODES]; // -1: none
    size_t bytes[2][REMEMBERED_CODES];
    size_t saved_by_both;
};

static RememberedBytes remembered;

static size_t one_colour_bytes(int background, int64_t code) {
    const size_t slot = static_cast<size_t>(code) % REMEMBERED_CODES;
    if (remembered.code[background][slot] != code) {
        char sequence[COLOUR_SEQUENCE_BYTES];
        colour_sequence(sequence, sizeof sequence, background ? nullptr : &code,
                        background ? &code : nullptr);
        remembered.code[background][slot] = code;
        remembered.bytes[background][slot] = std::strlen(sequence);
    }
    return remembered.bytes[background][slot];
}

static void remember_colour_bytes() {
    for (auto& codes : remembered.code) {
        for (int64_t& code : codes) {
            code = -1;
        }
    }
    const int64_t code = 0;
    char sequence[COLOUR_SEQUENCE_BYTES];
    colour_sequence(sequence, sizeof sequence, &code, &code);
    remembered.saved_by_both =
        one_colour_bytes(0, code) + one_colour_bytes(1, code) - std::strlen(sequence);
}

// What the colours and the glyph of an option cost in bytes from the terminal's colours.
static size_t option_bytes(int64_t foreground, int64_t background, const CellGlyph& glyph) {
    const int foreground_changes = glyph.uses_foreground && foreground != glyph.foreground;
    const int background_changes = background != glyph.background;
    size_t bytes = glyph.glyph ? std::strlen(glyph.glyph) : 0;
    bytes += foreground_changes ? one_colour_bytes(0, glyph.foreground) : 0;
    bytes += background_changes ? one_colour_bytes(1, glyph.background) : 0;
    return bytes - (foreground_changes && background_changes ? remembered.saved_by_both : 0);
}

// Of the ways to show a cell, the one that costs least from the terminal's colours.
static CellGlyph cell_glyph(HalfBlockCell cell) {
    CellGlyph options[MAX_GLYPH_OPTIONS];
    const int count = glyph_options(cell, options);
    int best = 0;
    for (int i = 1; i < count; i++) {
        if (option_bytes(view.foreground, view.background, options[i]) <
            option_bytes(view.foreground, view.background, options[best])) {
            best = i;
        }
    }
    return options[best];
}

// What sending the glyph costs in bytes when the terminal's colours need no change; 0 when
// they would.
static size_t bytes_without_colours(HalfBlockCell cell) {
    const CellGlyph glyph = cell_glyph(cell);
    if (view.background != glyph.background ||
        (glyph.uses_foreground && view.foreground != glyph.foreground)) {
        return 0;
    }
    return std::strlen(glyph.glyph);
}

// Sends a cell as glyph, with the colours it needs; without colours, in shades.
static void put_cell_text(HalfBlockCell cell, const CellGlyph& glyph) {
    const Glyphs& glyphs = *view.glyphs;
    if (view.colours == TtyColours::None) {
        tty_puts(cell.top == cell.bottom  ? glyphs.shades[cell.top]
                 : cell.top > cell.bottom ? glyphs.upper
                                          : glyphs.lower);
        return;
    }
    set_colours(glyph);
    tty_puts(glyph.glyph);
}

// Where the cursor goes after writing at column: the next one, or unknown at the last
// column, where it waits to wrap and where it then is depends on the terminal.
static void cursor_after(int row, int column) {
    view.cursor_row = row;
    view.cursor_column = column + 1 < COLS ? column + 1 : -1;
}

// Moves the cursor to the picture's cell at (row, column) of the picture, by the shortest
// way: across the cells between when they can be written again as they are without a colour
// change and that is shorter than a cursor move, else by the cheapest move.
static void move_to_cell(int row, int column) {
    const int terminal_row = view.layout.top + row;
    const int terminal_column = view.layout.left + column;
    if (terminal_row == view.cursor_row && terminal_column == view.cursor_column) {
        return;
    }
    const size_t move_bytes =
        tty_cursor_move_bytes(view.cursor_row, view.cursor_column, terminal_row, terminal_column);
    size_t across = SIZE_MAX;
    if (terminal_row == view.cursor_row && terminal_column > view.cursor_column &&
        view.cursor_column >= view.layout.left) {
        across = 0;
        for (int c = view.cursor_column - view.layout.left; c < column && across != SIZE_MAX; c++) {
            const size_t bytes = bytes_without_colours(view.cells[row][c]);
            across = bytes ? across + bytes : SIZE_MAX;
        }
    }
    if (across < move_bytes) {
        for (int c = view.cursor_column - view.layout.left; c < column; c++) {
            put_cell_text(view.cells[row][c], cell_glyph(view.cells[row][c]));
        }
    } else {
        tty_cursor_move(view.cursor_row, view.cursor_column, terminal_row, terminal_column);
    }
    view.cursor_row = terminal_row;
    view.cursor_column = terminal_column;
}

static void put_cell(int row, int column, HalfBlockCell cell, const CellGlyph& glyph) {
    move_to_cell(row, column);
    put_cell_text(cell, glyph);
    cursor_after(view.layout.top + row, view.layout.left + column);
}

// The cells of one colour from column on in the row of cells, at most to the picture's edge.
static int run_length(const HalfBlockCell* cells, int column) {
    int end = column;
    while (end < view.layout.columns && cells[end].top == cells[column].top &&
           cells[end].bottom == cells[column].top) {
        end++;
    }
    return end - column;
}

// Erases a run of cells of one colour in that background, leaving the cursor where it was.
static void erase_run(int row, int column, int length, const CellGlyph& colours) {
    move_to_cell(row, column);
    set_colours(colours);
    tty_put_capability(tiparm(view.erase_characters, length));
    view.cursor_row = view.layout.top + row;
    view.cursor_column = view.layout.left + column;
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

// Names the scale as the window does: "2x" for two cells a pixel, "1/4" for a pixel of
// every four, and the nearest tenth where the picture shrinks by no whole number.
static void scale_name(char* name, size_t bytes) {
    const TtyLayout& layout = view.layout;
    if (layout.columns >= layout.picture_width) {
        std::snprintf(name, bytes, "%dx", layout.columns / layout.picture_width);
    } else if (layout.picture_width % layout.columns == 0) {
        std::snprintf(name, bytes, "1/%d", layout.picture_width / layout.columns);
    } else {
        std::snprintf(name, bytes, "1/%.1f",
                      static_cast<double>(layout.picture_width) / layout.columns);
    }
}

// The status line in the terminal's own colours, the rest of its row erased.
static void draw_status() {
    const TtyLayout& layout = view.layout;
    if (layout.status_row < 0) {
        return;
    }
    char scale[16];
    scale_name(scale, sizeof scale);
    char status[STATUS_BYTES];
    std::snprintf(status, sizeof status, "%s  %s  %s", view.program, scale, view.notes);
    // The last column stays free: on some terminals a character there scrolls the screen.
    const size_t room = static_cast<size_t>(COLS - 1);
    tty_put_capability(tty_capability("sgr0"));
    tty_cursor_move(-1, -1, layout.status_row, 0);
    tty_put(status, std::strlen(status) < room ? std::strlen(status) : room);
    forget_terminal_state();
}

static int same_frame(const Picture* frame) {
    return frame->width == view.last.width && frame->height == view.last.height &&
           std::memcmp(frame->rgb, view.last.rgb,
                       static_cast<size_t>(frame->width) * frame->height * 3) == 0;
}

void tty_picture_leave() {
    tty_put_capability(tty_capability("sgr0"));
    forget_terminal_state();
}

/*
 * A row is sent as a plan of steps from left to right: cells written and runs erased. Each
 * step can be shown in one or two ways (a half block or its swap, a blank or a full block),
 * and each way leaves the terminal's colours differently, so that the cheapest way for one
 * cell can make the next ones dear. The plan is chosen for the whole row: for each step it
 * keeps the cheapest few colour states the steps so far can leave, with the way that led to
 * each, and takes the cheapest at the row's end back to its start. Colour states beyond
 * the few kept cost at least a full colour change more than the cheapest, which any later
 * step can reach from it, so they seldom matter.
 */
constexpr int PLAN_STATES = 8;

struct PlanStep {
    int row;
    int column;
    int run; // cells erased; 0 for a cell written
    CellGlyph options[MAX_GLYPH_OPTIONS];
    int option_count;
};

struct PlanState {
    int64_t foreground;
    int64_t background;
    size_t bytes; // since the row's start
    int parent;   // the state of the step before it led from
    int option;
};

struct RowPlan {
    PlanStep steps[MAX_COLUMNS];
    int count;
    PlanState states[MAX_COLUMNS + 1][PLAN_STATES];
    int state_counts[MAX_COLUMNS + 1];
};

static RowPlan plan;

// Adds a state to those after a step, where it is new or cheaper than the one it replaces.
static void keep_state(int step, const PlanState& state) {
    PlanState* states = plan.states[step];
    int& count = plan.state_counts[step];
    int worst = 0;
    for (int i = 0; i < count; i++) {
        if (states[i].foreground == state.foreground && states[i].background == state.background) {
            if (state.bytes < states[i].bytes) {
                states[i] = state;
            }
            return;
        }
        worst = states[i].bytes > states[worst].bytes ? i : worst;
    }
    if (count < PLAN_STATES) {
        states[count++] = state;
    } else if (state.bytes < states[worst].bytes) {
        states[worst] = state;
    }
}

// Chooses the way of each step of the plan, into chosen.
static void plan_row(int chosen[MAX_COLUMNS]) {
    plan.states[0][0] = {view.foreground, view.background, 0, -1, 0};
    plan.state_counts[0] = 1;
    for (int step = 0; step < plan.count; step++) {
        plan.state_counts[step + 1] = 0;
        const PlanStep& planned = plan.steps[step];
        for (int from = 0; from < plan.state_counts[step]; from++) {
            const PlanState& state = plan.states[step][from];
            for (int option = 0; option < planned.option_count; option++) {
                const CellGlyph& glyph = planned.options[option];
                keep_state(step + 1,
                           {glyph.uses_foreground ? glyph.foreground : state.foreground,
                            glyph.background,
                            state.bytes + option_bytes(state.foreground, state.background, glyph),
                            from, option});
            }
        }
    }
    int best = 0;
    for (int i = 1; i < plan.state_counts[plan.count]; i++) {
        best = plan.states[plan.count][i].bytes < plan.states[plan.count][best].bytes ? i : best;
    }
    for (int step = plan.count; step > 0; step--) {
        chosen[step - 1] = plan.states[step][best].option;
        best = plan.states[step][best].parent;
    }
}

// The steps of the row's cells that changed, all of them when undrawn, into steps; their
// count. A run of one colour that has some change is one step, erased in one go where the
// terminal can. The view's cells take the row's new ones.
static int row_steps(const Picture* frame, int row, int undrawn, PlanStep* steps) {
    const TtyLayout& layout = view.layout;
    HalfBlockCell cells[MAX_COLUMNS];
    for (int column = 0; column < layout.columns; column++) {
        cells[column] = picture_cell(frame, row, column);
    }
    const int terminal_row = layout.top + row;
    int count = 0;
    for (int column = 0; column < layout.columns;) {
        const int run = view.erase_characters ? run_length(cells, column) : 1;
        const int end = column + (run >= ERASED_RUN ? run : 1);
        int changed = undrawn;
        for (int c = column; c < end && !changed; c++) {
            changed = cells[c].top != view.cells[row][c].top ||
                      cells[c].bottom != view.cells[row][c].bottom;
        }
        PlanStep& step = steps[count];
        if (changed && run >= ERASED_RUN) {
            step = {row, column, run, {{nullptr, 0, cells[column].top, 0}}, 1};
            count++;
        } else if (changed && (!view.keep_last_cell || terminal_row != LINES - 1 ||
                               layout.left + column != COLS - 1)) {
            step.row = row;
            step.column = column;
            step.run = 0;
            step.option_count = glyph_options(cells[column], step.options);
            count++;
        }
        for (int c = column; c < end; c++) {
            view.cells[row][c] = cells[c];
        }
        column = end;
    }
    return count;
}

static void send_step(const PlanStep& step, int option) {
    if (step.run) {
        erase_run(step.row, step.column, step.run, step.options[0]);
    } else {
        put_cell(step.row, step.column, view.cells[step.row][step.column], step.options[option]);
    }
}

// Sends all of the row's cells by its plan.
static void draw_row(const Picture* frame, int row) {
    plan.count = row_steps(frame, row, 1, plan.steps);
    int chosen[MAX_COLUMNS];
    plan_row(chosen);
    for (int i = 0; i < plan.count; i++) {
        send_step(plan.steps[i], chosen[i]);
    }
}

/*
 * The changes of a frame drawn over the last are few cells, scattered along what moved
 * (a drag's outline, the pointer), where rows alternate between its colours and the
 * picture's. They are gathered from many rows and sent nearest first: each next step the
 * one whose cursor move and colours cost least from where the last left the terminal, so
 * that a line down the screen is written down it in its own colour. At most this many
 * steps are weighed together, which bounds the work of a frame that changed much.
 */
constexpr int GATHERED_STEPS = 2048;

struct GatheredSteps {
    PlanStep steps[GATHERED_STEPS];
    uint32_t sent[GATHERED_STEPS];
    int count;
};

static GatheredSteps gathered;

// What sending the step costs from the terminal's cursor and colours, and its way that costs
// least, into option.
static size_t step_bytes(const PlanStep& step, int* option) {
    const size_t move_bytes =
        tty_cursor_move_bytes(view.cursor_row, view.cursor_column, view.layout.top + step.row,
                              view.layout.left + step.column);
    size_t best = SIZE_MAX;
    for (int i = 0; i < step.option_count; i++) {
        const size_t bytes = option_bytes(view.foreground, view.background, step.options[i]);
        if (bytes < best) {
            best = bytes;
            *option = i;
        }
    }
    return move_bytes + best;
}

static void send_gathered() {
    std::memset(gathered.sent, 0, sizeof gathered.sent);
    for (int left = gathered.count; left > 0; left--) {
        int next = -1;
        int next_option = 0;
        size_t next_bytes = SIZE_MAX;
        for (int i = 0; i < gathered.count; i++) {
            int option = 0;
            const size_t bytes =
                gathered.sent[i] ? SIZE_MAX : step_bytes(gathered.steps[i], &option);
            if (bytes < next_bytes) {
                next = i;
                next_option = option;
                next_bytes = bytes;
            }
        }
        send_step(gathered.steps[next], next_option);
        gathered.sent[next] = 1;
    }
    gathered.count = 0;
}

void tty_picture_draw(const Picture* frame, int full) {
    const TtyLayout layout = tty_layout(COLS, LINES, frame->width, frame->height);
    const int moved = std::memcmp(&layout, &view.layout, sizeof layout) != 0;
    if (!full && !moved && view.drawn && same_frame(frame)) {
        return;
    }
    const int undrawn = full || moved || !view.drawn;
    if (undrawn) {
        view.layout = layout;
        tty_picture_leave();
        tty_put_capability(tty_capability("clear"));
        draw_status();
    }
    view.last.width = frame->width;
    view.last.height = frame->height;
    std::memcpy(view.last.rgb, frame->rgb, static_cast<size_t>(frame->width) * frame->height * 3);
    for (int row = 0; row < layout.rows; row++) {
        if (undrawn) {
            draw_row(frame, row);
            continue;
        }
        if (gathered.count + layout.columns > GATHERED_STEPS) {
            send_gathered();
        }
        gathered.count += row_steps(frame, row, undrawn, gathered.steps + gathered.count);
    }
    send_gathered();
    view.drawn = 1;
    tty_flush();
}
