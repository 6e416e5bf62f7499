// How a graphics picture maps to half blocks: its place on the terminal, the colour of each
// half cell, and the pixel a cell points at.
#include "host/tty/tty.h"

#include <cassert>

constexpr int COLOURS_AT_MOST = 16;

TtyLayout tty_layout(int terminal_columns, int terminal_rows, int picture_width,
                     int picture_height) {
    TtyLayout layout = {picture_width, picture_height, 0, 0, 0, 0, -1};
    if (terminal_columns <= 0 || terminal_rows <= 0 || picture_width <= 0 || picture_height <= 0) {
        return layout;
    }
    // The last row is the status line's, on a terminal of more than one row.
    const int picture_area_rows = terminal_rows > 1 ? terminal_rows - 1 : terminal_rows;
    // The widest picture whose 2 x rows half cells down fit the rows above it.
    int columns = 2 * picture_area_rows * picture_width / picture_height;
    columns = columns < terminal_columns ? columns : terminal_columns;
    columns = columns < picture_width ? columns : picture_width;
    const int rows = (columns * picture_height + picture_width) / (2 * picture_width);
    if (rows == 0) {
        return layout;
    }
    layout.columns = columns;
    layout.rows = rows;
    layout.status_row = terminal_rows > 1 ? terminal_rows - 1 : -1;
    layout.left = (terminal_columns - columns) / 2;
    layout.top = (picture_area_rows - rows) / 2;
    return layout;
}

uint32_t tty_brightness(uint32_t rgb) {
    const uint32_t red = rgb >> 16 & 0xFF;
    const uint32_t green = rgb >> 8 & 0xFF;
    const uint32_t blue = rgb & 0xFF;
    return (299 * red + 587 * green + 114 * blue) / 1000;
}

// Brighter, or as bright and the larger number, so that every tie has one winner.
static int brighter(uint32_t first, uint32_t second) {
    const uint32_t first_brightness = tty_brightness(first);
    const uint32_t second_brightness = tty_brightness(second);
    return first_brightness != second_brightness ? first_brightness > second_brightness
                                                 : first > second;
}

// The pixels of a half cell by colour: how many of each, and whether one colour takes a
// whole pixel row or column of it.
struct HalfCellColours {
    uint32_t colours[COLOURS_AT_MOST];
    uint32_t counts[COLOURS_AT_MOST];
    uint32_t lines[COLOURS_AT_MOST]; // the colour fills a pixel row or column from edge to edge
    int found;
    uint64_t sums[3]; // the components of every pixel added up
    uint32_t pixels;
};

static uint32_t pixel_at(const Picture* picture, int x, int y) {
    const uint8_t* pixel = picture->rgb + (static_cast<size_t>(y) * picture->width + x) * 3;
    return uint32_t{pixel[0]} << 16 | uint32_t{pixel[1]} << 8 | pixel[2];
}

static int index_of(HalfCellColours* cell, uint32_t rgb) {
    int i = 0;
    while (i < cell->found && cell->colours[i] != rgb) {
        i++;
    }
    if (i == cell->found) {
        assert(cell->found < COLOURS_AT_MOST);
        cell->colours[i] = rgb;
        cell->counts[i] = 0;
        cell->lines[i] = 0;
        cell->found++;
    }
    return i;
}

// Marks the colour of a run of pixels that are all one colour.
static void note_line(HalfCellColours* cell, const Picture* picture, int x, int y, int dx, int dy,
                      int length) {
    const uint32_t first = pixel_at(picture, x, y);
    for (int i = 1; i < length; i++) {
        if (pixel_at(picture, x + i * dx, y + i * dy) != first) {
            return;
        }
    }
    cell->lines[index_of(cell, first)] = 1;
}

static void count_half_cell(HalfCellColours* cell, const Picture* picture, int x1, int x2, int y1,
                            int y2) {
    *cell = {};
    for (int y = y1; y < y2; y++) {
        for (int x = x1; x < x2; x++) {
            const uint32_t rgb = pixel_at(picture, x, y);
            cell->counts[index_of(cell, rgb)]++;
            cell->sums[0] += rgb >> 16;
            cell->sums[1] += rgb >> 8 & 0xFF;
            cell->sums[2] += rgb & 0xFF;
            cell->pixels++;
        }
    }
    if (cell->found < 2) {
        return;
    }
    for (int y = y1; y < y2; y++) {
        note_line(cell, picture, x1, y, 1, 0, x2 - x1);
    }
    for (int x = x1; x < x2; x++) {
        note_line(cell, picture, x, y1, 0, 1, y2 - y1);
    }
}

// Of the colours that make lines, the one that covers least: the line on its background.
// found when there is none.
static int thinnest_line(const HalfCellColours* cell) {
    int best = cell->found;
    for (int i = 0; i < cell->found; i++) {
        if (!cell->lines[i]) {
            continue;
        }
        if (best == cell->found || cell->counts[i] < cell->counts[best] ||
            (cell->counts[i] == cell->counts[best] &&
             brighter(cell->colours[i], cell->colours[best]))) {
            best = i;
        }
    }
    return best;
}

uint32_t tty_half_cell_colour(const Picture* picture, const TtyLayout* layout, int column,
                              int half_row) {
    assert(picture->width == layout->picture_width && picture->height == layout->picture_height);
    const int half_rows = 2 * layout->rows;
    HalfCellColours cell;
    count_half_cell(&cell, picture, column * picture->width / layout->columns,
                    (column + 1) * picture->width / layout->columns,
                    half_row * picture->height / half_rows,
                    (half_row + 1) * picture->height / half_rows);
    if (cell.found == 0) {
        return 0;
    }
    if (cell.found == 1) {
        return cell.colours[0];
    }
    const int line = thinnest_line(&cell);
    if (line < cell.found) {
        return cell.colours[line];
    }
    const uint32_t half = cell.pixels / 2;
    uint32_t rgb = 0;
    for (const uint64_t sum : cell.sums) {
        rgb = rgb << 8 | static_cast<uint32_t>((sum + half) / cell.pixels);
    }
    return rgb;
}

// The middle one of the pixels under cell, of cells that share pixels among them; the edge
// pixel for a cell before the first or after the last.
static int32_t centre_pixel(int cell, int cells, int pixels) {
    if (cell < 0) {
        return 0;
    }
    if (cell >= cells) {
        return pixels - 1;
    }
    const int first = cell * pixels / cells;
    const int end = (cell + 1) * pixels / cells;
    return (first + end) / 2;
}

void tty_cell_pixel(const TtyLayout* layout, int column, int row, int32_t* x, int32_t* y) {
    *x = centre_pixel(column - layout->left, layout->columns, layout->picture_width);
    *y = centre_pixel(row - layout->top, layout->rows, layout->picture_height);
}
