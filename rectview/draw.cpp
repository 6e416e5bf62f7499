// The viewer's picture: two rectangles of digits and, over them, the result of the operation.
#include "rectview/rectview.h"

#include "dos/dos.h"

constexpr int BLACK = 0;
constexpr int BLUE = 1;
constexpr int GREEN = 2;
constexpr int RED = 4;
constexpr int LIGHT_GREY = 7;

// Every cell gets its own gotoxy and its own one-character cprintf, rows outer and columns
// inner, so that a later fill overwrites an earlier one cell by cell.
static void fill_cells(const Rect* area, const char* digit) {
    for (int32_t y = area->y1; y <= area->y2; y++) {
        for (int32_t x = area->x1; x <= area->x2; x++) {
            dos::gotoxy(x, y);
            dos::cprintf("%s", digit);
        }
    }
}

void draw_view(const Rect* first, const Rect* second, uint32_t mode) {
    dos::textbackground(BLACK);
    dos::textcolor(LIGHT_GREY);
    dos::clrscr();
    if (mode) {
        dos::cprintf("Red 3s area is intersection of Blue 1s and Green 2s. Use <Space> to "
                     "toggle.\r\n");
    } else {
        dos::cprintf("Red 3s area is Blue 1s minus Green 2s. Use <Space> to toggle.\r\n");
    }
    dos::cprintf("Use arrow keys to move Green 2s around. <Esc> quits...\r\n");

    dos::textbackground(BLACK);
    dos::textcolor(BLUE);
    fill_cells(first, "1");

    dos::textbackground(BLACK);
    dos::textcolor(GREEN);
    fill_cells(second, "2");

    Rect pieces[4];
    int count;
    if (mode) {
        count = rect_intersect(first, second, pieces);
    } else {
        count = rect_subtract(first, second, pieces);
    }
    dos::textbackground(BLACK);
    dos::textcolor(RED);
    for (int i = 0; i < count; i++) {
        fill_cells(&pieces[i], "3");
    }

    dos::textbackground(BLACK);
    dos::textcolor(LIGHT_GREY);
}
