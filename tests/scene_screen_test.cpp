// The scene on the software PC's VGA: start-up, the pointer, the drag outline, and random
// operation sequences painted with the real primitives, every pixel compared with a
// reference compositor that paints the whole scene bottom up.
#include "pc/pc.h"
#include "reference_compositor.h"
#include "scene/scene.h"
#include "scene_boxes.h"
#include "scene_helpers.h"
#include "test_seeds.h"
#include "vga/vga.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// Palette indices as screen_index reads them back from the screen; the outline bars are expected
// in GREY.
constexpr uint8_t BLACK = 0, GREY = 7, WHITE = 15;

// The picture holds area's pixels row by row from its top-left corner. Only the number of
// mismatches is passed on; the text about the first one is dropped.
int count_differing(const std::vector<uint8_t>& expected, const Rect& area) {
    std::string first;
    return reference_differences(expected, area, &first);
}

// desktop keeps a pointer to screen, and its lists link nodes by address, so a Machine must stay
// where it was built. start_desktop therefore hands it out in a unique_ptr.
struct Machine {
    Screen screen{};
    Desktop desktop{};
};

// The machine is reset before the display is opened, so no test sees pixels left by another.
// EXPECT is used because the ASSERT macros can't be used in a function that returns a value.
std::unique_ptr<Machine> start_desktop() {
    pc_reset();
    auto m = std::make_unique<Machine>();
    DisplayConfig config{&m->screen, 640, 480, 4, {640, 480, 0, 0}};
    EXPECT_EQ(desktop_init(&m->desktop, &config), 1);
    return m;
}

TEST(SceneStartUp, RefusedDisplayLeavesTheLayersEmpty) {
    // Width, height and bits per pixel. Each set differs from the accepted 640 x 480 x 4 in at
    // least one value: depth, both sizes, height alone, width alone.
    const std::array<std::array<int32_t, 3>, 4> refused = {
        {{640, 480, 8}, {800, 600, 4}, {640, 400, 4}, {320, 480, 4}}};
    for (const auto& g : refused) {
        SCOPED_TRACE(std::to_string(g[0]) + "x" + std::to_string(g[1]) + "x" +
                     std::to_string(g[2]));
        pc_reset();
        Screen screen{};
        Desktop desktop{};
        DisplayConfig config{&screen, g[0], g[1], g[2], {1, 2, 3, 4}};
        EXPECT_EQ(desktop_init(&desktop, &config), 0);
        // The configuration is recorded even when the display is refused: extra[3] is the last of
        // the {1, 2, 3, 4} passed in.
        EXPECT_EQ(desktop.screen, &screen);
        EXPECT_EQ(desktop.width, static_cast<uint32_t>(g[0]));
        EXPECT_EQ(desktop.extra[3], 4u);
        for (int32_t l = 0; l < LAYER_COUNT; ++l) {
            EXPECT_EQ(desktop.layer_top[l], nullptr);
            EXPECT_EQ(desktop.layer_bottom[l], nullptr);
        }
        EXPECT_EQ(desktop.pointer_row_count, 0u);
        // The zeroed desktop gives layer 0 here, while a bar that had been set up would carry
        // OUTLINE_LAYER.
        EXPECT_EQ(desktop.outline[OUTLINE_RIGHT].layer, 0) << "outline left untouched";
        EXPECT_TRUE(pc_in_text_mode());
    }
}

TEST(SceneStartUp, BuildsThePointerAndTheHiddenOutline) {
    auto m = start_desktop();
    Desktop& d = m->desktop;
    // The pointer starts in the middle of the screen, at 640 / 2 and 480 / 2.
    EXPECT_EQ(d.pointer_x, 320);
    EXPECT_EQ(d.pointer_y, 240);
    ASSERT_EQ(d.pointer_row_count, 24u);
    const Rect tip = d.pointer_rows[0].node.rect;
    // Both corners of a Rect are inside it, so equal corners mean one pixel.
    EXPECT_EQ(tip, (Rect{320, 240, 320, 240}));
    EXPECT_EQ(d.pointer_rows[0].colours[0], 0x000000u);
    // Rows are stacked in table order, each above the one before, so the last row is the
    // uppermost.
    EXPECT_EQ(d.layer_top[POINTER_LAYER], &d.pointer_rows[23].node);
    EXPECT_EQ(d.layer_bottom[POINTER_LAYER], &d.pointer_rows[0].node);
    EXPECT_EQ(d.layer_top[OUTLINE_LAYER], &d.outline[OUTLINE_RIGHT]);
    EXPECT_EQ(d.layer_bottom[OUTLINE_LAYER], &d.outline[OUTLINE_TOP]);
    int in_layer_5 = 0;
    // The walk goes on to the end of the whole list instead of stopping where the layer changes,
    // so a count of 4 also shows that no node lies below the bars.
    for (SceneNode* n = d.layer_top[OUTLINE_LAYER]; n != nullptr; n = n->below) {
        EXPECT_NE(n->hidden, 0u);
        ++in_layer_5;
    }
    EXPECT_EQ(in_layer_5, 4);
    for (int32_t l = 0; l < OUTLINE_LAYER; ++l) {
        EXPECT_EQ(d.layer_top[l], nullptr);
    }
    // The pointer is all that was painted.
    std::vector<uint8_t> expected(640 * 480, BLACK);
    draw_pointer(&expected, 640, {0, 0, 639, 479}, 320, 240);
    EXPECT_EQ(count_differing(expected, {0, 0, 639, 479}), 0);
    // One right of the tip and two down falls on the middle of the arrow's third row, BWB.
    EXPECT_EQ(screen_index(321, 242), WHITE);
}

