// The demo's picture loader (row order, byte order, a missing file, files that end early), and
// the start-up scene as the adapter holds it, pixel for pixel, against a model of its layout.
#include "bus_trace.h"
#include "demo_pixels.h"
#include "pc/pc.h"
#include "scene_helpers.h"
#include "test_seeds.h"
#include "windemo/windemo.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The picture file and the buffer, written out here rather than taken from the program.
constexpr uint32_t FILE_HEADER = 54;
constexpr uint32_t PIXEL_BYTES = 2359296;
static_assert(sizeof(picture) == PIXEL_BYTES);

// Pixel col of file row k (row 0 the bottom one) encodes both numbers, so that any
// misplaced row or pixel shows.
uint32_t file_pixel(uint32_t k, uint32_t col) {
    return (k << 10) | col;
}

// A 1024x768 24-bit file with a proper header, cut to `size` bytes.
std::vector<uint8_t> bitmap_file(size_t size) {
    std::vector<uint8_t> bytes(FILE_HEADER + PIXEL_BYTES);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
        }
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put32(2, static_cast<uint32_t>(bytes.size()));
    put32(10, FILE_HEADER);
    put32(14, 40);
    put32(18, WIDTH);
    put32(22, HEIGHT);
    bytes[26] = 1;
    bytes[28] = 24;
    put32(34, PIXEL_BYTES);
    for (uint32_t k = 0; k < HEIGHT; ++k) {
        for (uint32_t col = 0; col < WIDTH; ++col) {
            uint32_t v = file_pixel(k, col);
            size_t at = FILE_HEADER + k * ROW_BYTES + col * 3;
            bytes[at] = static_cast<uint8_t>(v);           // blue
            bytes[at + 1] = static_cast<uint8_t>(v >> 8);  // green
            bytes[at + 2] = static_cast<uint8_t>(v >> 16); // red
        }
    }
    bytes.resize(size);
    return bytes;
}

// Loads the picture from a file holding bytes. Suites of several build trees may run at
// once, so each process writes a file of its own, and removes it.
void load_bytes(const char* name, const std::vector<uint8_t>& bytes) {
    const std::string path = testing::TempDir() + std::to_string(getpid()) + "_" + name;
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    load_bmp(path.c_str());
    std::remove(path.c_str());
}

TEST(LoadBmp, MissingFileLeavesThePictureAlone) {
    picture.fill(0x5A);
    load_bmp("/nonexistent/vinca.bmp");
    for (size_t i = 0; i < picture.size(); ++i) {
        ASSERT_EQ(picture[i], 0x5A) << "byte " << i;
    }
}

TEST(LoadBmp, FileRowsBecomeTopDownRows) {
    std::vector<uint8_t> bytes = bitmap_file(FILE_HEADER + PIXEL_BYTES);
    // The first pixel of the file, and a pure red pixel at file row 5, column 7.
    const uint8_t first[3] = {0x12, 0x34, 0x56};
    std::copy_n(first, 3, bytes.begin() + FILE_HEADER);
    const uint8_t red[3] = {0x00, 0x00, 0xFF};
    std::copy_n(red, 3, bytes.begin() + FILE_HEADER + 5 * ROW_BYTES + 7 * 3);
    load_bytes("full.bmp", bytes);

    // The top-left picture pixel is the first pixel of the last file row: 767 << 10.
    EXPECT_EQ(picture[0], 0x00);
    EXPECT_EQ(picture[1], 0xFC);
    EXPECT_EQ(picture[2], 0x0B);
    // The first file pixel lands at 767 * 3072 = 2,356,224.
    EXPECT_EQ(picture[2356224], 0x12);
    EXPECT_EQ(picture[2356225], 0x34);
    EXPECT_EQ(picture[2356226], 0x56);
    // Red is stored as read, 00 00 FF, which is the colour 0xFF0000.
    size_t at = (767 - 5) * ROW_BYTES + 7 * 3;
    EXPECT_EQ(picture[at], 0x00);
    EXPECT_EQ(picture[at + 1], 0x00);
    EXPECT_EQ(picture[at + 2], 0xFF);
    EXPECT_EQ(picture_pixel(767 - 5, 7), 0xFF0000u);

    for (uint32_t row = 0; row < HEIGHT; ++row) {
        const uint8_t* file_row = bytes.data() + FILE_HEADER + (767 - row) * ROW_BYTES;
        const uint8_t* picture_row = picture.data() + row * ROW_BYTES;
        ASSERT_TRUE(std::equal(file_row, file_row + ROW_BYTES, picture_row))
            << "picture row " << row;
    }
}

