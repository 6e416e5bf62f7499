// The node tree and the stacking list: their edge cases, and the list's invariants after
// every step of random insert, unlink and raise sequences.
#include "scene/scene.h"
#include "test_seeds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

// user is the vector that walk passes through node_walk. The desktop goes unused, which lets walk
// pass a null one.
void record_visit(Desktop*, SceneNode* node, void* user) {
    static_cast<std::vector<SceneNode*>*>(user)->push_back(node);
}

std::vector<SceneNode*> walk(SceneNode* node) {
    std::vector<SceneNode*> visited;
    node_walk(nullptr, node, record_visit, &visited);
    return visited;
}

// Collects the direct children through next_sibling and checks on the way that each prev_sibling
// runs back, so a half-mended link fails even when the forward order is right.
std::vector<SceneNode*> children(const SceneNode* parent) {
    std::vector<SceneNode*> list;
    for (SceneNode* c = parent->first_child; c != nullptr; c = c->next_sibling) {
        list.push_back(c);
        if (c->next_sibling != nullptr) {
            EXPECT_EQ(c->next_sibling->prev_sibling, c);
        }
    }
    if (!list.empty()) {
        EXPECT_EQ(list.front()->prev_sibling, nullptr);
    }
    return list;
}

TEST(SceneTree, InitFillsTheRecordButKeepsStackingLinks) {
    SceneNode other{};
    SceneNode node{};
    // Every link and flag starts with a value that node_init would not write, so a field it
    // skipped can be told from one it cleared.
    node.above = &other;
    node.below = &other;
    node.first_child = node.parent = node.next_sibling = node.prev_sibling = &other;
    node.hidden = 1;
    node.reserved = 7;
    node.movable = 0;
    EXPECT_EQ(node_init(&node, 1, 2, 3, 4, 5, nullptr, 99), &node);
    EXPECT_EQ(node.rect.x1, 1);
    EXPECT_EQ(node.rect.y1, 2);
    EXPECT_EQ(node.rect.x2, 3);
    EXPECT_EQ(node.rect.y2, 4);
    EXPECT_EQ(node.layer, 5);
    EXPECT_EQ(node.movable, 1u);
    EXPECT_EQ(node.hidden, 0u);
    EXPECT_EQ(node.reserved, 0u);
    EXPECT_EQ(node.user_data, 99u);
    EXPECT_EQ(node.first_child, nullptr);
    EXPECT_EQ(node.parent, nullptr);
    EXPECT_EQ(node.next_sibling, nullptr);
    EXPECT_EQ(node.prev_sibling, nullptr);
    // The stacking links belong to the stack functions: a node's place in the list outlives a
    // second node_init.
    EXPECT_EQ(node.above, &other);
    EXPECT_EQ(node.below, &other);
}

TEST(SceneTree, ChildrenAreAppendedInOrderAndWalkedPreOrder) {
    std::array<SceneNode, 6> n{};
    for (SceneNode& node : n) {
        node_init(&node, 0, 0, 9, 9, 2, nullptr, 0);
    }
    EXPECT_EQ(walk(&n[0]), (std::vector<SceneNode*>{&n[0]})); // a node without children
    node_add_child(&n[0], &n[1]);
    EXPECT_EQ(n[0].first_child, &n[1]);
    EXPECT_EQ(n[1].prev_sibling, nullptr);
    EXPECT_EQ(n[1].parent, &n[0]);
    node_add_child(&n[0], &n[2]);
    node_add_child(&n[0], &n[3]);
    // Added after children 2 and 3 yet visited before them: the walk finishes the whole branch 1,
    // 4, 5 before it goes on to 2, which the order of adding alone would not give.
    node_add_child(&n[1], &n[4]); // grandchild under the first child
    node_add_child(&n[4], &n[5]);
    EXPECT_EQ(children(&n[0]), (std::vector<SceneNode*>{&n[1], &n[2], &n[3]}));
    EXPECT_EQ(n[2].prev_sibling, &n[1]);
    EXPECT_EQ(n[3].parent, &n[0]);
    EXPECT_EQ(walk(&n[0]), (std::vector<SceneNode*>{&n[0], &n[1], &n[4], &n[5], &n[2], &n[3]}));
}

