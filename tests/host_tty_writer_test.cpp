// The terminal host's writer: small frames, and frames drawn over them, sent by the real
// writer for a terminal type into a file, played back on a pane of a terminal of xterm's
// kind, and the pane's cells against those the half-block rule makes of each frame.
#include "host/tty/tty.h"
#include "tests/tty_pane.h"

#include <curses.h>
#include <gtest/gtest.h>
#include <term.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A picture of a pixel a half cell: 80x60 pixels on 80x31 cells, the status line below.
constexpr int COLUMNS = 80;
constexpr int ROWS = 31;
constexpr int WIDTH = 80;
constexpr int HEIGHT = 60;

constexpr uint32_t BLACK = 0x000000;
constexpr uint32_t NAVY = 0x000082;
constexpr uint32_t YELLOW = 0xFFFF00;
constexpr uint32_t WHITE = 0xFFFFFF;
constexpr uint32_t RED = 0xFF0000;
constexpr uint32_t GREY = 0x808080;
constexpr uint32_t DARK_GREY = 0x404040;
constexpr uint32_t BLUE = 0x0000FF;
constexpr uint32_t CYAN = 0x00FFFF;

// Pixels filled in one colour, corners included.
struct Fill {
    int x1;
    int y1;
    int x2;
    int y2;
    uint32_t rgb;
};

void fill(Picture* picture, const Fill& f) {
    for (int y = f.y1; y <= f.y2; y++) {
        for (int x = f.x1; x <= f.x2; x++) {
            uint8_t* pixel = picture->rgb + (static_cast<size_t>(y) * picture->width + x) * 3;
            pixel[0] = static_cast<uint8_t>(f.rgb >> 16);
            pixel[1] = static_cast<uint8_t>(f.rgb >> 8);
            pixel[2] = static_cast<uint8_t>(f.rgb);
        }
    }
}

// The first frame: a navy desktop, a window with a black frame and a blue title, a dither
// of two greys, and stripes of white and black a pixel high, so that cells pair two colours.
void draw_first(Picture* picture) {
    picture->width = WIDTH;
    picture->height = HEIGHT;
    fill(picture, {0, 0, WIDTH - 1, HEIGHT - 1, NAVY});
    fill(picture, {40, 8, 75, 50, BLACK});
    fill(picture, {41, 9, 74, 49, WHITE});
    fill(picture, {41, 9, 74, 12, BLUE});
    for (int y = 30; y <= 45; y++) {
        for (int x = 5; x <= 20; x++) {
            fill(picture, {x, y, x, y, (x + y) % 2 ? GREY : DARK_GREY});
        }
    }
    for (int y = 52; y <= 57; y++) {
        fill(picture, {60, y, 70, y, y % 2 ? BLACK : WHITE});
    }
}

// The outline of a rectangle, as a drag draws it.
std::vector<Fill> outline(int x1, int y1, int x2, int y2, uint32_t rgb) {
    return {
        {x1, y1, x2, y1, rgb}, {x1, y2, x2, y2, rgb}, {x1, y1, x1, y2, rgb}, {x2, y1, x2, y2, rgb}};
}

struct Case {
    const char* name;
    std::vector<Fill> changes; // the second frame: the first with these
};

const Case cases[] = {
    {"nothing changed", {}},
    {"a few scattered cells",
     {{3, 5, 3, 5, RED},
      {17, 21, 17, 21, YELLOW},
      {63, 14, 63, 14, BLACK},
      {28, 50, 28, 50, CYAN}}},
    {"the screen's corners",
     {{0, 0, 0, 0, RED},
      {WIDTH - 1, 0, WIDTH - 1, 0, RED},
      {0, HEIGHT - 1, 0, HEIGHT - 1, YELLOW},
      {WIDTH - 1, HEIGHT - 1, WIDTH - 1, HEIGHT - 1, YELLOW}}},
    {"along a row only", {{10, 20, 30, 20, RED}}},
    {"down a column only", {{50, 14, 50, 40, RED}}},
    // Taken nearest first, which leaves one of them behind the cursor.
    {"back along a row",
     {{10, 24, 10, 24, YELLOW}, {30, 24, 30, 24, CYAN}, {31, 24, 31, 24, YELLOW}}},
    {"a drag's outline", outline(12, 16, 35, 44, YELLOW)},
    {"the stripes' colours swapped", {{60, 52, 70, 52, BLACK}, {60, 53, 70, 53, WHITE}}},
    {"a window moved over the desktop", {{40, 8, 75, 50, NAVY}, {20, 20, 55, 58, WHITE}}},
};

// The terminal types drawn for, each in the colours it has: one with every move and
// erasing in the current background, and one with moves of one step alone, eight colours
// and no erasing.
const char* const terminals[] = {"xterm-256color", "pcansi"};

// The writer's bytes go to a file, played on the pane from where the last play stopped.
struct Written {
    FILE* file;
    long played;
};

void play_new(Written* written, Pane* pane) {
    std::fseek(written->file, written->played, SEEK_SET);
    pane_play(pane, written->file);
    written->played = std::ftell(written->file);
}

// The pane's differences from the frame's cells, described; empty when there are none.
std::string differences(const Pane& pane, const Picture* frame) {
    char* text = nullptr;
    size_t length = 0;
    FILE* report = open_memstream(&text, &length);
    const int count = pane_differences(pane, frame, report);
    std::fclose(report);
    const std::string described = count ? text : "";
    std::free(text);
    return described;
}

Picture frame;

TEST(TtyWriter, DrawsEachFrameCellForCell) {
    for (const char* terminal : terminals) {
        FILE* curses_side = std::fopen("/dev/null", "r+");
        SCREEN* screen = newterm(terminal, curses_side, curses_side);
        ASSERT_NE(screen, nullptr) << terminal;
        resize_term(ROWS, COLUMNS);
        tty_picture_init(tty_colours_choose(nullptr, nullptr, tigetnum("colors")), 1, "test",
                         "keys");
        for (const Case& c : cases) {
            Written written = {std::tmpfile(), 0};
            tty_write_to(fileno(written.file));
            Pane pane;
            pane_start(&pane, COLUMNS, ROWS);
            draw_first(&frame);
            tty_picture_draw(&frame, 1);
            play_new(&written, &pane);
            EXPECT_EQ(differences(pane, &frame), "")
                << terminal << ", " << c.name << ": the first frame";

            for (const Fill& f : c.changes) {
                fill(&frame, f);
            }
            const long before = written.played;
            tty_picture_draw(&frame, 0);
            play_new(&written, &pane);
            EXPECT_EQ(differences(pane, &frame), "")
                << terminal << ", " << c.name << ": the second frame";
            if (c.changes.empty()) {
                EXPECT_EQ(written.played, before) << terminal << ": a frame like the last";
            }
            tty_write_to(STDOUT_FILENO);
            std::fclose(written.file);
        }
        endwin();
        delscreen(screen);
        std::fclose(curses_side);
    }
}

} // namespace
