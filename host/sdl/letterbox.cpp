// The letterbox: the picture's whole-number scale and place in the window, and the way
// back from a pointer position to a picture pixel.
#include "host/sdl/sdl.h"

// A window that is minimised may report no size; it counts as one point or pixel.
static int64_t at_least_one(int32_t length) {
    return length > 0 ? length : 1;
}

static int64_t floor_divide(int64_t numerator, int64_t denominator) {
    const int64_t quotient = numerator / denominator;
    return numerator % denominator != 0 && (numerator < 0) != (denominator < 0) ? quotient - 1
                                                                                : quotient;
}

static int64_t ceil_divide(int64_t numerator, int64_t denominator) {
    return -floor_divide(-numerator, denominator);
}

static int32_t fit_scale(Size area, Size picture) {
    const int64_t across = area.width / at_least_one(picture.width);
    const int64_t down = area.height / at_least_one(picture.height);
    const int64_t scale = across < down ? across : down;
    return scale > 1 ? static_cast<int32_t>(scale) : 1;
}

Letterbox letterbox_place(const WindowView* view) {
    Letterbox box;
    box.scale = fit_scale(view->drawable, view->picture);
    box.width = view->picture.width * box.scale;
    box.height = view->picture.height * box.scale;
    box.x = static_cast<int32_t>(floor_divide(view->drawable.width - box.width, 2));
    box.y = static_cast<int32_t>(floor_divide(view->drawable.height - box.height, 2));
    return box;
}

// One coordinate of a picture pixel, kept on the picture; 1 when it was on it.
static int keep_on_picture(int64_t position, int32_t length, int32_t* kept) {
    const int64_t last = length - 1;
    *kept = static_cast<int32_t>(position < 0 ? 0 : position > last ? last : position);
    return position >= 0 && position <= last;
}

int letterbox_pixel(const WindowView* view, int32_t x, int32_t y, int32_t* pixel_x,
                    int32_t* pixel_y) {
    const Letterbox box = letterbox_place(view);
    // A point covers drawable pixels from the one its top-left corner falls on.
    const int64_t drawable_x =
        floor_divide(int64_t{x} * view->drawable.width, at_least_one(view->window.width));
    const int64_t drawable_y =
        floor_divide(int64_t{y} * view->drawable.height, at_least_one(view->window.height));
    const int inside_x =
        keep_on_picture(floor_divide(drawable_x - box.x, box.scale), view->picture.width, pixel_x);
    const int inside_y =
        keep_on_picture(floor_divide(drawable_y - box.y, box.scale), view->picture.height, pixel_y);
    return inside_x && inside_y;
}

int32_t letterbox_largest_scale(const WindowView* view, Size usable) {
    const Size usable_pixels = {
        static_cast<int32_t>(int64_t{usable.width} * at_least_one(view->drawable.width) /
                             at_least_one(view->window.width)),
        static_cast<int32_t>(int64_t{usable.height} * at_least_one(view->drawable.height) /
                             at_least_one(view->window.height))};
    return fit_scale(usable_pixels, view->picture);
}

Size letterbox_window_size(const WindowView* view, int32_t scale) {
    const int64_t window_width = at_least_one(view->window.width);
    const int64_t window_height = at_least_one(view->window.height);
    const int64_t width = ceil_divide(int64_t{view->picture.width} * scale * window_width,
                                      at_least_one(view->drawable.width));
    const int64_t height = ceil_divide(int64_t{view->picture.height} * scale * window_height,
                                       at_least_one(view->drawable.height));
    return {static_cast<int32_t>(width > WINDOW_MINIMUM.width ? width : WINDOW_MINIMUM.width),
            static_cast<int32_t>(height > WINDOW_MINIMUM.height ? height : WINDOW_MINIMUM.height)};
}
