// The text console of the software PC: colours, clearing, cursor, carriage return and line
// feed, and what becomes of text off the 80x25 screen. Cells are read back from the
// adapter's text mode.
#include "pc/machine.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

using Screen = std::array<TextCell, TEXT_COLUMNS * TEXT_ROWS>;

Screen screen() {
    Screen cells;
    for (int row = 0; row < TEXT_ROWS; ++row) {
        for (int column = 0; column < TEXT_COLUMNS; ++column) {
            cells[row * TEXT_COLUMNS + column] = pc_text_cell(column, row);
        }
    }
    return cells;
}

// The first cell where two screens differ, or "" when they are the same.
std::string first_difference(const Screen& a, const Screen& b) {
    for (int i = 0; i < TEXT_COLUMNS * TEXT_ROWS; ++i) {
        if (a[i].character != b[i].character || a[i].attribute != b[i].attribute) {
            return "column " + std::to_string(i % TEXT_COLUMNS) + " row " +
                   std::to_string(i / TEXT_COLUMNS);
        }
    }
    return "";
}

// The characters of a 0-based row from a column on, n of them.
std::string row_text(int row, int column, int n) {
    std::string text;
    for (int i = 0; i < n; ++i) {
        text += static_cast<char>(pc_text_cell(column + i, row).character);
    }
    return text;
}

// A cleared screen in grey on black, filled with dots so that a blank written anywhere
// shows too.
class Console : public ::testing::Test {
  protected:
    void SetUp() override {
        pc_reset();
        dos::clrscr();
        for (int row = 1; row <= TEXT_ROWS; ++row) {
            dos::gotoxy(1, row);
            for (int column = 0; column < TEXT_COLUMNS; ++column) {
                dos::cprintf(".");
            }
        }
    }
};

TEST_F(Console, CellsAreCharacterAndAttributeBytesOfTheTextBuffer) {
    dos::textcolor(14);
    dos::textbackground(1);
    dos::gotoxy(3, 2); // column 2, row 1: offset (80 + 2) * 2
    dos::cprintf("A");
    EXPECT_EQ(bus_memory_read(0xB8000 + 164), 'A');
    EXPECT_EQ(bus_memory_read(0xB8000 + 165), 0x1E);
    EXPECT_EQ(pc_text_cell(2, 1).character, 'A');
    EXPECT_EQ(pc_text_cell(2, 1).attribute, 0x1E);
}

TEST_F(Console, ColoursMakeTheAttribute) {
    const struct {
        int foreground;
        int background;
        uint8_t attribute;
    } cases[] = {
        {7, 0, 0x07}, {4, 0, 0x04}, {1, 0, 0x01},       {2, 0, 0x02},  {15, 7, 0x7F},
        {0, 7, 0x70}, {9, 4, 0x49}, {128 + 1, 2, 0xA1}, {14, 9, 0x1E}, {16 + 3, 0, 0x03},
    };
    for (const auto& c : cases) {
        dos::textbackground(c.background);
        dos::textcolor(c.foreground);
        dos::gotoxy(1, 1);
        dos::cprintf("c");
        EXPECT_EQ(pc_text_cell(0, 0).attribute, c.attribute)
            << "textcolor " << c.foreground << ", textbackground " << c.background;
    }
}

TEST_F(Console, ColourChangesLeaveWrittenCellsAlone) {
    dos::textcolor(4);
    dos::gotoxy(10, 10);
    dos::cprintf("r");
    dos::textcolor(2);
    dos::textbackground(7);
    EXPECT_EQ(pc_text_cell(9, 9).attribute, 0x04);
}

TEST_F(Console, ClrscrBlanksInTheCurrentColoursAndHomesTheCursor) {
    dos::textbackground(1);
    dos::textcolor(14);
    dos::gotoxy(40, 20);
    dos::clrscr();
    for (const TextCell& cell : screen()) {
        ASSERT_EQ(cell.character, ' ');
        ASSERT_EQ(cell.attribute, 0x1E);
    }
    dos::cprintf("X");
    EXPECT_EQ(pc_text_cell(0, 0).character, 'X');
}

