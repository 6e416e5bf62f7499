// The terminal host's rules: the layout of a picture in half blocks, the colour of a half
// cell, the pixel a cell points at, the colours a terminal is given, and the mouse reports
// with the steps they make.
#include "host/tty/tty.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

TEST(TtyLayout, FitsTheLargestPictureOfItsShapeAndCentresIt) {
    struct Case {
        int columns;
        int rows;
        TtyLayout expected;
    };
    const Case cases[] = {
        // Exactly four pixels a cell across and two half cells of four pixels down, the
        // status line below.
        {160, 61, {640, 480, 0, 0, 160, 60, 60}},
        {80, 25, {640, 480, 8, 0, 64, 24, 24}},
        // The rows decide, and the picture stands centred between empty columns.
        {160, 60, {640, 480, 1, 0, 157, 59, 59}},
        {80, 24, {640, 480, 9, 0, 61, 23, 23}},
        {81, 24, {640, 480, 10, 0, 61, 23, 23}},
        // The columns decide: rows to spare, centred above the status line.
        {80, 40, {640, 480, 0, 4, 80, 30, 39}},
        {80, 31, {640, 480, 0, 0, 80, 30, 30}},
        // Never more cells than the picture has pixels.
        {1000, 300, {640, 480, 180, 29, 640, 240, 299}},
        // Too small for a row of half blocks, or for anything.
        {1, 1, {640, 480, 0, 0, 0, 0, -1}},
        {0, 25, {640, 480, 0, 0, 0, 0, -1}},
        {3, 1, {640, 480, 0, 0, 2, 1, -1}},
    };
    for (const Case& c : cases) {
        const TtyLayout layout = tty_layout(c.columns, c.rows, 640, 480);
        EXPECT_EQ(std::memcmp(&layout, &c.expected, sizeof layout), 0)
            << c.columns << "x" << c.rows << ": left " << layout.left << " top " << layout.top
            << " columns " << layout.columns << " rows " << layout.rows << " status "
            << layout.status_row;
    }
}

// A picture drawn from letters, one a pixel, each row of letters a pixel row.
struct Letters {
    char letter;
    uint32_t rgb;
};
const Letters letters[] = {
    {'K', 0x000000}, {'N', 0x000082}, {'Y', 0xFFFF00}, {'W', 0xFFFFFF}, {'R', 0xFF0000},
    {'G', 0x808080}, {'B', 0x0000FF}, {'M', 0xFF00FF}, {'C', 0x00FFFF}, {'D', 0x404040},
};

uint32_t rgb_of(char letter) {
    for (const Letters& l : letters) {
        if (l.letter == letter) {
            return l.rgb;
        }
    }
    ADD_FAILURE() << "no colour for " << letter;
    return 0;
}

Picture picture;

void draw(const std::vector<const char*>& rows) {
    picture.width = static_cast<int>(std::strlen(rows[0]));
    picture.height = static_cast<int>(rows.size());
    for (int y = 0; y < picture.height; y++) {
        for (int x = 0; x < picture.width; x++) {
            const uint32_t rgb = rgb_of(rows[static_cast<size_t>(y)][x]);
            uint8_t* pixel = picture.rgb + (static_cast<size_t>(y) * picture.width + x) * 3;
            pixel[0] = static_cast<uint8_t>(rgb >> 16);
            pixel[1] = static_cast<uint8_t>(rgb >> 8);
            pixel[2] = static_cast<uint8_t>(rgb);
        }
    }
}

TEST(TtyHalfCell, AveragesItsPixelsButKeepsLines) {
    struct Case {
        const char* upper; // the two pixel rows of the half cell of 4x2
        const char* lower;
        uint32_t expected;
    };
    const Case cases[] = {
        // A dither: what a person sees from afar.
        {"NYNY", "YNYN", 0x808041},
        {"KKWW", "WWKK", 0x808080},
        {"KNRN", "NRNG", 0x501051},
        // One colour fills a row or a column: a line, such as a frame or an outline, kept
        // over a dither or a flat colour.
        {"WWWW", "NYNY", 0xFFFFFF},
        {"KNRN", "KRNR", 0x000000},
        {"DNNN", "DNNN", 0x404040},
        // Of two lines, the thinner; of two as thin, the brighter.
        {"NNNN", "NNNY", 0x000082},
        {"GGGG", "NNNN", 0x808080},
        {"YYYY", "NNNN", 0xFFFF00},
        {"MMMM", "MMMM", 0xFF00FF},
    };
    for (const Case& c : cases) {
        // The case in the lower right half cell of a 2x1 grid, the rest magenta.
        const std::string upper = std::string("MMMM") + c.upper;
        const std::string lower = std::string("MMMM") + c.lower;
        draw({"MMMMMMMM", "MMMMMMMM", upper.c_str(), lower.c_str()});
        const TtyLayout layout = {8, 4, 0, 0, 2, 1, -1};
        EXPECT_EQ(tty_half_cell_colour(&picture, &layout, 1, 1), c.expected)
            << c.upper << "/" << c.lower;
    }
}

