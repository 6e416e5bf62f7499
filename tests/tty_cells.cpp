// Test tool: the half blocks a screenshot makes on a terminal, by the terminal host's own
// rule, against those a terminal shows.
//   tty_cells compare SHOT.png COLUMNS ROWS PANE  compares the picture's cells with a capture
//       of the pane (tmux capture-pane -e -p) in 24-bit colour; exit 0 when every cell of
//       the picture matches, 1 when some differ (the first few are listed), 2 on errors.
//   tty_cells pixel COLUMNS ROWS COLUMN ROW  prints the pixel "X Y" a cell points at in a
//       640x480 picture.
#include "host/tty/tty.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

constexpr int GRAPHICS_WIDTH = 640;
constexpr int GRAPHICS_HEIGHT = 480;
constexpr uint32_t DEFAULT_COLOUR = 0xFF000000; // the terminal's own, not an RGB colour
constexpr int SHOWN_DIFFERENCES = 5;

static Picture picture;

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

// A cell of the pane: its colours, and whether it holds the upper half block.
struct PaneCell {
    uint32_t foreground;
    uint32_t background;
    uint32_t half_block;
};

// The numbers of an SGR sequence applied to the colours: 24-bit colours and the resets.
static void apply_sgr(const std::vector<int>& numbers, uint32_t* foreground, uint32_t* background) {
    for (size_t i = 0; i < numbers.size(); i++) {
        const int n = numbers[i];
        if ((n == 38 || n == 48) && i + 4 < numbers.size() && numbers[i + 1] == 2) {
            const uint32_t rgb =
                static_cast<uint32_t>(numbers[i + 2] << 16 | numbers[i + 3] << 8 | numbers[i + 4]);
            *(n == 38 ? foreground : background) = rgb;
            i += 4;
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

// Reads a capture into cells[row][column]; 0 when the file cannot be read.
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
        } else if (c == 033 && std::fgetc(file) == '[') {
            std::vector<int> numbers(1, 0);
            for (c = std::fgetc(file); c != EOF && (c == ';' || (c >= '0' && c <= '9'));
                 c = std::fgetc(file)) {
                if (c == ';') {
                    numbers.push_back(0);
                } else {
                    numbers.back() = numbers.back() * 10 + (c - '0');
                }
            }
            if (c == 'm') {
                apply_sgr(numbers, &foreground, &background);
            }
        } else if ((c & 0xC0) != 0x80) { // the first byte of a character
            int half_block = 0;
            if (c == 0xE2) {
                half_block = std::fgetc(file) == 0x96 && std::fgetc(file) == 0x80;
            }
            if (row < rows && column < columns) {
                (*cells)[static_cast<size_t>(row) * columns + column] = {
                    foreground, background, static_cast<uint32_t>(half_block)};
            }
            column++;
        }
    }
    std::fclose(file);
    return 1;
}

static int compare(const char* shot, int columns, int rows, const char* pane) {
    std::vector<PaneCell> cells;
    if (!read_png(shot) || !read_pane(pane, columns, rows, &cells)) {
        return 2;
    }
    const TtyLayout layout = tty_layout(columns, rows, picture.width, picture.height);
    int differences = 0;
    for (int row = 0; row < layout.rows; row++) {
        for (int column = 0; column < layout.columns; column++) {
            const uint32_t top = tty_half_cell_colour(&picture, &layout, column, 2 * row);
            const uint32_t bottom = tty_half_cell_colour(&picture, &layout, column, 2 * row + 1);
            const PaneCell& cell =
                cells[static_cast<size_t>(layout.top + row) * columns + layout.left + column];
            if (cell.half_block && cell.foreground == top && cell.background == bottom) {
                continue;
            }
            if (differences++ < SHOWN_DIFFERENCES) {
                std::printf("cell %d,%d: %06X over %06X expected, pane has %s %08X over %08X\n",
                            layout.left + column, layout.top + row, top, bottom,
                            cell.half_block ? "a half block in" : "another character in",
                            cell.foreground, cell.background);
            }
        }
    }
    std::printf("%d of %d cells differ\n", differences, layout.columns * layout.rows);
    return differences ? 1 : 0;
}

int main(int argc, char** argv) {
    if (argc == 6 && std::strcmp(argv[1], "compare") == 0) {
        return compare(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), argv[5]);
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
                         "       tty_cells pixel COLUMNS ROWS COLUMN ROW\n");
    return 2;
}
