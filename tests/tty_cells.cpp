// Test tool: the half blocks a screenshot makes on a terminal, by the terminal host's own
// rule, against those a terminal shows. A pane is a capture (tmux capture-pane -e -p) in
// 24-bit or 256 colours, or the bytes a program wrote to a terminal of xterm's kind, played
// here.
//   tty_cells compare SHOT.png COLUMNS ROWS PANE  compares the picture's cells with the
//       pane's; exit 0 when every cell of the picture matches, 1 when some differ (the first
//       few are listed), 2 on errors.
//   tty_cells error SHOT.png COLUMNS ROWS PANE  prints the mean distance, 0 to 441, of the
//       pane's half cells from the average colour of the screenshot's pixels under each.
//   tty_cells render COLUMNS ROWS PANE OUT.png  draws the pane as the terminal shows it, a
//       cell as 8x16 pixels and its text in the display driver's font, for a person to look
//       at.
//   tty_cells pixel COLUMNS ROWS COLUMN ROW  prints the pixel "X Y" a cell points at in a
//       640x480 picture.
#include "host/tty/tty.h"
#include "vga/vga.h"

#include <png.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

constexpr int GRAPHICS_WIDTH = 640;
constexpr int GRAPHICS_HEIGHT = 480;
constexpr uint32_t DEFAULT_COLOUR = 0xFF000000; // the terminal's own, not an RGB colour
constexpr int SHOWN_DIFFERENCES = 5;

static Picture picture;
// The pane's colours are of the 256 of the extended palette, not 24-bit.
static int pane_in_palette;

static int read_png(const char* path) {
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path)) {
        std::fprintf(stderr, "tty_cells: %s: %s\n", path, image.message);
        return 0;
    }
    image.format = PNG_FORMAT_RGB;
    if (image.width > MAX_PICTURE_WIDTH || image.height > MAX_PICTURE_HEIGHT ||
        !png_image_finish_read(&image, nullptr, picture.rgb, 0, nullptr)) {
        std::fprintf(stderr, "tty_cells: %s: not a picture of the adapter\n", path);
        return 0;
    }
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    return 1;
}

// A cell of the pane: the colours of its upper and lower half, and whether it shows a
// half block, a full block or a blank, which are the glyphs a picture is drawn in. Any other
// character is text, top its foreground and bottom its background.
struct PaneCell {
    uint32_t top;
    uint32_t bottom;
    uint32_t picture_glyph;
    uint8_t character = 0; // text: its code when it is ASCII, else 0
};

// The numbers of an SGR sequence applied to the colours: 24-bit and palette colours and the
// resets.
static void apply_sgr(const std::vector<int>& numbers, uint32_t* foreground, uint32_t* background) {
    for (size_t i = 0; i < numbers.size(); i++) {
        const int n = numbers[i];
        if ((n == 38 || n == 48) && i + 4 < numbers.size() && numbers[i + 1] == 2) {
            const uint32_t rgb =
                static_cast<uint32_t>(numbers[i + 2] << 16 | numbers[i + 3] << 8 | numbers[i + 4]);
            *(n == 38 ? foreground : background) = rgb;
            i += 4;
        } else if ((n == 38 || n == 48) && i + 2 < numbers.size() && numbers[i + 1] == 5) {
            *(n == 38 ? foreground : background) = tty_colour_256(numbers[i + 2]);
            pane_in_palette = 1;
            i += 2;
        } else if (n == 0) {
            *foreground = DEFAULT_COLOUR;
            *background = DEFAULT_COLOUR;
        } else if (n == 39) {
            *foreground = DEFAULT_COLOUR;
        } else if (n == 49) {
            *background = DEFAULT_COLOUR;
        }
    }
}