TEST_F(Console, CarriageReturnAndLineFeed) {
    dos::gotoxy(5, 3);
    EXPECT_EQ(dos::cprintf("ab\ncd\r\nef"), 9);
    EXPECT_EQ(row_text(2, 3, 4), ".ab.");
    EXPECT_EQ(row_text(3, 5, 4), ".cd."); // LF: one row down, same column
    EXPECT_EQ(row_text(4, 0, 3), "ef.");  // CR: back to column 1
}

TEST_F(Console, LinesEndingInCarriageReturnLineFeedStackUp) {
    dos::clrscr();
    dos::cprintf("Red 3s area.\r\n");
    dos::cprintf("Use keys.\r\n");
    dos::cprintf("*");
    EXPECT_EQ(row_text(0, 0, 13), "Red 3s area. ");
    EXPECT_EQ(row_text(1, 0, 10), "Use keys. ");
    EXPECT_EQ(row_text(2, 0, 2), "* ");
}

TEST_F(Console, FormatsItsArguments) {
    dos::gotoxy(1, 1);
    EXPECT_EQ(dos::cprintf("%d-%s%c", 42, "xy", '!'), 6);
    EXPECT_EQ(row_text(0, 0, 7), "42-xy!.");
}

// Every cell the program does not write stays as it was: the whole screen is compared,
// and no video write reaches the bus at all.
TEST_F(Console, OffScreenCursorWritesNothingAnywhere) {
    const struct {
        int column;
        int row;
    } positions[] = {
        {0, 1}, {1, 0}, {0, 0}, {81, 1}, {1, 26}, {81, 26}, {-5, -5}, {100000, 3}, {3, -100000},
    };
    for (const auto& p : positions) {
        SCOPED_TRACE("gotoxy(" + std::to_string(p.column) + ", " + std::to_string(p.row) + ")");
        const Screen before = screen();
        pc_counters_clear();
        dos::gotoxy(p.column, p.row);
        dos::cprintf("3");
        EXPECT_EQ(pc_counters().video_writes, 0u);
        EXPECT_EQ(first_difference(before, screen()), "");
    }
}

TEST_F(Console, CornerCellsAreOnTheScreen) {
    const struct {
        int column;
        int row;
    } corners[] = {{1, 1}, {80, 1}, {1, 25}, {80, 25}};
    for (const auto& p : corners) {
        dos::gotoxy(p.column, p.row);
        dos::cprintf("#");
        EXPECT_EQ(pc_text_cell(p.column - 1, p.row - 1).character, '#')
            << p.column << ", " << p.row;
    }
}

// Text runs on past the right edge and below the bottom row without wrapping or
// scrolling: what does not fit is left out.
TEST_F(Console, NoWrapAtTheRightEdgeAndNoScrollAtTheBottom) {
    const Screen before = screen();
    dos::gotoxy(79, 1);
    dos::cprintf("abcd");
    EXPECT_EQ(row_text(0, 77, 3), ".ab");
    EXPECT_EQ(row_text(1, 0, 3), "...");

    dos::gotoxy(1, 25);
    dos::cprintf("x\ny");
    EXPECT_EQ(row_text(24, 0, 2), "x.");

    Screen expected = before;
    expected[78].character = 'a';
    expected[79].character = 'b';
    expected[24 * TEXT_COLUMNS].character = 'x';
    EXPECT_EQ(first_difference(expected, screen()), "");
}

// The cursor counts on off the screen, so text entering from the left shows from the
// first column that is on it.
TEST_F(Console, TextEnteringFromTheLeftShowsWhereItLands) {
    dos::gotoxy(-1, 4);
    dos::cprintf("123");
    EXPECT_EQ(row_text(3, 0, 2), "3.");
    dos::gotoxy(2, 0);
    dos::cprintf("4\n5");
    EXPECT_EQ(row_text(0, 0, 4), "..5.");
}

} // namespace