TEST(LoadBmp, ShortFileFillsWhatItHolds) {
    struct Case {
        const char* name;
        size_t size;
        uint32_t whole_rows; // file rows that arrive complete, bottom first
        uint32_t part_bytes; // bytes of the next row
    };
    const Case cases[] = {
        {"shorter than the header", 20, 0, 0},
        {"header only", FILE_HEADER, 0, 0},
        {"one row", FILE_HEADER + ROW_BYTES, 1, 0},
        {"one row and a half", FILE_HEADER + ROW_BYTES + 1536, 1, 1536},
        {"all but the last byte", FILE_HEADER + PIXEL_BYTES - 1, 767, 3071},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        picture.fill(0x5A); // a file that opens clears what was there before
        load_bytes("short.bmp", bitmap_file(c.size));
        std::vector<uint8_t> expected(PIXEL_BYTES, 0);
        std::vector<uint8_t> file = bitmap_file(FILE_HEADER + PIXEL_BYTES);
        for (uint32_t k = 0; k <= c.whole_rows && k < HEIGHT; ++k) {
            uint32_t bytes = k < c.whole_rows ? ROW_BYTES : c.part_bytes;
            std::copy_n(file.begin() + FILE_HEADER + k * ROW_BYTES, bytes,
                        expected.begin() + (767 - k) * ROW_BYTES);
        }
        size_t first_difference = 0;
        while (first_difference < PIXEL_BYTES &&
               picture[first_difference] == expected[first_difference]) {
            ++first_difference;
        }
        EXPECT_EQ(first_difference, PIXEL_BYTES) << "first wrong byte";
    }
}

// --- The start-up scene ---

std::vector<uint8_t> screen_indices() {
    return screen_area({0, 0, 639, 479});
}

// The start-up screen under the pointer, from the top of the stacking order down.
uint32_t expected_index(int32_t x, int32_t y) {
    static const std::array<Colour, 16> colours = {
        0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0x808080,
        0x404040, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};
    if (contains({120, 120, 443, 379}, x, y)) {
        if (contains({122, 122, 441, 377}, x, y)) {
            int i = (y - 122) / 16;
            return text_pixel(x, y, 122, 122 + 16 * i, "0123456789 -- ABCDEFGHIJKLMNOPQRSTUVWXYZ",
                              colours[i], colours[i ^ 7]);
        }
        return solid(x, y, 0x404040);
    }
    if (contains({100, 100, 399, 299}, x, y)) {
        if (contains({102, 120, 397, 297}, x, y)) {
            return view_pixel(x, y, 102, 120);
        }
        if (contains({102, 102, 397, 117}, x, y)) {
            return text_pixel(x, y, 102, 102, "\xF9 vinca.bmp \xF9", 0x000080, 0x00FFFF);
        }
        return solid(x, y, 0xFFFFFF);
    }
    if (contains({330, 200, 629, 399}, x, y)) {
        return view_pixel(x, y, 330, 200);
    }
    if (contains({50, 50, 349, 249}, x, y)) {
        return view_pixel(x, y, 50, 50);
    }
    if (contains({16, 16, 31, 31}, x, y)) {
        return solid(x, y, 0xFFFF00);
    }
    if (contains({16, 48, 31, 63}, x, y)) {
        return solid(x, y, 0x808080);
    }
    return solid(x, y, 0x000080);
}

Screen screen;
Desktop desktop;

void start_up() {
    pc_reset();
    screen = {};
    desktop = {};
    const DisplayConfig config = {&screen, 640, 480, 4, {640, 480, 0, 0}};
    ASSERT_EQ(desktop_init(&desktop, &config), 1);
    demo_scene_build(&desktop);
}

void expect_start_up_screen() {
    std::vector<uint8_t> expected;
    for (int32_t y = 0; y < 480; ++y) {
        for (int32_t x = 0; x < 640; ++x) {
            expected.push_back(static_cast<uint8_t>(expected_index(x, y)));
        }
    }
    draw_pointer(&expected, 640, {0, 0, 639, 479}, 320, 240);
    const std::vector<uint8_t> seen = screen_indices();
    int wrong = 0;
    for (size_t i = 0; i < seen.size(); ++i) {
        if (seen[i] != expected[i] && ++wrong <= 10) {
            ADD_FAILURE() << "(" << i % 640 << ", " << i / 640 << "): index " << int{seen[i]}
                          << ", want " << int{expected[i]};
        }
    }
    EXPECT_EQ(wrong, 0) << "pixels wrong";
}

