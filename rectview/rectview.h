// The text-mode rectangle viewer: its drawing of the whole view.
// Rectangles are in console cells, column x and row y counted from 1 at the top-left as
// gotoxy takes them; both corners belong to a rectangle. Cells off the screen are left to
// the console.
#pragma once

#include "geometry/geometry.h"

#include <cstdint>

// Clears the screen and draws the mode line, the help line, first in blue 1s, second in
// green 2s, and over them in red 3s their intersection (mode non-zero) or first minus
// second (mode 0). Leaves the colours at light grey on black.
void draw_view(const Rect* first, const Rect* second, uint32_t mode);
