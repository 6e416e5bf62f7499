// Inside the window host: where the picture goes in the window, and which picture pixel a
// pointer position is on. Pure arithmetic, so that it can be checked over a table of sizes.
//
// A window has two sizes: in points, the unit of pointer positions and window sizes, and
// in pixels, the unit of drawing (its drawable). They differ on HiDPI displays. The picture
// is drawn at a whole number of drawable pixels per picture pixel, the largest at which it
// fits, at least one, centred, with black bars around it. A picture larger than the
// drawable is shown at scale 1, centred, its edges cut.
#pragma once

#include <cstdint>

struct Size {
    int32_t width;
    int32_t height;
};

struct WindowView {
    Size window;   // points
    Size drawable; // pixels
    Size picture;  // the adapter's picture, in its pixels
};

// The picture's place in the drawable, in drawable pixels: left, top, width and height.
struct Letterbox {
    int32_t scale; // drawable pixels per picture pixel
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
};

// The smallest window, in points.
constexpr Size WINDOW_MINIMUM = {640, 480};

Letterbox letterbox_place(const WindowView* view);

// The picture pixel under the window point (x, y), which may lie outside the window while
// a button is held. 1: on the picture; 0: on a bar, and *pixel_x, *pixel_y are the nearest
// pixel of the picture's edge.
int letterbox_pixel(const WindowView* view, int32_t x, int32_t y, int32_t* pixel_x,
                    int32_t* pixel_y);

// The window size in points that shows view's picture at scale drawable pixels per
// picture pixel, for the ratio of drawable pixels to points that view's window has. Scale 0
// picks the largest at which the window fits into usable, in points, at least 1. Never
// smaller than WINDOW_MINIMUM.
Size letterbox_window_size(const WindowView* view, int32_t scale, Size usable);
