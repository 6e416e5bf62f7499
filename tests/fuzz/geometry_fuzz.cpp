// The rectangle algebra over the whole 32-bit coordinate range: the pieces of a difference
// are disjoint, inside the first rectangle, outside the second, and add up to its area
// without the intersection; the intersection and bounds agree with both operands.
#include "geometry/geometry.h"
#include "tests/fuzz/fuzz_input.h"

#include <algorithm>

// Areas reach 2^64 cells.
__extension__ typedef __int128 Area;

static Rect read_rect(FuzzInput* input) {
    const auto x1 = static_cast<int32_t>(fuzz_u32(input));
    const auto y1 = static_cast<int32_t>(fuzz_u32(input));
    const auto x2 = static_cast<int32_t>(fuzz_u32(input));
    const auto y2 = static_cast<int32_t>(fuzz_u32(input));
    return {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

static Area area(const Rect& r) {
    return (Area(r.x2) - r.x1 + 1) * (Area(r.y2) - r.y1 + 1);
}

static bool same(const Rect& a, const Rect& b) {
    return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2;
}

static bool contains(const Rect& outer, const Rect& inner) {
    return outer.x1 <= inner.x1 && outer.y1 <= inner.y1 && inner.x2 <= outer.x2 &&
           inner.y2 <= outer.y2;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input = {data, size};
    const Rect a = read_rect(&input);
    const Rect b = read_rect(&input);

    Rect common = {};
    const int overlap = rect_intersect(&a, &b, &common);
    Rect common_reversed = {};
    fuzz_check(rect_intersect(&b, &a, &common_reversed) == overlap);
    if (overlap) {
        fuzz_check(same(common, common_reversed) && contains(a, common) && contains(b, common));
    }

    Rect bounds;
    rect_bounds(&a, &b, &bounds);
    fuzz_check(contains(bounds, a) && contains(bounds, b));

    Rect pieces[4];
    const int count = rect_subtract(&a, &b, pieces);
    fuzz_check(count >= 0 && count <= 4);
    Area covered = 0;
    for (int i = 0; i < count; ++i) {
        Rect unused;
        fuzz_check(pieces[i].x1 <= pieces[i].x2 && pieces[i].y1 <= pieces[i].y2);
        fuzz_check(contains(a, pieces[i]));
        fuzz_check(rect_intersect(&pieces[i], &b, &unused) == 0);
        for (int j = 0; j < i; ++j) {
            fuzz_check(rect_intersect(&pieces[i], &pieces[j], &unused) == 0);
        }
        covered += area(pieces[i]);
    }
    fuzz_check(covered == area(a) - (overlap ? area(common) : 0));
    return 0;
}