// n[3] is the parent and n[0] to n[2] are its children, so the numbers in removed and left are
// both child indices and positions in the original order.
TEST(SceneTree, RemovingChildrenFromEveryPosition) {
    struct Case {
        const char* name;
        int count;                // children added, 1..3
        std::vector<int> removed; // in this order
        std::vector<int> left;
    };
    // Between them the cases cover a child with no siblings, with one on either side and with
    // both. In the last one, removing 2 and then 0 leaves 1, whose two sibling links must both end
    // up null.
    const Case cases[] = {
        {"only child", 1, {0}, {}},         {"first of two, then the other", 2, {0, 1}, {}},
        {"first of three", 3, {0}, {1, 2}}, {"middle of three", 3, {1}, {0, 2}},
        {"last of three", 3, {2}, {0, 1}},  {"last, then first", 3, {2, 0}, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::array<SceneNode, 4> n{};
        for (SceneNode& node : n) {
            node_init(&node, 0, 0, 9, 9, 2, nullptr, 0);
        }
        for (int i = 0; i < c.count; ++i) {
            node_add_child(&n[3], &n[i]);
        }
        for (int i : c.removed) {
            // Only the child is passed, so its parent link must still be valid for the parent's
            // first_child to be updated.
            node_remove_child(&n[i]);
        }
        std::vector<SceneNode*> expected;
        for (int i : c.left) {
            expected.push_back(&n[i]);
        }
        EXPECT_EQ(children(&n[3]), expected);
    }
}

// The whole list as the links give it, top to bottom, checked against the layer ends.
// Returns the nodes in `below` order; any broken invariant is a test failure.
std::vector<SceneNode*> check_list(const Desktop& d) {
    std::vector<SceneNode*> order;
    SceneNode* top = nullptr;
    // The list has no head pointer of its own; it begins at the top of the highest layer that
    // isn't empty. With all layers empty the walk below does nothing.
    for (int32_t l = LAYER_COUNT - 1; l >= 0 && top == nullptr; --l) {
        top = d.layer_top[l];
    }
    if (top != nullptr) {
        EXPECT_EQ(top->above, nullptr) << "the uppermost node has a node above";
    }
    for (SceneNode* n = top; n != nullptr; n = n->below) {
        // Without this check a loop in the below links would keep the walk going for ever.
        if (std::find(order.begin(), order.end(), n) != order.end()) {
            ADD_FAILURE() << "a node is visited twice";
            break;
        }
        if (!order.empty()) {
            // Equal layers are allowed next to each other, but going down the layer number may
            // never rise.
            EXPECT_EQ(n->above, order.back()) << "above does not run back";
            EXPECT_LE(n->layer, order.back()->layer) << "layers out of order";
        }
        order.push_back(n);
    }
    for (int32_t l = 0; l < LAYER_COUNT; ++l) {
        // The layer ends are worked out again from the walk: the first node of a layer met from
        // the top must be its layer_top, the first met from the bottom its layer_bottom. An empty
        // layer needs null in both.
        auto first =
            std::find_if(order.begin(), order.end(), [l](SceneNode* n) { return n->layer == l; });
        auto last =
            std::find_if(order.rbegin(), order.rend(), [l](SceneNode* n) { return n->layer == l; });
        EXPECT_EQ(d.layer_top[l], first == order.end() ? nullptr : *first) << "layer " << l;
        EXPECT_EQ(d.layer_bottom[l], last == order.rend() ? nullptr : *last) << "layer " << l;
    }
    return order;
}

TEST(SceneStack, EdgeCases) {
    std::array<SceneNode, 4> n{};
    Desktop d{};

    node_init(&n[0], 0, 0, 9, 9, 0, nullptr, 0);
    stack_insert(&d, &n[0]);
    EXPECT_EQ(d.layer_top[0], &n[0]);
    EXPECT_EQ(d.layer_bottom[0], &n[0]);
    EXPECT_EQ(n[0].above, nullptr);
    EXPECT_EQ(n[0].below, nullptr);

    node_init(&n[1], 0, 0, 9, 9, 5, nullptr, 0);
    stack_insert(&d, &n[1]);
    // Layer 2 is empty, so the links must come from the nearest occupied layers: 5 above and 0
    // below.
    node_init(&n[2], 0, 0, 9, 9, 2, nullptr, 0); // between layers 5 and 0
    stack_insert(&d, &n[2]);
    EXPECT_EQ(n[2].above, &n[1]);
    EXPECT_EQ(n[2].below, &n[0]);
    EXPECT_EQ(n[1].below, &n[2]);
    EXPECT_EQ(n[0].above, &n[2]);

    node_init(&n[3], 0, 0, 9, 9, 2, nullptr, 0); // second node of layer 2
    stack_insert(&d, &n[3]);
    EXPECT_EQ(d.layer_top[2], &n[3]);
    EXPECT_EQ(d.layer_bottom[2], &n[2]);
    // Uppermost means within the node's own layer: n[3] counts as top although n[1] in layer 5
    // lies above it.
    EXPECT_EQ(stack_is_top(&d, &n[3]), 1);
    EXPECT_EQ(stack_is_top(&d, &n[2]), 0);
    EXPECT_EQ(check_list(d), (std::vector<SceneNode*>{&n[1], &n[3], &n[2], &n[0]}));

    // The search skips empty layers and returns the node that would touch the given layer: the
    // lowest one of the next layer up, or the uppermost one of the next layer down. Below layer 5
    // that is n[3], not n[2]. The given layer may itself be empty, as 3 is.
    EXPECT_EQ(layer_next_above(&d, 2), &n[1]);
    EXPECT_EQ(layer_next_below(&d, 2), &n[0]);
    EXPECT_EQ(layer_next_above(&d, 3), &n[1]);
    EXPECT_EQ(layer_next_below(&d, 5), &n[3]);
    EXPECT_EQ(layer_next_above(&d, 6), nullptr);
    EXPECT_EQ(layer_next_below(&d, 0), nullptr);
    EXPECT_EQ(layer_next_above(&d, 5), nullptr);

    // Layer 2 keeps one node, so its top moves down to n[2] and its bottom stays.
    stack_unlink(&d, &n[3]); // the uppermost of two
    EXPECT_EQ(d.layer_top[2], &n[2]);
    EXPECT_EQ(d.layer_bottom[2], &n[2]);
    stack_unlink(&d, &n[2]); // the only one: its neighbours meet
    EXPECT_EQ(d.layer_top[2], nullptr);
    EXPECT_EQ(d.layer_bottom[2], nullptr);
    EXPECT_EQ(n[1].below, &n[0]);
    EXPECT_EQ(n[0].above, &n[1]);
    EXPECT_EQ(check_list(d), (std::vector<SceneNode*>{&n[1], &n[0]}));
}

TEST(SceneStack, RaisingTheLowestOfThree) {
    std::array<SceneNode, 3> n{};
    Desktop d{};
    // Each insert goes on top of its layer, so the list reads n[2], n[1], n[0] before the first
    // raise.
    for (SceneNode& node : n) {
        node_init(&node, 0, 0, 9, 9, 3, nullptr, 0);
        stack_insert(&d, &node);
    }
    stack_raise(&d, &n[0]);
    EXPECT_EQ(check_list(d), (std::vector<SceneNode*>{&n[0], &n[2], &n[1]}));
    stack_raise(&d, &n[0]); // already uppermost: nothing changes
    EXPECT_EQ(check_list(d), (std::vector<SceneNode*>{&n[0], &n[2], &n[1]}));
}

// Runs the same steps on the real list and on a plain model of vectors, and compares the two after
// each step.
TEST(SceneStack, RandomSequencesKeepTheInvariants) {
    for (const uint32_t seed : test_seeds(40)) {
        SCOPED_TRACE(seed_note(seed));
        std::mt19937 random(seed);
        std::array<SceneNode, 24> n{};
        std::array<bool, 24> listed{};
        // The model: per layer, its nodes uppermost first.
        std::array<std::vector<SceneNode*>, LAYER_COUNT> model;
        Desktop d{};
        // Layers are drawn once and stay fixed for the sequence, so a node belongs to the same
        // model vector throughout.
        for (SceneNode& node : n) {
            node_init(&node, 0, 0, 9, 9, static_cast<int32_t>(random() % LAYER_COUNT), nullptr, 0);
        }
        for (int step = 0; step < 300; ++step) {
            const size_t i = random() % n.size();
            SceneNode* node = &n[i];
            std::vector<SceneNode*>& run = model[node->layer];
            // An unlisted node can only be inserted, since unlinking or raising it has no meaning.
            // A node unlinked earlier comes back without another node_init, so the insert must
            // cope with whatever links it still holds.
            if (!listed[i]) {
                stack_insert(&d, node);
                run.insert(run.begin(), node);
                listed[i] = true;
            } else if (random() % 2 == 0) {
                stack_unlink(&d, node);
                run.erase(std::find(run.begin(), run.end(), node));
                listed[i] = false;
            } else {
                // Asked before the raise, because afterwards the answer would be yes for any node.
                const bool was_top = stack_is_top(&d, node) != 0;
                EXPECT_EQ(was_top, run.front() == node);
                stack_raise(&d, node);
                run.erase(std::find(run.begin(), run.end(), node));
                run.insert(run.begin(), node);
            }
            std::vector<SceneNode*> expected;
            // Joining the layers from the highest down gives the order of the below links. It also
            // catches a node that dropped out of the list, which check_list alone can miss.
            for (int32_t l = LAYER_COUNT - 1; l >= 0; --l) {
                expected.insert(expected.end(), model[l].begin(), model[l].end());
            }
            // Each step builds on the list left by the one before, so the sequence ends at the
            // first difference.
            ASSERT_EQ(check_list(d), expected) << "after step " << step;
            if (!expected.empty()) {
                EXPECT_EQ(expected.back()->below, nullptr);
            }
        }
    }
}

} // namespace