TEST(DemoScene, StartUpScreenPixelForPixel) {
    fill_test_picture();
    start_up();
    expect_start_up_screen();

    // A few pixels spelled out: navy, the yellow and the grey square, the window frames.
    const struct {
        const char* name;
        int32_t x, y;
        uint32_t index;
    } pixels[] = {
        {"background", 5, 5, 1},
        {"yellow square, top-left", 16, 16, 14},
        {"yellow square, bottom-right", 31, 31, 14},
        {"right of the yellow square", 32, 16, 1},
        {"grey square, top-left", 16, 48, 7},
        {"grey square, bottom-right", 31, 63, 7},
        {"where the grey square began", 48, 16, 1},
        {"picture window frame", 100, 100, 15},
        {"strip under the title", 110, 118, 15},
        {"title background after the text", 300, 110, 1},
        {"row 7 background", 441, 250, 7},
        {"row 0 background", 441, 125, 0},
    };
    for (const auto& p : pixels) {
        EXPECT_EQ(screen_index(p.x, p.y), p.index) << p.name;
    }
}

// Bottom to top, by their rectangles: the background; the yellow, then the grey square; the
// first view, the second view, the picture window, the colour window.
TEST(DemoScene, StackingOrderAfterStartUp) {
    start_up();
    const struct {
        int32_t layer;
        std::vector<Rect> nodes;
    } layers[] = {
        {0, {{0, 0, 639, 479}}},
        {1, {{16, 16, 31, 31}, {16, 48, 31, 63}}},
        {2, {{50, 50, 349, 249}, {330, 200, 629, 399}, {100, 100, 399, 299}, {120, 120, 443, 379}}},
    };
    for (const auto& l : layers) {
        SCOPED_TRACE(l.layer);
        const SceneNode* node = desktop.layer_bottom[l.layer];
        for (const Rect& r : l.nodes) {
            ASSERT_NE(node, nullptr);
            EXPECT_EQ(node->rect, r);
            EXPECT_EQ(node->hidden, 0u);
            node = node == desktop.layer_top[l.layer] ? nullptr : node->above;
        }
        EXPECT_EQ(node, nullptr) << "more nodes than expected";
    }
    EXPECT_EQ(desktop.layer_bottom[0]->movable, 0u) << "the background stays put";
    EXPECT_EQ(desktop.layer_top[3], nullptr);
    EXPECT_EQ(desktop.layer_top[4], nullptr);
}

// The colour window's frame, the background of row 8 and the glyphs of row 15 are dark grey:
// entry 7 where x + y is odd, 0 where it is even; entry 8 shows nowhere.
TEST(DemoScene, DarkGreyIsDitheredAndEntryEightUnused) {
    fill_test_picture();
    start_up();
    const Rect frame_parts[] = {
        {120, 120, 443, 121}, {120, 378, 443, 379}, {120, 120, 121, 379}, {442, 120, 443, 379}};
    for (const Rect& r : frame_parts) {
        for (int32_t y = r.y1; y <= r.y2; ++y) {
            for (int32_t x = r.x1; x <= r.x2; ++x) {
                ASSERT_EQ(screen_index(x, y), (x + y) % 2 ? 7u : 0u) << x << ", " << y;
            }
        }
    }
    // Row 8 (rows 250..265): the blank between "9" and "--" is all background.
    for (int32_t y = 250; y <= 265; ++y) {
        for (int32_t x = 202; x <= 209; ++x) {
            ASSERT_EQ(screen_index(x, y), (x + y) % 2 ? 7u : 0u) << x << ", " << y;
        }
    }
    // Row 15 (rows 362..377): every pixel is white or, on a glyph, dark grey.
    int glyph_pixels = 0;
    for (int32_t y = 362; y <= 377; ++y) {
        for (int32_t x = 122; x <= 441; ++x) {
            uint32_t index = screen_index(x, y);
            if (index != 15) {
                ASSERT_EQ(index, (x + y) % 2 ? 7u : 0u) << x << ", " << y;
                ++glyph_pixels;
            }
        }
    }
    EXPECT_GT(glyph_pixels, 300);
    std::vector<uint8_t> all = screen_indices();
    EXPECT_EQ(std::count(all.begin(), all.end(), 8), 0);
}