// The cell a character of the pane makes in those colours; c is its first byte, the rest
// are read from file.
static PaneCell pane_cell(int c, FILE* file, uint32_t foreground, uint32_t background) {
    if (c == ' ') {
        return {background, background, 1};
    }
    if (c == 0xE2 && std::fgetc(file) == 0x96) {
        switch (std::fgetc(file)) {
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
    return {foreground, background, 0, static_cast<uint8_t>(c < 128 ? c : 0)};
}

// The sequences of a terminal of xterm's kind that a picture's bytes use besides colours:
// cursor addressing and moves, erasing characters and the screen.
static void apply_csi(char final, const std::vector<int>& numbers, int columns, int rows,
                      uint32_t background, int* row, int* column, std::vector<PaneCell>* cells) {
    const int first = numbers[0];
    const int count = first ? first : 1;
    const PaneCell erased = {background, background, 1};
    switch (final) {
    case 'H':
        *row = count - 1;
        *column = numbers.size() > 1 && numbers[1] ? numbers[1] - 1 : 0;
        break;
    case 'A':
        *row -= count;
        break;
    case 'B':
        *row += count;
        break;
    case 'C':
        *column += count;
        break;
    case 'D':
        *column -= count;
        break;
    case 'G':
        *column = count - 1;
        break;
    case 'd':
        *row = count - 1;
        break;
    case 'X':
        for (int c = *column; c < *column + count && c < columns; c++) {
            (*cells)[static_cast<size_t>(*row) * columns + c] = erased;
        }
        break;
    case 'J':
        if (first == 2) {
            cells->assign(static_cast<size_t>(columns) * rows, erased);
        }
        break;
    default:
        break;
    }
    *row = *row < 0 ? 0 : *row >= rows ? rows - 1 : *row;
    *column = *column < 0 ? 0 : *column >= columns ? columns - 1 : *column;
}

// Reads a capture, or the bytes a program wrote to the terminal, into cells[row][column];
// 0 when the file cannot be read. A capture ends its rows in newlines; the terminal's bytes
// address the cursor, and erase in the current background as a terminal with bce does.
static int read_pane(const char* path, int columns, int rows, std::vector<PaneCell>* cells) {
    FILE* file = std::fopen(path, "rb");
    if (!file) {
        std::perror(path);
        return 0;
    }
    cells->assign(static_cast<size_t>(columns) * rows, {DEFAULT_COLOUR, DEFAULT_COLOUR, 0});
    uint32_t foreground = DEFAULT_COLOUR;
    uint32_t background = DEFAULT_COLOUR;
    int row = 0;
    int column = 0;
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) {
        if (c == '\n') {
            row++;
            column = 0;
        } else if (c == '\r') {
            column = 0;
        } else if (c == '\b') {
            column -= column > 0;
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
                apply_sgr(numbers, &foreground, &background);
            } else {
                apply_csi(static_cast<char>(c), numbers, columns, rows, background, &row, &column,
                          cells);
            }
        } else if (c >= ' ' && (c & 0xC0) != 0x80) { // the first byte of a character
            const PaneCell cell = pane_cell(c, file, foreground, background);
            if (column == columns && row + 1 < rows) { // the wrap a character past the end makes
                row++;
                column = 0;
            }
            if (row < rows && column < columns) {
                (*cells)[static_cast<size_t>(row) * columns + column] = cell;
            }
            column += column < columns;
        }
    }
    std::fclose(file);
    return 1;
}

static int read_both(const char* shot, int columns, int rows, const char* pane,
                     std::vector<PaneCell>* cells) {
    return read_png(shot) && read_pane(pane, columns, rows, cells);
}

static const PaneCell& cell_at(const std::vector<PaneCell>& cells, const TtyLayout& layout,
                               int columns, int row, int column) {
    return cells[static_cast<size_t>(layout.top + row) * columns + layout.left + column];
}

// A colour as the pane shows it: the nearest of the palette where the pane has one.
static uint32_t shown(uint32_t rgb) {
    return pane_in_palette ? tty_colour_256(tty_nearest_256(rgb)) : rgb;
}

static int compare(const char* shot, int columns, int rows, const char* pane) {
    std::vector<PaneCell> cells;
    if (!read_both(shot, columns, rows, pane, &cells)) {
        return 2;
    }
    const TtyLayout layout = tty_layout(columns, rows, picture.width, picture.height);
    int differences = 0;
    for (int row = 0; row < layout.rows; row++) {
        for (int column = 0; column < layout.columns; column++) {
            const uint32_t top = shown(tty_half_cell_colour(&picture, &layout, column, 2 * row));
            const uint32_t bottom =
                shown(tty_half_cell_colour(&picture, &layout, column, 2 * row + 1));
            const PaneCell& cell = cell_at(cells, layout, columns, row, column);
            if (cell.picture_glyph && cell.top == top && cell.bottom == bottom) {
                continue;
            }
            if (differences++ < SHOWN_DIFFERENCES) {
                std::printf("cell %d,%d: %06X over %06X expected, pane has %s %08X over %08X\n",
                            layout.left + column, layout.top + row, top, bottom,
                            cell.picture_glyph ? "halves of" : "another character in", cell.top,
                            cell.bottom);
            }
        }
    }
    std::printf("%d of %d cells differ\n", differences, layout.columns * layout.rows);
    return differences ? 1 : 0;
}

