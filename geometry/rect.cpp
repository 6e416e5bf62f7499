// Bounds, intersection and difference of inclusive rectangles.
#include "geometry.h"

#include <algorithm>

void rect_bounds(const Rect* a, const Rect* b, Rect* out) {
    *out = {std::min(a->x1, b->x1), std::min(a->y1, b->y1), std::max(a->x2, b->x2),
            std::max(a->y2, b->y2)};
}

// The overlap of the closed ranges [a1, a2] and [b1, b2], each taken in ascending order,
// written low end first. Only called when the ranges overlap.
static void overlap(int32_t a1, int32_t a2, int32_t b1, int32_t b2, int32_t* low_out,
                    int32_t* high_out) {
    const int32_t low = std::max(std::min(a1, a2), std::min(b1, b2));
    const int32_t high = std::min(std::max(a1, a2), std::max(b1, b2));
    *low_out = std::min(low, high);
    *high_out = std::max(low, high);
}

int rect_intersect(const Rect* a, const Rect* b, Rect* out) {
    if (!rect_overlaps(a, b)) {
        return 0;
    }
    Rect common;
    overlap(a->x1, a->x2, b->x1, b->x2, &common.x1, &common.x2);
    overlap(a->y1, a->y2, b->y1, b->y2, &common.y1, &common.y2);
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
int rect_subtract(const Rect* a, const Rect* b, Rect out[4]) {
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
