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
    // The widest picture whose 2 x rows half cells down fit the terminal's rows.
    int columns = 2 * terminal_rows * picture_width / picture_height;
    columns = columns < terminal_columns ? columns : terminal_columns;
    columns = columns < picture_width ? columns : picture_width;
    const int rows = (columns * picture_height + picture_width) / (2 * picture_width);
    if (rows == 0) {
        return layout;
    }
    layout.columns = columns;
    layout.rows = rows;
    int picture_area_rows = terminal_rows;
    if (rows < terminal_rows) {
        layout.status_row = terminal_rows - 1;
        picture_area_rows = terminal_rows - 1;
    }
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

uint32_t tty_half_cell_colour(const Picture* picture, const TtyLayout* layout, int column,
                              int half_row) {
    assert(picture->width == layout->picture_width && picture->height == layout->picture_height);
    const int half_rows = 2 * layout->rows;
    const int x1 = column * picture->width / layout->columns;
    const int x2 = (column + 1) * picture->width / layout->columns;
    const int y1 = half_row * picture->height / half_rows;
    const int y2 = (half_row + 1) * picture->height / half_rows;
    uint32_t colours[COLOURS_AT_MOST];
    uint32_t counts[COLOURS_AT_MOST];
    int found = 0;
    for (int y = y1; y < y2; y++) {
        const uint8_t* pixel = picture->rgb + (static_cast<size_t>(y) * picture->width + x1) * 3;
        for (int x = x1; x < x2; x++, pixel += 3) {
            const uint32_t rgb = uint32_t{pixel[0]} << 16 | uint32_t{pixel[1]} << 8 | pixel[2];
            int i = 0;
            while (i < found && colours[i] != rgb) {
                i++;
            }
            if (i == found) {
                assert(found < COLOURS_AT_MOST);
                if (found == COLOURS_AT_MOST) {
                    continue;
                }
                colours[i] = rgb;
                counts[i] = 0;
                found++;
            }
            counts[i]++;
        }
    }
    int best = 0;
    for (int i = 1; i < found; i++) {
        if (counts[i] > counts[best] ||
            (counts[i] == counts[best] && brighter(colours[i], colours[best]))) {
            best = i;
        }
    }
    return found ? colours[best] : 0;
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
