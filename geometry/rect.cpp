// Bounds of inclusive rectangles; intersection and difference are inline in geometry.h.
#include "geometry.h"

#include <algorithm>

void rect_bounds(const Rect* a, const Rect* b, Rect* out) {
    *out = {std::min(a->x1, b->x1), std::min(a->y1, b->y1), std::max(a->x2, b->x2),
            std::max(a->y2, b->y2)};
}
