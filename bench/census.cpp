// The census: how many pixels were handed out to be painted, and how many of them were
// distinct within each frame. Only what lies on the screen counts.
#include "bench/desk.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

struct Census {
    bool counting;
    uint64_t handed_pixels;
    uint64_t distinct_pixels;
    std::array<uint8_t, SCREEN_WIDTH * SCREEN_HEIGHT> marks; // 1: handed in this frame
};

Census census;

} // namespace

void census_begin() {
    census.counting = true;
    census.handed_pixels = 0;
    census.distinct_pixels = 0;
    census.marks.fill(0);
}

void census_count(const Rect* fragment) {
    const Rect screen = {0, 0, SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1};
    Rect on_screen;
    if (!census.counting || rect_intersect(fragment, &screen, &on_screen) == 0) {
        return;
    }
    const auto width = static_cast<size_t>(on_screen.x2 - on_screen.x1 + 1);
    for (int32_t y = on_screen.y1; y <= on_screen.y2; ++y) {
        std::memset(&census.marks[y * SCREEN_WIDTH + on_screen.x1], 1, width);
    }
    census.handed_pixels += width * static_cast<uint64_t>(on_screen.y2 - on_screen.y1 + 1);
}

void census_end_frame() {
    census.distinct_pixels +=
        static_cast<uint64_t>(std::count(census.marks.begin(), census.marks.end(), uint8_t{1}));
    census.marks.fill(0);
}

CensusCounts census_end() {
    census.counting = false;
    return {census.handed_pixels, census.distinct_pixels};
}

void census_watch(Desktop*, SceneNode*, const Rect* fragment) {
    census_count(fragment);
}
