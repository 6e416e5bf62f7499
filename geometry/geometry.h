// Inclusive integer rectangles: bounds, intersection and difference.
// Coordinates are whatever the caller counts in (screen pixels, text cells); both corners
// belong to a rectangle, rows grow downwards, and there is no empty rectangle value.
#pragma once

#include <cstdint>

struct Rect {
    int32_t x1;
    int32_t y1;
    int32_t x2;
    int32_t y2;
};

// The smallest rectangle holding both a and b. out may be a or b.
void rect_bounds(const Rect* a, const Rect* b, Rect* out);

// 1 when a and b share a cell, else 0; the test rect_intersect makes first.
inline int rect_overlaps(const Rect* a, const Rect* b) {
    return a->x1 <= b->x2 && b->x1 <= a->x2 && a->y1 <= b->y2 && b->y1 <= a->y2;
}

// 1 and the common rectangle in out when a and b share a cell; 0 and out untouched when not.
// out may be a or b.
int rect_intersect(const Rect* a, const Rect* b, Rect* out);

// a minus b as 0 to 4 disjoint pieces written to out[0..n-1]; returns n. The pieces come
// in a fixed order: the full-width band above b, the piece left of b, the piece right of b,
// the full-width band below b. out must not overlap a; it may be b.
int rect_subtract(const Rect* a, const Rect* b, Rect out[4]);
