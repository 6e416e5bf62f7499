// Inclusive integer rectangles: bounds, intersection and difference.
// Coordinates are whatever the caller counts in (screen pixels, text cells); both corners
// belong to a rectangle, rows grow downwards, and there is no empty rectangle value.
#pragma once

#include <algorithm>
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
    return b->y1 <= a->y2 && a->y1 <= b->y2 && a->x1 <= b->x2 && b->x1 <= a->x2;
}

// The overlap of the closed ranges [a1, a2] and [b1, b2], each taken in ascending order,
// written low end first. Only called when a1 <= b2 and b1 <= a2.
inline void rect_range_overlap(int32_t a1, int32_t a2, int32_t b1, int32_t b2, int32_t* low_out,
                               int32_t* high_out) {
    // Ranges already in order need no sorting: the larger low end cannot pass the smaller
    // high end.
    if (a1 <= a2 && b1 <= b2) {
        *low_out = std::max(a1, b1);
        *high_out = std::min(a2, b2);
        return;
    }
    const int32_t low = std::max(std::min(a1, a2), std::min(b1, b2));
    const int32_t high = std::min(std::max(a1, a2), std::max(b1, b2));
    *low_out = std::min(low, high);
    *high_out = std::max(low, high);
}

// 1 and the common rectangle in out when a and b share a cell; 0 and out untouched when not.
// out may be a or b.
inline int rect_intersect(const Rect* a, const Rect* b, Rect* out) {
    if (!rect_overlaps(a, b)) {
        return 0;
    }
    Rect common;
    rect_range_overlap(a->x1, a->x2, b->x1, b->x2, &common.x1, &common.x2);
    rect_range_overlap(a->y1, a->y2, b->y1, b->y2, &common.y1, &common.y2);
    *out = common;
    return 1;
}

/*
 * The remainder of a outside b is cut into full-width bands above and below the
 * intersection i and, between them, at most one piece on each side of i: never into
 * full-height columns. Each side of a that i does not reach gives one piece, always in the
 * order top, left, right, bottom; the painter recurses into the pieces in this order, so it
 * fixes the order in which fragments reach their paint callbacks.
 */
// a minus b as 0 to 4 disjoint pieces written to out[0..n-1]; returns n. The pieces come
// in a fixed order: the full-width band above b, the piece left of b, the piece right of b,
// the full-width band below b. out must not overlap a; it may be b.
inline int rect_subtract(const Rect* a, const Rect* b, Rect out[4]) {
    Rect i;
    if (!rect_intersect(a, b, &i)) {
        out[0] = *a;
        return 1;
    }
    const Rect whole = *a; // out may alias b, never a; b is not read past this point
    int n = 0;
    if (i.y1 != whole.y1) {
        out[n++] = {whole.x1, whole.y1, whole.x2, i.y1 - 1};
    }
    if (i.x1 != whole.x1) {
        out[n++] = {whole.x1, i.y1, i.x1 - 1, i.y2};
    }
    if (i.x2 != whole.x2) {
        out[n++] = {i.x2 + 1, i.y1, whole.x2, i.y2};
    }
    if (i.y2 != whole.y2) {
        out[n++] = {whole.x1, i.y2 + 1, whole.x2, whole.y2};
    }
    return n;
}
