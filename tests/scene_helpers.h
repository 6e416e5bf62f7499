// What the scene and demo tests share: comparing, printing and measuring rectangles, random
// rectangles, the palette indices that the adapter's planes hold at screen pixels, and the
// pointer's arrow drawn into a picture of such indices.
#pragma once

#include "geometry/geometry.h"
#include "pc/pc.h"
#include "scene/scene.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <random>
#include <string>
#include <vector>

inline bool operator==(const Rect& a, const Rect& b) {
    return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2;
}

inline std::string show(const Rect& r) {
    return "(" + std::to_string(r.x1) + ", " + std::to_string(r.y1) + ", " + std::to_string(r.x2) +
           ", " + std::to_string(r.y2) + ")";
}

// How GoogleTest prints a Rect in a failed expectation.
inline void PrintTo(const Rect& r, std::ostream* out) {
    *out << show(r);
}

inline int64_t rect_area(const Rect& r) {
    return int64_t{r.x2 - r.x1 + 1} * (r.y2 - r.y1 + 1);
}

inline bool contains(const Rect& r, int32_t x, int32_t y) {
    return r.x1 <= x && x <= r.x2 && r.y1 <= y && y <= r.y2;
}

// A rectangle inside `inside`, at most max_size pixels wide and high.
inline Rect random_rect(std::mt19937& random, const Rect& inside, int32_t max_size) {
    const uint32_t room_x = static_cast<uint32_t>(inside.x2 - inside.x1 + 1);
    const uint32_t room_y = static_cast<uint32_t>(inside.y2 - inside.y1 + 1);
    const auto w = static_cast<int32_t>(1 + random() % std::min<uint32_t>(max_size, room_x));
    const auto h = static_cast<int32_t>(1 + random() % std::min<uint32_t>(max_size, room_y));
    const auto x = inside.x1 + static_cast<int32_t>(random() % (room_x + 1 - w));
    const auto y = inside.y1 + static_cast<int32_t>(random() % (room_y + 1 - h));
    return {x, y, x + w - 1, y + h - 1};
}

// --- The screen in mode 12h: 80 bytes a row in each of the four planes ---

inline uint32_t screen_index(int32_t x, int32_t y) {
    const uint32_t offset = static_cast<uint32_t>(y) * 80 + static_cast<uint32_t>(x) / 8;
    uint32_t index = 0;
    for (int p = 0; p < 4; ++p) {
        index |= ((pc_plane_byte(p, offset) >> (7 - x % 8)) & 1u) << p;
    }
    return index;
}

// Each bit of a plane byte spread to one byte, leftmost pixel first in memory.
inline const std::array<uint64_t, 256>& plane_byte_spread() {
    static const std::array<uint64_t, 256> table = [] {
        std::array<uint64_t, 256> spread{};
        for (uint32_t byte = 0; byte < 256; ++byte) {
            uint8_t pixels[8];
            for (int bit = 0; bit < 8; ++bit) {
                pixels[bit] = static_cast<uint8_t>((byte >> (7 - bit)) & 1);
            }
            std::memcpy(&spread[byte], pixels, 8);
        }
        return spread;
    }();
    return table;
}

// The palette indices of an area whose left edge and width are whole bytes, row by row;
// each plane byte is read once.
inline std::vector<uint8_t> screen_area(const Rect& area) {
    const std::array<uint64_t, 256>& spread = plane_byte_spread();
    const int32_t w = area.x2 - area.x1 + 1;
    std::vector<uint8_t> indices(static_cast<size_t>(w) * (area.y2 - area.y1 + 1), 0);
    uint8_t* out = indices.data();
    for (int32_t y = area.y1; y <= area.y2; ++y) {
        for (int32_t x = area.x1; x <= area.x2; x += 8, out += 8) {
            const uint32_t offset = static_cast<uint32_t>(y) * 80 + static_cast<uint32_t>(x) / 8;
            const uint64_t eight =
                spread[pc_plane_byte(0, offset)] | spread[pc_plane_byte(1, offset)] << 1 |
                spread[pc_plane_byte(2, offset)] << 2 | spread[pc_plane_byte(3, offset)] << 3;
            std::memcpy(out, &eight, 8);
        }
    }
    return indices;
}

// Draws the arrow of pointer_shape with its hot spot at (hot_x, hot_y) into a picture of
// palette indices that holds `area` row by row, `width` pixels a row: black is entry 0,
// white entry 15.
inline void draw_pointer(std::vector<uint8_t>* indices, int32_t width, const Rect& area,
                         int32_t hot_x, int32_t hot_y) {
    for (size_t at = 0; at < pointer_shape.size(); at += 3 + pointer_shape[at + 2]) {
        const int32_t y = hot_y + pointer_shape[at];
        for (int32_t i = 0; i < pointer_shape[at + 2]; ++i) {
            const int32_t x = hot_x + pointer_shape[at + 1] + i;
            if (contains(area, x, y)) {
                (*indices)[(y - area.y1) * width + (x - area.x1)] =
                    pointer_shape[at + 3 + i] == 0 ? 0 : 15;
            }
        }
    }
}
