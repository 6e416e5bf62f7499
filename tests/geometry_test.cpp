// Rectangle algebra: the side-code table, the boundary cases, and a random property check.
#include "geometry/geometry.h"
#include "test_seeds.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// Corners are compared as stored, so a rectangle with reversed corners is not equal to its sorted
// form.
bool operator==(const Rect& a, const Rect& b) {
    return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2;
}

std::string show(const Rect& r) {
    return "(" + std::to_string(r.x1) + ", " + std::to_string(r.y1) + ", " + std::to_string(r.x2) +
           ", " + std::to_string(r.y2) + ")";
}

// One row of the table. Corners are inclusive, so (0, 0, 9, 9) is ten cells each way. The side
// codes add 1 for a piece on top, 2 for bottom, 4 for left and 8 for right.
struct SubtractCase {
    const char* name;
    Rect a;
    Rect b;
    // In the order they must come out: top, left, right, bottom. Top and bottom take the full
    // width of a, left and right only the rows shared with b. For b = (2, 2, 5, 5) that is rows 0
    // to 1, then columns 0 to 1 and 6 to 9 of rows 2 to 5, then rows 6 to 9.
    std::vector<Rect> pieces;
};

// a = (0, 0, 9, 9) throughout but for the single-cell rows; b is placed so that each
// side code comes up once, plus the boundary cases.
const SubtractCase subtract_cases[] = {
    {"code 0: b covers a", {0, 0, 9, 9}, {-1, -1, 10, 10}, {}},
    {"code 0: b equals a", {0, 0, 9, 9}, {0, 0, 9, 9}, {}},
    {"code 1: top", {0, 0, 9, 9}, {-1, 5, 10, 10}, {{0, 0, 9, 4}}},
    {"code 2: bottom", {0, 0, 9, 9}, {-1, -1, 10, 5}, {{0, 6, 9, 9}}},
    {"code 3: top, bottom", {0, 0, 9, 9}, {-1, 3, 10, 5}, {{0, 0, 9, 2}, {0, 6, 9, 9}}},
    {"code 4: left, shared column", {0, 0, 9, 9}, {9, 0, 19, 9}, {{0, 0, 8, 9}}},
    {"code 5: top, left", {0, 0, 9, 9}, {4, 4, 10, 10}, {{0, 0, 9, 3}, {0, 4, 3, 9}}},
    {"code 6: bottom, left", {0, 0, 9, 9}, {4, -1, 10, 5}, {{0, 0, 3, 5}, {0, 6, 9, 9}}},
    {"code 7: top, bottom, left",
     {0, 0, 9, 9},
     {4, 3, 10, 5},
     {{0, 0, 9, 2}, {0, 3, 3, 5}, {0, 6, 9, 9}}},
    {"code 8: right", {0, 0, 9, 9}, {-1, -1, 5, 10}, {{6, 0, 9, 9}}},
    {"code 9: top, right", {0, 0, 9, 9}, {-1, 4, 5, 10}, {{0, 0, 9, 3}, {6, 4, 9, 9}}},
    {"code 10: covers the top-left corner",
     {0, 0, 9, 9},
     {-5, -5, 4, 4},
     {{5, 0, 9, 4}, {0, 5, 9, 9}}},
    {"code 11: top, bottom, right",
     {0, 0, 9, 9},
     {-1, 3, 5, 5},
     {{0, 0, 9, 2}, {6, 3, 9, 5}, {0, 6, 9, 9}}},
    {"code 12: crosses top to bottom", {0, 0, 9, 9}, {3, -2, 5, 12}, {{0, 0, 2, 9}, {6, 0, 9, 9}}},
    {"code 13: top, left, right",
     {0, 0, 9, 9},
     {3, 4, 5, 10},
     {{0, 0, 9, 3}, {0, 4, 2, 9}, {6, 4, 9, 9}}},
    {"code 14: bottom, left, right",
     {0, 0, 9, 9},
     {3, -1, 5, 5},
     {{0, 0, 2, 5}, {6, 0, 9, 5}, {0, 6, 9, 9}}},
    {"code 15: strictly inside",
     {0, 0, 9, 9},
     {2, 2, 5, 5},
     {{0, 0, 9, 1}, {0, 2, 1, 5}, {6, 2, 9, 5}, {0, 6, 9, 9}}},
    {"one column apart: disjoint", {0, 0, 9, 9}, {10, 0, 19, 9}, {{0, 0, 9, 9}}},
    {"single cell minus itself", {4, 4, 4, 4}, {4, 4, 4, 4}, {}},
    {"single cell minus a miss", {4, 4, 4, 4}, {5, 4, 6, 6}, {{4, 4, 4, 4}}},
};

TEST(RectSubtract, SideCodeTableAndEdgeCases) {
    // A marker that matches no expected piece, so any write to an entry shows.
    const Rect untouched = {111, 222, 333, 444};
    for (const SubtractCase& c : subtract_cases) {
        Rect out[4] = {untouched, untouched, untouched, untouched};
        const int n = rect_subtract(&c.a, &c.b, out);
        // Has to stop the test on a mismatch, because the loop below indexes the expected pieces
        // up to n.
        ASSERT_EQ(n, static_cast<int>(c.pieces.size())) << c.name;
        for (int i = 0; i < n; ++i) {
            EXPECT_TRUE(out[i] == c.pieces[i])
                << c.name << ": piece " << i << " is " << show(out[i]);
        }
        // Entries past the count must be left alone: code 4 returns one piece, so the last three
        // must still hold the marker.
        for (int i = n; i < 4; ++i) {
            EXPECT_TRUE(out[i] == untouched) << c.name << ": entry " << i << " was written";
        }
    }
}

