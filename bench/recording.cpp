// Recording a case: the scene captured after every frame, and the area each frame changed.
#include "bench/desk.h"

#include <utility>

// The pointer rows and the outline bars live in the desktop record, which is captured whole.
static bool inside_desktop(const Desktop* desktop, const SceneNode* node) {
    const auto* at = reinterpret_cast<const uint8_t*>(node);
    const auto* start = reinterpret_cast<const uint8_t*>(desktop);
    return at >= start && at < start + sizeof *desktop;
}

static SceneNode* lowest_node(const Desktop* desktop) {
    for (SceneNode* node : desktop->layer_bottom) {
        if (node != nullptr) {
            return node;
        }
    }
    return nullptr;
}

SceneState scene_capture(const Desktop* desktop) {
    SceneState state;
    state.desktop = *desktop;
    for (SceneNode* node = lowest_node(desktop); node != nullptr; node = node->above) {
        state.stack.push_back({node, node->rect, node->hidden});
        if (inside_desktop(desktop, node)) {
            continue;
        }
        state.nodes.emplace_back(node, *node);
        for (SceneNode* child = node->first_child; child != nullptr; child = child->next_sibling) {
            state.nodes.emplace_back(child, *child);
        }
    }
    return state;
}

void scene_restore(Desktop* desktop, const SceneState& state) {
    *desktop = state.desktop;
    for (const auto& [node, record] : state.nodes) {
        *node = record;
    }
}

// Adds the part of r on the screen that the damage does not hold yet, keeping it disjoint.
static void add_damage(std::vector<Rect>* damage, const Rect& r) {
    const Rect screen = {0, 0, SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1};
    std::vector<Rect> pieces(1);
    if (rect_intersect(&r, &screen, &pieces[0]) == 0) {
        return;
    }
    for (const Rect& held : *damage) {
        std::vector<Rect> left;
        for (const Rect& piece : pieces) {
            Rect cut[4];
            const int count = rect_subtract(&piece, &held, cut);
            left.insert(left.end(), cut, cut + count);
        }
        pieces.swap(left);
    }
    damage->insert(damage->end(), pieces.begin(), pieces.end());
}

static const StackedNode* find(const std::vector<StackedNode>& stack, const SceneNode* node) {
    for (const StackedNode& s : stack) {
        if (s.node == node) {
            return &s;
        }
    }
    return nullptr;
}

// How many nodes of both states lie above the node in this one.
static size_t common_above(const std::vector<StackedNode>& stack,
                           const std::vector<StackedNode>& other, const SceneNode* node) {
    size_t count = 0;
    bool above = false;
    for (const StackedNode& s : stack) {
        if (above && find(other, s.node) != nullptr) {
            ++count;
        }
        above = above || s.node == node;
    }
    return count;
}

static bool same_rect(const Rect& a, const Rect& b) {
    return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2;
}

std::vector<Rect> scene_damage(const SceneState& before, const SceneState& after) {
    std::vector<Rect> damage;
    for (const StackedNode& now : after.stack) {
        const StackedNode* was = find(before.stack, now.node);
        if (was != nullptr && same_rect(was->rect, now.rect) && was->hidden == now.hidden) {
            if (now.hidden == 0 && common_above(after.stack, before.stack, now.node) <
                                       common_above(before.stack, after.stack, now.node)) {
                add_damage(&damage, now.rect);
            }
            continue;
        }
        if (was != nullptr && was->hidden == 0) {
            add_damage(&damage, was->rect);
        }
        if (now.hidden == 0) {
            add_damage(&damage, now.rect);
        }
    }
    for (const StackedNode& was : before.stack) {
        if (was.hidden == 0 && find(after.stack, was.node) == nullptr) {
            add_damage(&damage, was.rect);
        }
    }
    return damage;
}

std::vector<Frame> case_record(DemoDesk* desk, const BenchCase& bench_case) {
    bench_case.start(desk);
    std::vector<Frame> frames;
    SceneState before = scene_capture(&desk->desktop);
    for (uint32_t i = 0; i < bench_case.frame_count; ++i) {
        bench_case.run_frame(desk, i);
        Frame frame = {scene_capture(&desk->desktop), {}};
        frame.damage = scene_damage(before, frame.after);
        before = frame.after;
        frames.push_back(std::move(frame));
    }
    return frames;
}