TEST(DemoScene, BlackPictureShowsTheDitherOfBlack) {
    picture.fill(0);
    start_up();
    expect_start_up_screen();
    // The loose view's strip above the picture window: 7 only where x mod 4 = 2, y mod 4 = 1.
    for (int32_t y = 50; y <= 99; ++y) {
        for (int32_t x = 50; x <= 349; ++x) {
            ASSERT_EQ(screen_index(x, y), (x % 4 == 2 && y % 4 == 1) ? 7u : 0u) << x << ", " << y;
        }
    }
}

// A window dragged away and back, and one hidden and shown again, leave every pixel as it
// was: each fragment repaints exactly what it showed before it was covered.
TEST(DemoScene, RepaintedFragmentsMatchTheFirstPaint) {
    fill_test_picture();
    start_up();
    std::vector<uint8_t> before = screen_indices();

    desktop.pointer_x = 110; // on the picture window, outside the colour window
    desktop.pointer_y = 110;
    SceneNode* picture_window = hit_test(&desktop);
    desktop.pointer_x = 200;
    desktop.pointer_y = 200;
    SceneNode* colour_window = hit_test(&desktop);
    desktop.pointer_x = 320;
    desktop.pointer_y = 240;
    ASSERT_NE(picture_window, nullptr);
    ASSERT_NE(colour_window, nullptr);
    EXPECT_EQ(picture_window->rect.x1, 100);
    EXPECT_EQ(colour_window->rect.x1, 120);

    node_move(&desktop, picture_window, 37, 23);
    EXPECT_NE(screen_indices(), before);
    node_move(&desktop, picture_window, -37, -23);
    EXPECT_EQ(screen_indices(), before);

    node_move(&desktop, colour_window, 150, -90);
    node_move(&desktop, colour_window, -150, 90);
    EXPECT_EQ(screen_indices(), before);

    node_hide(&desktop, colour_window);
    node_show(&desktop, colour_window);
    EXPECT_EQ(screen_indices(), before);
}

// A view's fragment painted from the kept plane bytes makes the bus operations of the blit
// it stands for, in every phase, on rows kept before or dithered now, the screen's edges
// included; a fragment beyond the kept part touches nothing and is left to the blit. A scene
// built again shows the picture as it is then, not the rows kept from the one before.
TEST(ViewPlanes, PaintAsTheBlitDoes) {
    fill_test_picture();
    start_up();
    for (const uint32_t seed : test_seeds(1)) {
        SCOPED_TRACE(seed_note(seed));
        std::mt19937 random(seed);
        for (int round = 0; round < 300 && !testing::Test::HasFailure(); ++round) {
            const auto x = static_cast<int32_t>(random() % 760) - 100;
            const auto y = static_cast<int32_t>(random() % 600) - 100;
            const bool beyond = random() % 8 == 0;
            const auto width = static_cast<int32_t>(1 + random() % (beyond ? 340 : 300));
            const auto height = static_cast<int32_t>(1 + random() % (beyond ? 240 : 200));
            const Rect view = {x, y, x + width - 1, y + height - 1};
            const Rect fragment = random_rect(random, view, 340);
            SCOPED_TRACE("round " + std::to_string(round) + ": view " + show(view) + ", fragment " +
                         show(fragment));
            int painted = -1;
            const auto kept =
                trace_of([&] { painted = view_planes_paint(&screen, &view, &fragment); });
            const auto blitted = trace_of([&] {
                blit_image(&screen, fragment.x1, fragment.y1, picture.data(), 24, WIDTH, HEIGHT,
                           static_cast<uint32_t>(fragment.x1 - view.x1) + VIEW_X,
                           static_cast<uint32_t>(fragment.y1 - view.y1) + VIEW_Y,
                           static_cast<uint32_t>(fragment.x2 - view.x1) + VIEW_X,
                           static_cast<uint32_t>(fragment.y2 - view.y1) + VIEW_Y);
            });
            if (fragment.x2 - view.x1 >= 300 || fragment.y2 - view.y1 >= 200) {
                EXPECT_EQ(painted, 0);
                EXPECT_TRUE(kept.empty());
            } else {
                EXPECT_EQ(painted, 1);
                EXPECT_EQ(kept, blitted);
            }
        }
    }
    picture.fill(0);
    start_up();
    expect_start_up_screen();
}

} // namespace