// The arrow, row by row, written out apart from the table it is built from.
TEST(ScenePointer, ShapeTableIsTheArrow) {
    struct Row {
        int32_t dy;
        int32_t dx;
        const char* pixels; // B black, W white
    };
    const Row rows[] = {
        {0, 0, "B"},         {1, 0, "BB"},         {2, 0, "BWB"},          {3, 0, "BWWB"},
        {4, 0, "BWWWB"},     {5, 0, "BWWWWB"},     {6, 0, "BWWWWWB"},      {7, 0, "BWWWWWWB"},
        {8, 0, "BWWWWWWWB"}, {9, 0, "BWWWWWWWWB"}, {10, 0, "BWWWWWWWWWB"}, {11, 0, "BWWWWWWBBBBB"},
        {12, 0, "BWWWBWWB"}, {13, 0, "BWWBBWWB"},  {14, 0, "BWB"},         {14, 5, "BWWB"},
        {15, 0, "BB"},       {15, 5, "BWWB"},      {16, 0, "B"},           {16, 6, "BWWB"},
        {17, 6, "BWWB"},     {18, 7, "BWWB"},      {19, 7, "BWWB"},        {20, 8, "BB"},
    };
    // The table is a flat run of records: dy, dx, the pixel count, then one colour per pixel. The
    // row {2, 0, "BWB"} becomes 2, 0, 3, 0x000000, 0xFFFFFF, 0x000000.
    std::vector<int32_t> words;
    for (const Row& row : rows) {
        const auto count = static_cast<int32_t>(std::strlen(row.pixels));
        words.insert(words.end(), {row.dy, row.dx, count});
        for (int32_t i = 0; i < count; ++i) {
            words.push_back(row.pixels[i] == 'B' ? 0x000000 : 0xFFFFFF);
        }
    }
    // This has to stop the test, because the loop below indexes pointer_shape by the size of
    // words.
    ASSERT_EQ(words.size(), pointer_shape.size());
    for (size_t i = 0; i < words.size(); ++i) {
        EXPECT_EQ(pointer_shape[i], words[i]) << "word " << i;
    }
}

TEST(ScenePointer, RebuildingRemovesTheOldRowsAndStopsAt64) {
    auto m = start_desktop();
    Desktop& d = m->desktop;
    Box background{};
    desktop_add(&d, box_init(&background, {0, 0, 639, 479}, 0, system_palette[3]));
    // 70 one-pixel records along a diagonal.
    std::vector<int32_t> table;
    // Each record is dy, dx, a count of 1 and a single white pixel, so record i lands i pixels
    // right of and below the pointer position.
    for (int32_t i = 0; i < 70; ++i) {
        table.insert(table.end(), {i, i, 1, static_cast<int32_t>(0xFFFFFF)});
    }
    // The length is given in words, not records: 70 records of 4 words are 280.
    pointer_build(&d, table.data(), static_cast<uint32_t>(table.size()));
    EXPECT_EQ(d.pointer_row_count, 64u);
    // Records 0 and 63 are the first and last that fit. Record 64 would land at (384, 304), where
    // the background's index 3 must still show.
    EXPECT_EQ(screen_index(320, 240), WHITE);
    EXPECT_EQ(screen_index(320 + 63, 240 + 63), WHITE);
    EXPECT_EQ(screen_index(320 + 64, 240 + 64), 3u) << "rows beyond the 64th are ignored";
    // This pixel was white in the old arrow and lies off the new diagonal, so only a repair of the
    // old rows can bring index 3 back.
    EXPECT_EQ(screen_index(321, 242), 3u) << "the old arrow is repaired";
    int32_t in_layer_6 = 0;
    // The background lies below the pointer in the same list, so the count has to stop at the
    // layer change as well as at the end.
    for (SceneNode* n = d.layer_top[POINTER_LAYER]; n != nullptr && n->layer == POINTER_LAYER;
         n = n->below) {
        ++in_layer_6;
    }
    EXPECT_EQ(in_layer_6, 64);
}