TEST(TtyHalfCell, CoversItsOwnPixelsAndNoneOfItsNeighbours) {
    // At a pixel a half cell, each half cell is its pixel.
    draw({"KNYWR", "GBMCD"});
    const TtyLayout layout = {5, 2, 0, 0, 5, 1, -1};
    const char* rows[] = {"KNYWR", "GBMCD"};
    for (int half_row = 0; half_row < 2; half_row++) {
        for (int column = 0; column < 5; column++) {
            EXPECT_EQ(tty_half_cell_colour(&picture, &layout, column, half_row),
                      rgb_of(rows[half_row][column]))
                << "column " << column << ", half row " << half_row;
        }
    }
}

TEST(TtyCellPixel, PointsAtTheCentreOfTheCellOrTheNearestEdge) {
    struct Case {
        int terminal_columns;
        int terminal_rows;
        int column;
        int row;
        int32_t x;
        int32_t y;
    };
    const Case cases[] = {
        // Cells of 4x8 pixels.
        {160, 61, 0, 0, 2, 4},
        {160, 61, 27, 36, 110, 292},
        {160, 61, 159, 59, 638, 476},
        // Cells of 10x20 pixels from column 8.
        {80, 25, 8, 0, 5, 10},
        {80, 25, 71, 23, 635, 470},
        // Beside the picture: its edge.
        {80, 25, 7, 5, 0, 110},
        {80, 25, 72, 5, 639, 110},
        {80, 40, 10, 3, 84, 0},
        {80, 40, 10, 39, 84, 479},
    };
    for (const Case& c : cases) {
        const TtyLayout layout = tty_layout(c.terminal_columns, c.terminal_rows, 640, 480);
        int32_t x = -1;
        int32_t y = -1;
        tty_cell_pixel(&layout, c.column, c.row, &x, &y);
        EXPECT_EQ(x, c.x) << c.terminal_columns << "x" << c.terminal_rows << " cell " << c.column
                          << "," << c.row;
        EXPECT_EQ(y, c.y) << c.terminal_columns << "x" << c.terminal_rows << " cell " << c.column
                          << "," << c.row;
    }
}

TEST(TtyColours, FollowNoColourThenColourTermThenTheTerminal) {
    struct Case {
        const char* no_colour;
        const char* colour_term;
        int terminal_colours;
        TtyColours expected;
    };
    const Case cases[] = {
        {"1", "truecolor", 256, TtyColours::None},
        {"", "truecolor", 256, TtyColours::Direct}, // an empty NO_COLOR counts as unset
        {nullptr, "24bit", 8, TtyColours::Direct},
        {nullptr, "truecolor", -1, TtyColours::None}, // a terminal without colours
        {nullptr, "yes", 256, TtyColours::Palette256},
        {nullptr, nullptr, 256, TtyColours::Palette256},
        {nullptr, nullptr, 88, TtyColours::Sixteen},
        {nullptr, nullptr, 16, TtyColours::Sixteen},
        {nullptr, nullptr, 8, TtyColours::Eight},
        {nullptr, nullptr, 2, TtyColours::None},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tty_colours_choose(c.no_colour, c.colour_term, c.terminal_colours), c.expected)
            << (c.no_colour ? c.no_colour : "unset") << ", "
            << (c.colour_term ? c.colour_term : "unset") << ", " << c.terminal_colours;
    }
}

TEST(TtyColours, NearestOfTheTerminalsPalettes) {
    struct Case {
        uint32_t rgb;
        int of_256;
        int of_16;
        int of_8;
    };
    const Case cases[] = {
        {0x000000, 16, 0, 0},
        {0xFFFFFF, 231, 15, 7},
        {0x5F87AF, 67, 8, 6},  // a colour of the cube
        {0x808080, 244, 8, 7}, // a grey of the ramp
        {0x000082, 18, 4, 4},
        {0xFF0000, 196, 9, 1},
        // As near to black as to dark grey and three dim colours: a grey, the brighter.
        {0x404040, 238, 8, 0},
        {0xAA5500, 130, 3, 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tty_nearest_256(c.rgb), c.of_256) << std::hex << c.rgb;
        EXPECT_EQ(tty_nearest_ansi(c.rgb, 16), c.of_16) << std::hex << c.rgb;
        EXPECT_EQ(tty_nearest_ansi(c.rgb, 8), c.of_8) << std::hex << c.rgb;
    }
}

