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
#include "tests/png_rgb.h"
#include "tests/tty_pane.h"
#include "vga/vga.h"

#include <png.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

constexpr int GRAPHICS_WIDTH = 640;
constexpr int GRAPHICS_HEIGHT = 480;

static Picture picture;

static int read_png(const char* path) {
    RgbPicture read;
    if (!png_read_rgb("tty_cells", path, &read)) {
        return 0;
    }
    if (read.width > MAX_PICTURE_WIDTH || read.height > MAX_PICTURE_HEIGHT) {
        std::fprintf(stderr, "tty_cells: %s: not a picture of the adapter\n", path);
        return 0;
    }
    std::memcpy(picture.rgb, read.rgb.data(), read.rgb.size());
    picture.width = static_cast<int>(read.width);
    picture.height = static_cast<int>(read.height);
    return 1;
}

// Reads a capture, or the bytes a program wrote to the terminal, into the pane; 0 when the
// file cannot be read.
static int read_pane(const char* path, int columns, int rows, Pane* pane) {
    FILE* file = std::fopen(path, "rb");
    if (!file) {
        std::perror(path);
        return 0;
    }
    pane_start(pane, columns, rows);
    pane_play(pane, file);
    std::fclose(file);
    return 1;
}

static int read_both(const char* shot, int columns, int rows, const char* path, Pane* pane) {
    return read_png(shot) && read_pane(path, columns, rows, pane);
}

static int compare(const char* shot, int columns, int rows, const char* path) {
    Pane pane;
    if (!read_both(shot, columns, rows, path, &pane)) {
        return 2;
    }
    return pane_differences(pane, &picture, stdout) ? 1 : 0;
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

static int colour_error(const char* shot, int columns, int rows, const char* path) {
    Pane pane;
    if (!read_both(shot, columns, rows, path, &pane)) {
        return 2;
    }
    const TtyLayout layout = tty_layout(columns, rows, picture.width, picture.height);
    double total = 0;
    for (int row = 0; row < layout.rows; row++) {
        for (int column = 0; column < layout.columns; column++) {
            const PaneCell& cell = pane_cell(pane, layout.left + column, layout.top + row);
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

static int render(int columns, int rows, const char* path, const char* out) {
    Pane pane;
    if (!read_pane(path, columns, rows, &pane)) {
        return 2;
    }
    const int width = columns * CELL_WIDTH;
    const int height = rows * CELL_HEIGHT;
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            const PaneCell& cell = pane_cell(pane, x / CELL_WIDTH, y / CELL_HEIGHT);
            const int row = y % CELL_HEIGHT;
            uint32_t colour = row < CELL_HEIGHT / 2 ? cell.top : cell.bottom;
            if (!cell.picture_glyph) {
                const uint8_t glyph_row = font8x16[cell.character * CELL_HEIGHT + row];
                const int lit = glyph_row & (0x80 >> x % CELL_WIDTH);
                colour = lit ? cell.top : cell.bottom;
                // The terminal's own colours drawn as a terminal's usual ones.
                colour = colour == PANE_DEFAULT_COLOUR && lit ? TERMINAL_FOREGROUND : colour;
            }
            colour = colour == PANE_DEFAULT_COLOUR ? 0 : colour;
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
