// Scene sessions from the fuzzer's bytes: boxes and windows created, raised, moved, hidden,
// shown and removed, and the pointer moved, on the screen and past its edges. After every
// step the screen holds the reference compositor's picture over the area the step touched,
// and at the end over the whole screen; within the step each pixel reached a paint callback
// at most once, from the node that shows there, and only inside that area; and every pixel
// whose content the step changed reached one.
#include "tests/fuzz/fuzz_input.h"
#include "tests/reference_compositor.h"
#include "tests/scene_boxes.h"

#include <algorithm>
#include <array>
#include <vector>

namespace {

// Nodes and the pointer's hot spot stay in the field: the screen and a margin round it.
constexpr Rect FIELD = {-32, -32, 671, 511};
constexpr int32_t FIELD_W = FIELD.x2 - FIELD.x1 + 1;
constexpr Rect SCREEN = {0, 0, 639, 479};
constexpr int NODES = 12;
constexpr int CHILDREN = 3;
constexpr int MAX_STEPS = 32;
// The arrow lies within this far right of and below its hot spot.
constexpr int32_t ARROW_W = 12;
constexpr int32_t ARROW_H = 21;

// Every node's user word is its number here, 1 and up; 0 is no node.
struct Session {
    Screen screen;
    Desktop desktop;
    Box background;
    std::array<Box, NODES> tops;
    std::array<std::array<Box, CHILDREN>, NODES> children;
    std::array<bool, NODES> listed;
    std::array<std::vector<SceneNode*>, LAYER_COUNT> layers; // the model, uppermost first
};

Session session;

struct Handed {
    const SceneNode* node;
    Rect fragment;
};
std::vector<Handed> handed;

void recording_paint(Desktop* desktop, SceneNode* node, const Rect* fragment) {
    handed.push_back({node, *fragment});
    box_paint(desktop, node, fragment);
}

size_t field_index(int32_t x, int32_t y) {
    return static_cast<size_t>(y - FIELD.y1) * FIELD_W + static_cast<size_t>(x - FIELD.x1);
}

std::vector<const SceneNode*> model_bottom_up() {
    std::vector<const SceneNode*> bottom_up;
    for (const std::vector<SceneNode*>& layer : session.layers) {
        bottom_up.insert(bottom_up.end(), layer.rbegin(), layer.rend());
    }
    return bottom_up;
}

// The reference compositor's row of a node as its number rather than its colour.
void number_row(const SceneNode* node, int32_t, int32_t x1, int32_t x2, uint8_t* out) {
    std::memset(out, static_cast<uint8_t>(node->user_data), static_cast<size_t>(x2 - x1 + 1));
}

// Who shows at each pixel of the field, by number, the arrow left out.
std::vector<uint8_t> owners_now() {
    std::vector<uint8_t> owners(static_cast<size_t>(FIELD_W) * (FIELD.y2 - FIELD.y1 + 1), 0);
    for (const SceneNode* node : model_bottom_up()) {
        reference_paint(&owners, FIELD, node, number_row);
    }
    return owners;
}

// The top-level node a number belongs to: the background, or one of the tops with its
// children.
uint32_t top_number(uint32_t number) {
    return number <= 1 ? number : 2 + (number - 2) / (1 + CHILDREN) * (1 + CHILDREN);
}

// Where the arrow stands: the box from its hot spot that holds it, and 1 in the box's
// pixels that the arrow covers.
struct Arrow {
    Rect box;
    std::vector<uint8_t> covers;
};

Arrow arrow_now() {
    const int32_t x = session.desktop.pointer_x;
    const int32_t y = session.desktop.pointer_y;
    constexpr uint8_t CLEAR = 0xFF;
    Arrow arrow = {{x, y, x + ARROW_W - 1, y + ARROW_H - 1},
                   std::vector<uint8_t>(ARROW_W * ARROW_H, CLEAR)};
    draw_pointer(&arrow.covers, ARROW_W, arrow.box, x, y);
    for (uint8_t& pixel : arrow.covers) {
        pixel = pixel != CLEAR;
    }
    return arrow;
}

bool covered(const Arrow& arrow, int32_t x, int32_t y) {
    return contains(arrow.box, x, y) &&
           arrow.covers[(y - arrow.box.y1) * ARROW_W + (x - arrow.box.x1)] != 0;
}

Colour box_colour(FuzzInput* input) {
    return system_palette[BOX_INDICES[fuzz_u8(input) % BOX_INDICES.size()]];
}

// A rectangle inside `inside`, starting anywhere in it, at most a window's size: every
// pixel painted costs the software adapter's time, which the fuzzer spends better on more
// steps.
constexpr uint32_t MAX_NODE_W = 400;
constexpr uint32_t MAX_NODE_H = 300;

Rect rect_within(FuzzInput* input, const Rect& inside) {
    const auto width = static_cast<uint32_t>(inside.x2 - inside.x1 + 1);
    const auto height = static_cast<uint32_t>(inside.y2 - inside.y1 + 1);
    const int32_t x1 = inside.x1 + static_cast<int32_t>(fuzz_u32(input) % width);
    const int32_t y1 = inside.y1 + static_cast<int32_t>(fuzz_u32(input) % height);
    const auto room_x = std::min(static_cast<uint32_t>(inside.x2 - x1 + 1), MAX_NODE_W);
    const auto room_y = std::min(static_cast<uint32_t>(inside.y2 - y1 + 1), MAX_NODE_H);
    return {x1, y1, x1 + static_cast<int32_t>(fuzz_u32(input) % room_x),
            y1 + static_cast<int32_t>(fuzz_u32(input) % room_y)};
}

void box_start(Box* box, const Rect& r, int32_t layer, Colour colour, uint32_t number) {
    box_init(box, r, layer, colour);
    box->node.paint = recording_paint;
    box->node.user_data = number;
}

// A box, or a window: a first child of its full size, then smaller ones over it.
void create(FuzzInput* input, int i) {
    Box& top = session.tops[i];
    const Rect r = rect_within(input, FIELD);
    const uint32_t number = 2 + static_cast<uint32_t>(i) * (1 + CHILDREN);
    box_start(&top, r, fuzz_u8(input) % POINTER_LAYER, box_colour(input), number);
    top.node.hidden = fuzz_u8(input) % 4 == 0 ? 1 : 0;
    const int count = fuzz_u8(input) % (CHILDREN + 1);
    for (int c = 0; c < count; ++c) {
        Box& child = session.children[i][c];
        box_start(&child, c == 0 ? r : rect_within(input, r), top.node.layer, box_colour(input),
                  number + 1 + static_cast<uint32_t>(c));
        node_add_child(&top.node, &child.node);
    }
}

// The offset that moves r by up to 128 pixels each way and keeps it in the field.
MoveOffset offset_within_field(FuzzInput* input, const Rect& r) {
    const int32_t dx = std::clamp(fuzz_within(input, 128), FIELD.x1 - r.x1, FIELD.x2 - r.x2);
    const int32_t dy = std::clamp(fuzz_within(input, 128), FIELD.y1 - r.y1, FIELD.y2 - r.y2);
    return {dx, dy};
}

// What a step did: where it may paint, and whose content changed.
struct Step {
    std::vector<Rect> area;
    uint32_t renewed; // the number of a top-level node created or moved: new where it shows
    bool pointer;     // the arrow moved
};

Step run_step(FuzzInput* input, const Arrow& arrow_before) {
    Desktop* d = &session.desktop;
    const uint8_t kind = fuzz_u8(input) % 7;
    if (kind == 6) {
        const Rect hot_spot = {d->pointer_x, d->pointer_y, d->pointer_x, d->pointer_y};
        const MoveOffset by = offset_within_field(input, hot_spot);
        pointer_move(d, by.dx, by.dy);
        return {{arrow_before.box, arrow_now().box}, 0, true};
    }
    const int i = fuzz_u8(input) % NODES;
    SceneNode* node = &session.tops[i].node;
    if (!session.listed[i]) {
        create(input, i);
        session.listed[i] = true;
        session.layers[node->layer].insert(session.layers[node->layer].begin(), node);
        desktop_add(d, node);
        return {{node->rect}, node->user_data, false};
    }
    std::vector<SceneNode*>& run = session.layers[node->layer];
    const Rect old = node->rect;
    switch (kind) {
    case 0:
        run.erase(std::find(run.begin(), run.end(), node));
        run.insert(run.begin(), node);
        desktop_raise(d, node);
        break;
    case 1:
        node_hide(d, node);
        break;
    case 2:
        node_show(d, node);
        break;
    case 3:
        run.erase(std::find(run.begin(), run.end(), node));
        session.listed[i] = false;
        desktop_remove(d, node);
        break;
    default: {
        const MoveOffset by = offset_within_field(input, old);
        node_move(d, node, by.dx, by.dy);
        return {{old, node->rect}, by.dx != 0 || by.dy != 0 ? node->user_data : 0, false};
    }
    }
    return {{old}, 0, false};
}

bool in_area(const Step& step, int32_t x, int32_t y) {
    return std::any_of(step.area.begin(), step.area.end(),
                       [&](const Rect& r) { return contains(r, x, y); });
}

// The fragments the step handed out, against who shows where before and after it.
void check_painting(const Step& step, const std::vector<uint8_t>& owners_before,
                    const Arrow& arrow_before, const std::vector<uint8_t>& owners_after,
                    const Arrow& arrow_after) {
    std::vector<uint8_t> reached(owners_after.size(), 0);
    for (const Handed& h : handed) {
        const Rect& f = h.fragment;
        Rect inside;
        fuzz_check(rect_intersect(&f, &FIELD, &inside) == 1 && inside == f);
        for (int32_t y = f.y1; y <= f.y2; ++y) {
            for (int32_t x = f.x1; x <= f.x2; ++x) {
                const size_t i = field_index(x, y);
                fuzz_check(reached[i] == 0 && in_area(step, x, y) &&
                           owners_after[i] == h.node->user_data);
                // A strip a pointer row leaves may be covered by a row moved after it.
                fuzz_check(step.pointer || !covered(arrow_after, x, y));
                reached[i] = 1;
            }
        }
    }
    for (const Rect& r : step.area) {
        Rect part;
        if (rect_intersect(&r, &FIELD, &part) == 0) {
            continue;
        }
        for (int32_t y = part.y1; y <= part.y2; ++y) {
            for (int32_t x = part.x1; x <= part.x2; ++x) {
                const size_t i = field_index(x, y);
                const uint8_t owner = owners_after[i];
                const bool changed = owner != owners_before[i] || covered(arrow_before, x, y) ||
                                     (owner != 0 && top_number(owner) == step.renewed);
                fuzz_check(covered(arrow_after, x, y) || owner == 0 || !changed || reached[i] != 0);
            }
        }
    }
}

// The screen within r, widened to whole bytes, against the reference compositor.
void check_screen(const Rect& r) {
    Rect on_screen;
    if (rect_intersect(&r, &SCREEN, &on_screen) == 0) {
        return;
    }
    on_screen.x1 &= ~7;
    on_screen.x2 |= 7;
    const std::vector<uint8_t> expected =
        reference_compose(model_bottom_up(), on_screen, box_row, session.desktop.pointer_x,
                          session.desktop.pointer_y);
    fuzz_check(screen_area(on_screen) == expected);
}

void open_session(FuzzInput* input) {
    pc_reset();
    session = Session{};
    const DisplayConfig config{&session.screen, 640, 480, 4, {640, 480, 0, 0}};
    fuzz_check(desktop_init(&session.desktop, &config) == 1);
    box_start(&session.background, SCREEN, 0, box_colour(input), 1);
    session.background.node.movable = 0;
    desktop_add(&session.desktop, &session.background.node);
    session.layers[0].push_back(&session.background.node);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input = {data, size};
    open_session(&input);
    std::vector<uint8_t> owners = owners_now();
    Arrow arrow = arrow_now();
    for (int n = 0; n < MAX_STEPS && input.size > 0; ++n) {
        handed.clear();
        const Step step = run_step(&input, arrow);
        std::vector<uint8_t> owners_after = owners_now();
        Arrow arrow_after = arrow_now();
        check_painting(step, owners, arrow, owners_after, arrow_after);
        for (const Rect& r : step.area) {
            check_screen(r);
        }
        owners = std::move(owners_after);
        arrow = std::move(arrow_after);
    }
    check_screen(SCREEN); // nothing was drawn outside the steps' areas
    // Give back what the run took, so that the fuzzer sees no memory kept between runs.
    session = Session{};
    handed = {};
    return 0;
}