TEST(TtyMouse, ReadsSgrAndClassicReports) {
    constexpr int ANY = -1;
    struct Case {
        const char* sgr;    // the text after Esc [ <, or null
        uint8_t classic[3]; // else the bytes after Esc [ M
        int ok;
        TtyMouseAction action;
        int button;
        int column;
        int row;
    };
    const Case cases[] = {
        {"0;10;5M", {}, 1, TtyMouseAction::Press, 0, 9, 4},
        {"0;10;5m", {}, 1, TtyMouseAction::Release, 0, 9, 4},
        {"2;300;200M", {}, 1, TtyMouseAction::Press, 2, 299, 199}, // past the classic limit
        {"32;11;5M", {}, 1, TtyMouseAction::Motion, 0, 10, 4},     // a drag
        {"35;1;1M", {}, 1, TtyMouseAction::Motion, ANY, 0, 0},     // no button held
        {"16;1;1M", {}, 1, TtyMouseAction::Press, 0, 0, 0},        // with Ctrl
        {"64;1;1M", {}, 0, TtyMouseAction::Press, 0, 0, 0},        // the wheel
        {"0;10M", {}, 0, TtyMouseAction::Press, 0, 0, 0},
        {"0;10;5", {}, 0, TtyMouseAction::Press, 0, 0, 0},
        {"0;10;5Mx", {}, 0, TtyMouseAction::Press, 0, 0, 0},
        {"0;0;5M", {}, 0, TtyMouseAction::Press, 0, 0, 0},
        {";1;1M", {}, 0, TtyMouseAction::Press, 0, 0, 0},
        {nullptr, {32, 42, 37}, 1, TtyMouseAction::Press, 0, 9, 4},
        {nullptr, {34, 33, 33}, 1, TtyMouseAction::Press, 2, 0, 0},
        {nullptr, {35, 255, 255}, 1, TtyMouseAction::Release, ANY, 222, 222},
        {nullptr, {64, 34, 33}, 1, TtyMouseAction::Motion, 0, 1, 0},
        {nullptr, {96, 33, 33}, 0, TtyMouseAction::Press, 0, 0, 0}, // the wheel
        {nullptr, {32, 32, 33}, 0, TtyMouseAction::Press, 0, 0, 0}, // column 0
        {nullptr, {31, 33, 33}, 0, TtyMouseAction::Press, 0, 0, 0},
    };
    for (const Case& c : cases) {
        TtyMouseReport report = {};
        const int ok =
            c.sgr ? tty_mouse_sgr(c.sgr, &report) : tty_mouse_classic(c.classic, &report);
        const std::string name = c.sgr ? c.sgr
                                       : std::to_string(c.classic[0]) + " " +
                                             std::to_string(c.classic[1]) + " " +
                                             std::to_string(c.classic[2]);
        ASSERT_EQ(ok, c.ok) << name;
        if (ok) {
            EXPECT_EQ(report.action, c.action) << name;
            EXPECT_EQ(report.button, c.button) << name;
            EXPECT_EQ(report.column, c.column) << name;
            EXPECT_EQ(report.row, c.row) << name;
        }
    }
}

TEST(TtyMouse, KeepsTheButtonsHeldAcrossReports) {
    struct Case {
        TtyMouseReport report;
        std::vector<StepKind> steps;
        int32_t x; // of the move, when there is one
        int32_t y;
    };
    const Case cases[] = {
        {{TtyMouseAction::Motion, -1, 27, 36}, {StepKind::Move}, 110, 292},
        // The press comes where the pointer is: no move.
        {{TtyMouseAction::Press, 0, 27, 36}, {StepKind::Down}, 0, 0},
        // The drag arrives as motion alone: the button stays held.
        {{TtyMouseAction::Motion, 0, 37, 44}, {StepKind::Move}, 150, 356},
        {{TtyMouseAction::Press, 0, 37, 44}, {}, 0, 0},
        {{TtyMouseAction::Press, 2, 38, 44}, {StepKind::Move, StepKind::RightDown}, 154, 356},
        {{TtyMouseAction::Release, 2, 38, 44}, {StepKind::RightUp}, 0, 0},
        {{TtyMouseAction::Release, 2, 38, 44}, {}, 0, 0},
        {{TtyMouseAction::Press, 2, 38, 44}, {StepKind::RightDown}, 0, 0},
        // The classic release names no button: every one held goes up.
        {{TtyMouseAction::Release, -1, 0, 0},
         {StepKind::Move, StepKind::Up, StepKind::RightUp},
         2,
         4},
        {{TtyMouseAction::Release, 0, 0, 0}, {}, 0, 0},
        {{TtyMouseAction::Press, 1, 0, 0}, {}, 0, 0}, // the middle button: the PC has none here
    };
    const TtyLayout layout = tty_layout(160, 61, 640, 480);
    HostPointer pointer = {};
    int index = 0;
    for (const Case& c : cases) {
        HostSteps taken = {};
        tty_mouse_steps(&pointer, &c.report, &layout, &taken);
        const HostStep* steps = taken.step;
        const int count = taken.count;
        ASSERT_EQ(count, static_cast<int>(c.steps.size())) << "report " << index;
        for (int i = 0; i < count; i++) {
            EXPECT_EQ(steps[i].kind, c.steps[static_cast<size_t>(i)])
                << "report " << index << ", step " << i;
        }
        if (count > 0 && steps[0].kind == StepKind::Move) {
            EXPECT_EQ(steps[0].x, c.x) << "report " << index;
            EXPECT_EQ(steps[0].y, c.y) << "report " << index;
        }
        index++;
    }
}

} // namespace