// The average colour of the pixels under a half cell.
static uint32_t box_average(const TtyLayout& layout, int column, int half_row) {
    const int x1 = column * picture.width / layout.columns;
    const int x2 = (column + 1) * picture.width / layout.columns;
    const int y1 = half_row * picture.height / (2 * layout.rows);
    const int y2 = (half_row + 1) * picture.height / (2 * layout.rows);
    uint64_t sums[3] = {};
    for (int y = y1; y < y2; y++) {
        for (int x = x1; x < x2; x++) {
            for (int i = 0; i < 3; i++) {
                sums[i] += picture.rgb[(static_cast<size_t>(y) * picture.width + x) * 3 + i];
            }
        }
    }
    const uint64_t count = static_cast<uint64_t>(x2 - x1) * (y2 - y1);
    return static_cast<uint32_t>(sums[0] / count << 16 | sums[1] / count << 8 | sums[2] / count);
}

static double colour_distance(uint32_t first, uint32_t second) {
    double sum = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const double difference = static_cast<double>(first >> shift & 0xFF) -
                                  static_cast<double>(second >> shift & 0xFF);
        sum += difference * difference;
    }
    return std::sqrt(sum);
}

static int colour_error(const char* shot, int columns, int rows, const char* pane) {
    std::vector<PaneCell> cells;
    if (!read_both(shot, columns, rows, pane, &cells)) {
        return 2;
    }
    const TtyLayout layout = tty_layout(columns, rows, picture.width, picture.height);
    double total = 0;
    for (int row = 0; row < layout.rows; row++) {
        for (int column = 0; column < layout.columns; column++) {
            const PaneCell& cell = cell_at(cells, layout, columns, row, column);
            total += colour_distance(cell.top, box_average(layout, column, 2 * row)) +
                     colour_distance(cell.bottom, box_average(layout, column, 2 * row + 1));
        }
    }
    std::printf("%.1f\n", total / (2.0 * layout.rows * layout.columns));
    return 0;
}

constexpr int CELL_WIDTH = 8; // pixels of a cell drawn, a glyph of the font
constexpr int CELL_HEIGHT = 16;
constexpr uint32_t TERMINAL_FOREGROUND = 0xC0C0C0;

static int render(int columns, int rows, const char* pane, const char* out) {
    std::vector<PaneCell> cells;
    if (!read_pane(pane, columns, rows, &cells)) {
        return 2;
    }
    const int width = columns * CELL_WIDTH;
    const int height = rows * CELL_HEIGHT;
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            const PaneCell& cell =
                cells[static_cast<size_t>(y / CELL_HEIGHT) * columns + x / CELL_WIDTH];
            const int row = y % CELL_HEIGHT;
            uint32_t colour = row < CELL_HEIGHT / 2 ? cell.top : cell.bottom;
            if (!cell.picture_glyph) {
                const uint8_t glyph_row = font8x16[cell.character * CELL_HEIGHT + row];
                const int lit = glyph_row & (0x80 >> x % CELL_WIDTH);
                colour = lit ? cell.top : cell.bottom;
                // The terminal's own colours drawn as a terminal's usual ones.
                colour = colour == DEFAULT_COLOUR && lit ? TERMINAL_FOREGROUND : colour;
            }
            colour = colour == DEFAULT_COLOUR ? 0 : colour;
            uint8_t* pixel = &rgb[(static_cast<size_t>(y) * width + x) * 3];
            pixel[0] = static_cast<uint8_t>(colour >> 16);
            pixel[1] = static_cast<uint8_t>(colour >> 8);
            pixel[2] = static_cast<uint8_t>(colour);
        }
    }
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    if (!png_image_write_to_file(&image, out, 0, rgb.data(), 0, nullptr)) {
        std::fprintf(stderr, "tty_cells: %s: %s\n", out, image.message);
        return 2;
    }
    return 0;
}

int main(int argc, char** argv) {
    if (argc == 6 && std::strcmp(argv[1], "compare") == 0) {
        return compare(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), argv[5]);
    }
    if (argc == 6 && std::strcmp(argv[1], "error") == 0) {
        return colour_error(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), argv[5]);
    }
    if (argc == 6 && std::strcmp(argv[1], "render") == 0) {
        return render(std::atoi(argv[2]), std::atoi(argv[3]), argv[4], argv[5]);
    }
    if (argc == 6 && std::strcmp(argv[1], "pixel") == 0) {
        const TtyLayout layout =
            tty_layout(std::atoi(argv[2]), std::atoi(argv[3]), GRAPHICS_WIDTH, GRAPHICS_HEIGHT);
        int32_t x = 0;
        int32_t y = 0;
        tty_cell_pixel(&layout, std::atoi(argv[4]), std::atoi(argv[5]), &x, &y);
        std::printf("%d %d\n", x, y);
        return 0;
    }
    std::fprintf(stderr, "usage: tty_cells compare SHOT.png COLUMNS ROWS PANE\n"
                         "       tty_cells error SHOT.png COLUMNS ROWS PANE\n"
                         "       tty_cells render COLUMNS ROWS PANE OUT.png\n"
                         "       tty_cells pixel COLUMNS ROWS COLUMN ROW\n");
    return 2;
}
