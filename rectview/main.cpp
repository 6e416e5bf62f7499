// The viewer's entry: polls the keyboard, moves the second rectangle or switches the
// operation, and redraws after every key.
#include "rectview/rectview.h"

#include "dos/dos.h"

constexpr int KEY_NONE = 0;
constexpr int KEY_ESC = 27;
constexpr int KEY_SPACE = 32;
// Scan codes of the arrows; the plain keys H, K, M and P carry the same numbers and act
// alike, since only the number is kept.
constexpr int KEY_UP = 72;
constexpr int KEY_LEFT = 75;
constexpr int KEY_RIGHT = 77;
constexpr int KEY_DOWN = 80;

static void move_rect(Rect* rect, int32_t dx, int32_t dy) {
    rect->x1 += dx;
    rect->x2 += dx;
    rect->y1 += dy;
    rect->y2 += dy;
}

int dos::main() {
    const Rect first = {11, 7, 61, 19};
    Rect second = {65, 12, 70, 16};
    uint32_t mode = 1;
    draw_view(&first, &second, mode);

    for (;;) {
        int key = KEY_NONE;
        if (dos::kbhit()) {
            key = dos::getch();
            if (key == 0) {
                key = dos::getch();
            }
        }
        switch (key) {
        case KEY_NONE:
            continue;
        case KEY_ESC:
            return 0;
        case KEY_SPACE:
            mode ^= 1;
            break;
        case KEY_UP:
            move_rect(&second, 0, -1);
            break;
        case KEY_LEFT:
            move_rect(&second, -1, 0);
            break;
        case KEY_RIGHT:
            move_rect(&second, 1, 0);
            break;
        case KEY_DOWN:
            move_rect(&second, 0, 1);
            break;
        default:
            break;
        }
        draw_view(&first, &second, mode);
    }
}