// Each move is checked over the whole screen: the arrow at its new place, every pixel of
// the old one that it left showing the background again, and nothing else disturbed.
TEST(ScenePointer, MovesLeaveNoTraceOfTheOldArrow) {
    auto m = start_desktop();
    Desktop& d = m->desktop;
    Box background{};
    desktop_add(&d, box_init(&background, {0, 0, 639, 479}, 0, system_palette[1]));
    struct Case {
        const char* name;
        int32_t dx;
        int32_t dy;
    };
    // The moves add up, each starting where the last one ended. x runs 320, 321, 318, 118, 635,
    // 635, 535 and y runs 240, 241, 241, 238, 388, 388, 470, 370. At 635 and at 470 part of the
    // arrow hangs off the screen.
    const Case cases[] = {
        {"one pixel down", 0, 1},       {"one pixel right", 1, 0},
        {"up and left by 3", -3, -3},   {"far away", -200, 150},
        {"to the right edge", 517, 0},  {"to the bottom-right corner", 0, 82},
        {"back on screen", -100, -100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t first_row_y = d.pointer_rows[0].node.rect.y1;
        pointer_move(&d, c.dx, c.dy);
        // Row 0 has no offset of its own, so it follows dy exactly, even when rows further down
        // leave the screen.
        EXPECT_EQ(d.pointer_rows[0].node.rect.y1, first_row_y + c.dy);
        std::vector<uint8_t> expected(640 * 480, 1);
        draw_pointer(&expected, 640, {0, 0, 639, 479}, d.pointer_x, d.pointer_y);
        EXPECT_EQ(count_differing(expected, {0, 0, 639, 479}), 0);
    }
    EXPECT_EQ(d.pointer_x, 535);
    EXPECT_EQ(d.pointer_y, 370);
}

TEST(SceneOutline, BarsLieInsideTheEdgesAndStayUnderThePointer) {
    auto m = start_desktop();
    Desktop& d = m->desktop;
    Box background{}, window{};
    desktop_add(&d, box_init(&background, {0, 0, 639, 479}, 0, system_palette[1]));
    desktop_add(&d, box_init(&window, {100, 100, 399, 299}, 2, system_palette[12]));
    pointer_move(&d, 99 - 320, 99 - 240); // the arrow over the top-left corner of the bars
    outline_show(&d, &window.node);
    const Rect expected[4] = {
        {100, 100, 399, 101}, {100, 298, 399, 299}, {100, 100, 101, 299}, {398, 100, 399, 299}};
    for (int i = 0; i < OUTLINE_BARS; ++i) {
        EXPECT_EQ(d.outline[i].rect, expected[i]) << "bar " << i;
        EXPECT_EQ(d.outline[i].hidden, 0u);
    }
    // Builds the expected picture in painting order: background 1, the window in 12 with grey bars
    // if asked for, then the pointer. The area must contain the whole window, since the index into
    // picture is not checked.
    const auto check_area = [](const Rect& area, bool bars, const char* when) {
        const int32_t w = area.x2 - area.x1 + 1;
        std::vector<uint8_t> picture((area.y2 - area.y1 + 1) * w, 1);
        for (int32_t y = 100; y <= 299; ++y) {
            for (int32_t x = 100; x <= 399; ++x) {
                const bool on_bar = x <= 101 || x >= 398 || y <= 101 || y >= 298;
                picture[(y - area.y1) * w + (x - area.x1)] = bars && on_bar ? GREY : 12;
            }
        }
        draw_pointer(&picture, w, area, 99, 99);
        EXPECT_EQ(count_differing(picture, area), 0) << when;
    };
    check_area({88, 88, 415, 311}, true, "outline shown");
    // The arrow's second row is BB, so the pixel one right and one down from (99, 99) is black
    // where the bars alone would give grey.
    EXPECT_EQ(screen_index(100, 100), BLACK) << "the pointer tip over the bars";
    outline_hide(&d);
    check_area({88, 88, 415, 311}, false, "outline hidden");
}

// --- Random sequences against the reference compositor ---

// Nodes live near the top-left corner, some partly off the screen; the pointer roams there.
constexpr Rect ARENA = {-16, -16, 199, 151};
// With its tip at (199, 151) the arrow reaches x 210 and y 171, so it still fits. The area starts
// at 0 because pixels off the screen can't be read back.
constexpr Rect COMPARED = {0, 0, 223, 175}; // the arena and a pointer at its corner
constexpr int TOPS = 14;
constexpr int CHILDREN = 3;

// The real desktop next to a model of its stacking order. The model holds pointers to the same
// nodes, so positions and hidden flags are shared and only the order is tracked separately. These
// addresses must not change while the scene is in use.
struct ScreenScene {
    Screen screen{};
    Desktop desktop{};
    Box background{};
    std::array<Box, TOPS> tops{};
    std::array<std::array<Box, CHILDREN>, TOPS> children{};
    // Whether each top is in the desktop at the moment; random_step keeps this in step with
    // layers.
    std::array<bool, TOPS> listed{};
    std::array<std::vector<SceneNode*>, LAYER_COUNT> layers; // the model, uppermost first
    bool outline_shown = false;
};

Colour random_colour(std::mt19937& random) {
    return system_palette[BOX_INDICES[random() % BOX_INDICES.size()]];
}

void build_scene(ScreenScene& s, std::mt19937& random) {
    pc_reset();
    DisplayConfig config{&s.screen, 640, 480, 4, {640, 480, 0, 0}};
    ASSERT_EQ(desktop_init(&s.desktop, &config), 1);
    // The rows were stacked from the first upwards, so each goes to the front of the model's list.
    // The outline bars follow the same rule.
    for (uint32_t r = 0; r < s.desktop.pointer_row_count; ++r) {
        s.layers[POINTER_LAYER].insert(s.layers[POINTER_LAYER].begin(),
                                       &s.desktop.pointer_rows[r].node);
    }
    for (SceneNode& bar : s.desktop.outline) {
        s.layers[OUTLINE_LAYER].insert(s.layers[OUTLINE_LAYER].begin(), &bar);
    }
    box_init(&s.background, {0, 0, 639, 479}, 0, random_colour(random));
    s.background.node.movable = 0;
    // random_step picks from tops alone, so the background stays at the back of layers[0] and
    // keeps its colour for the final check.
    desktop_add(&s.desktop, &s.background.node);
    s.layers[0].push_back(&s.background.node);
    // The pointer has to leave the middle of the screen: left there, it would lie outside COMPARED
    // and count as stray pixels.
    pointer_move(&s.desktop, 100 - s.desktop.pointer_x, 80 - s.desktop.pointer_y);
    for (int i = 0; i < TOPS; ++i) {
        Box& top = s.tops[i];
        const Rect r = random_rect(random, ARENA, 90);
        // Layers 0 to 5: nothing may lie over the pointer, whose rows draw themselves whole.
        const int32_t layer = static_cast<int32_t>(random() % 6);
        box_init(&top, r, layer, random_colour(random));
        top.node.hidden = random() % 5 == 0 ? 1 : 0;
        if (random() % 3 == 0) {
            // A window: a first child of its full size, then overlapping smaller ones.
            const int count = 1 + static_cast<int>(random() % CHILDREN);
            // Children join the tree only. The top alone goes to desktop_add and into the model,
            // so its children must be painted through it.
            for (int c = 0; c < count; ++c) {
                const Rect cr = c == 0 ? r : random_rect(random, r, 40);
                Box& child = s.children[i][c];
                node_add_child(&top.node, box_init(&child, cr, layer, random_colour(random)));
            }
        }
    }
}

// The model's layers bottom up, each from its lowest node.
int differing_pixels(const ScreenScene& s, std::string* first) {
    std::vector<const SceneNode*> bottom_up;
    for (const std::vector<SceneNode*>& layer : s.layers) {
        bottom_up.insert(bottom_up.end(), layer.rbegin(), layer.rend());
    }
    const std::vector<uint8_t> expected =
        reference_compose(bottom_up, COMPARED, box_row, s.desktop.pointer_x, s.desktop.pointer_y);
    return reference_differences(expected, COMPARED, first);
}

// Offsets that keep rect inside the arena.
void clamp_move(const Rect& r, int32_t* dx, int32_t* dy) {
    *dx = std::clamp(*dx, ARENA.x1 - r.x1, ARENA.x2 - r.x2);
    *dy = std::clamp(*dy, ARENA.y1 - r.y1, ARENA.y2 - r.y2);
}

// Makes one random change to the desktop and the same change to the model, and returns its
// description for the failure message. Every choice comes from random, so a seed repeats the whole
// sequence.
std::string random_step(ScreenScene& s, std::mt19937& random) {
    Desktop* d = &s.desktop;
    int32_t dx = static_cast<int32_t>(random() % 41) - 20;
    int32_t dy = static_cast<int32_t>(random() % 41) - 20;
    const uint32_t kind = random() % 10;
    if (kind == 0) {
        // Only the tip is held inside the arena; the rest of the arrow may reach past it.
        const Rect around = {d->pointer_x, d->pointer_y, d->pointer_x, d->pointer_y};
        clamp_move(around, &dx, &dy);
        pointer_move(d, dx, dy);
        return "pointer by " + std::to_string(dx) + ", " + std::to_string(dy);
    }
    if (kind == 1) {
        // A shown outline is hidden one time in three, moved one time in two and otherwise placed
        // around another top.
        if (s.outline_shown && random() % 3 == 0) {
            outline_hide(d);
            s.outline_shown = false;
            return "outline hide";
        }
        if (s.outline_shown && random() % 4 != 0) {
            // The top bar has the outline's full width and the left bar its full height, so
            // clamping to both keeps the whole frame inside.
            clamp_move(d->outline[OUTLINE_TOP].rect, &dx, &dy);
            clamp_move(d->outline[OUTLINE_LEFT].rect, &dx, &dy);
            outline_move(d, dx, dy);
            return "outline by " + std::to_string(dx) + ", " + std::to_string(dy);
        }
        const int i = static_cast<int>(random() % TOPS);
        // The top may be hidden or not listed. The model's order is left alone, so showing the
        // outline must not restack the bars.
        outline_show(d, &s.tops[i].node);
        s.outline_shown = true;
        return "outline around " + std::to_string(i);
    }
    const int i = static_cast<int>(random() % TOPS);
    SceneNode* node = &s.tops[i].node;
    std::vector<SceneNode*>& run = s.layers[node->layer];
    const std::string which = std::to_string(i);
    // An unlisted top is added whatever kind was drawn, because the cases below need a listed one:
    // erasing the end iterator that find would return is undefined. A new node goes above the
    // others of its layer.
    if (!s.listed[i]) {
        s.listed[i] = true;
        run.insert(run.begin(), node);
        desktop_add(d, node);
        return "add " + which;
    }
    switch (kind) {
    case 2:
        run.erase(std::find(run.begin(), run.end(), node));
        run.insert(run.begin(), node);
        desktop_raise(d, node);
        return "raise " + which;
    // Hiding and showing change no order, so the model needs no update. Either may hit a node
    // already in that state.
    case 3:
        node_hide(d, node);
        return "hide " + which;
    case 4:
        node_show(d, node);
        return "show " + which;
    case 5:
        run.erase(std::find(run.begin(), run.end(), node));
        s.listed[i] = false;
        desktop_remove(d, node);
        return "remove " + which;
    // Kinds 6 to 9 all move the node, which makes moves the most frequent step.
    default:
        clamp_move(node->rect, &dx, &dy);
        node_move(d, node, dx, dy);
        return "move " + which + " by " + std::to_string(dx) + ", " + std::to_string(dy);
    }
}

TEST(SceneScreen, RandomSequencesMatchTheReferenceCompositor) {
    const std::vector<uint32_t> seeds = test_seeds(8);
    int steps = 0;
    for (const uint32_t seed : seeds) {
        SCOPED_TRACE(seed_note(seed));
        std::mt19937 random(seed);
        auto s = std::make_unique<ScreenScene>();
        build_scene(*s, random);
        for (int step = 0; step < 400; ++step, ++steps) {
            const std::string what = random_step(*s, random);
            std::string first;
            const int differing = differing_pixels(*s, &first);
            // Stops at the first mismatch, since later steps would only carry the same wrong
            // pixels along.
            ASSERT_EQ(differing, 0) << "step " << step << " (" << what << "): first at " << first;
        }
        // Nothing was drawn outside the compared area but what the scene puts there.
        const std::vector<uint8_t> screen = screen_area({0, 0, 639, 479});
        const uint8_t background = index_of(s->background.colour);
        int stray = 0;
        for (int32_t y = 0; y < 480; ++y) {
            for (int32_t x = y <= COMPARED.y2 ? COMPARED.x2 + 1 : 0; x < 640; ++x) {
                stray += screen[y * 640 + x] != background;
            }
        }
        EXPECT_EQ(stray, 0);
    }
    EXPECT_EQ(steps, static_cast<int>(seeds.size()) * 400);
}

} // namespace