TEST(RectSubtract, OutputMayBeTheSecondRectangle) {
    const Rect a = {0, 0, 9, 9};
    // The first piece lands on b itself, so b's corners must be read before anything is written.
    // The bottom piece starts at row 5 + 1 = 6; taken from the overwritten b, whose y2 is then 1,
    // it would start at row 2.
    Rect out[4] = {{2, 2, 5, 5}};
    ASSERT_EQ(rect_subtract(&a, &out[0], out), 4);
    EXPECT_TRUE(out[0] == (Rect{0, 0, 9, 1}));
    EXPECT_TRUE(out[3] == (Rect{0, 6, 9, 9}));
}

TEST(RectIntersect, SharedEdgeOverlapsAndGapDoesNot) {
    const Rect a = {0, 0, 9, 9};
    const Rect touching = {9, 0, 19, 9};
    const Rect apart = {10, 0, 19, 9};
    Rect out = {7, 7, 7, 7};
    // Column 9 belongs to both rectangles, so the overlap is one column wide.
    ASSERT_EQ(rect_intersect(&a, &touching, &out), 1);
    EXPECT_TRUE(out == (Rect{9, 0, 9, 9}));
    // Restores the marker that the successful call overwrote.
    out = {7, 7, 7, 7};
    EXPECT_EQ(rect_intersect(&a, &apart, &out), 0);
    EXPECT_TRUE(out == (Rect{7, 7, 7, 7})) << "a failed intersection wrote its output";
    Rect inside = {2, 3, 4, 5};
    ASSERT_EQ(rect_intersect(&a, &inside, &inside), 1) << "out aliasing b";
    EXPECT_TRUE(inside == (Rect{2, 3, 4, 5}));
}

// Catches an intersection that takes the corners as ordered when they are not: the fields
// pass the overlap test as stored, and each span comes out low end first.
TEST(RectIntersect, CornersOutOfOrderAreSortedPerSpan) {
    struct Case {
        const char* name;
        Rect a;
        Rect b;
        Rect common;
    };
    // In the first row the larger x1 is 9 and the smaller x2 is 0, a span of 9 to 0 that has to
    // come out as 0 to 9. The second row does the same with y.
    const Case cases[] = {
        {"columns of a reversed", {9, 0, 0, 9}, {0, 0, 9, 9}, {0, 0, 9, 9}},
        {"rows of b reversed", {0, 0, 9, 9}, {2, 9, 5, 0}, {2, 0, 5, 9}},
    };
    for (const Case& c : cases) {
        Rect out = {};
        ASSERT_EQ(rect_intersect(&c.a, &c.b, &out), 1) << c.name;
        EXPECT_TRUE(out == c.common) << c.name << ": " << show(out);
    }
}

TEST(RectBounds, SmallestRectangleHoldingBoth) {
    Rect a = {5, -3, 9, 2};
    const Rect b = {-1, 0, 6, 7};
    // The output is also the first input. Each rectangle supplies two sides of the result: b gives
    // x1 = -1 and y2 = 7, a gives y1 = -3 and x2 = 9.
    rect_bounds(&a, &b, &a);
    EXPECT_TRUE(a == (Rect{-1, -3, 9, 7}));
}

// Pieces are disjoint, inside a, and together exactly a minus b, counted cell by cell.
TEST(RectSubtract, RandomPairsCoverExactlyTheDifference) {
    auto inside = [](const Rect& r, int32_t x, int32_t y) {
        return r.x1 <= x && x <= r.x2 && r.y1 <= y && y <= r.y2;
    };
    for (const uint32_t seed : test_seeds(1)) {
        SCOPED_TRACE(seed_note(seed));
        std::mt19937 random(seed);
        // The small range makes shared edges, nesting and single-cell spans common.
        std::uniform_int_distribution<int32_t> coordinate(-4, 20);
        auto random_rect = [&] {
            int32_t x1 = coordinate(random), x2 = coordinate(random);
            int32_t y1 = coordinate(random), y2 = coordinate(random);
            return Rect{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
        };
        for (int round = 0; round < 5000; ++round) {
            const Rect a = random_rect(), b = random_rect();
            Rect out[4];
            const int n = rect_subtract(&a, &b, out);
            // Keeps the loop below from reading past the end of out.
            ASSERT_LE(n, 4);
            // The grid reaches one cell beyond the coordinate range on every side, so a piece that
            // spills over a's edge is noticed.
            for (int32_t y = -5; y <= 21; ++y) {
                for (int32_t x = -5; x <= 21; ++x) {
                    int covering = 0;
                    for (int i = 0; i < n; ++i) {
                        covering += inside(out[i], x, y);
                    }
                    const int expected = inside(a, x, y) && !inside(b, x, y);
                    // Counting instead of only testing for cover lets one comparison find a hole
                    // (0 for 1), a spill (1 for 0) and overlapping pieces (2 for 1).
                    ASSERT_EQ(covering, expected)
                        << show(a) << " minus " << show(b) << " at (" << x << ", " << y << ")";
                }
            }
        }
    }
}

} // namespace
