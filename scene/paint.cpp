// Painting straight onto the screen, each node only where no visible node above it lies,
// and the operations that add, raise, hide, show and remove top-level nodes with it.
#include "scene.h"

/*
 * The occluder sequence of a node is every visible node that lies above it, in this order:
 * its later siblings (those after it in its parent's child list), then the later siblings
 * of its parent, and so on up to its top-level ancestor, and then the nodes above that
 * ancestor in the stacking list, nearest first. Hidden nodes are left out. An occluder
 * counts with its whole rect: a parent's rect stands for its subtree, so the children of
 * an occluder are never visited. For the two-level scenes of a desktop (top-level nodes
 * and their direct children) this is the later siblings, then the stacking list above
 * the parent. The sequence is recomputed from the links at every step; nothing is cached.
 */

// The member of the sequence that follows current, hidden or not. The usual step, from a
// node in the stacking list (no sibling, no parent), is taken with one test of both links;
// climbing from a last child is rare and so marked.
static SceneNode* next_candidate(SceneNode* current) {
    if ((current->next_sibling == nullptr) & (current->parent == nullptr)) [[likely]] {
        return current->above;
    }
    while (current->next_sibling == nullptr && current->parent != nullptr) [[unlikely]] {
        current = current->parent;
    }
    if (current->next_sibling != nullptr) {
        return current->next_sibling;
    }
    return current->above;
}

SceneNode* find_occluder(Desktop*, SceneNode* node, SceneNode* after) {
    SceneNode* candidate = next_candidate(after != nullptr ? after : node);
    while (candidate != nullptr && candidate->hidden != 0) [[unlikely]] {
        candidate = next_candidate(candidate);
    }
    return candidate;
}

/*
 * The cut into fragments. paint_fragments(node, occluder, rect) is called with rect inside
 * the node's rect and outside every member of the sequence before occluder. Subtracting the
 * occluder leaves 0 to 4 disjoint pieces that cover exactly rect minus the occluder; each
 * piece is then outside the occluder too and goes one level down with the next member.
 * When the sequence is used up, what is left lies under no visible node above and goes to
 * the node's paint. So the fragments are disjoint, every uncovered pixel of the first rect
 * reaches the callback once, no covered pixel reaches it, and the callbacks come depth
 * first with the pieces of each level in the order rect_subtract gives them.
 * Each level keeps its four pieces in its own frame; the depth is at most the number of
 * visible occluders plus one.
 */

// The cut from candidate on, candidate being a member of the sequence or a hidden node in
// its place. A member that misses rect leaves it as its one piece, and so does a hidden
// node, which is no member: either is passed without a level of its own. Most candidates
// miss, so the hidden word is read only of those that meet rect.
// The walk calls rect_overlaps at nearly every step, and rect_subtract at every cut, which
// is why geometry/ keeps them inline. rect_overlaps compares the rows first, b's top before
// a's: most candidates lie on other rows, and in the commonest tests, of the pointer's rows,
// the candidate lies below rect on the screen. Every rectangle the programs build has its
// ranges in order, the case rect_range_overlap takes without sorting.
static void cut_from(Desktop* desktop, SceneNode* node, SceneNode* candidate, const Rect* rect) {
    while (candidate != nullptr &&
           (!rect_overlaps(rect, &candidate->rect) || candidate->hidden != 0)) {
        candidate = next_candidate(candidate);
    }
    if (candidate == nullptr) {
        if (node->paint != nullptr) {
            if (desktop->paint_watch != nullptr) {
                desktop->paint_watch(desktop, node, rect);
            }
            node->paint(desktop, node, rect);
        }
        return;
    }
    Rect pieces[4];
    const int count = rect_subtract(rect, &candidate->rect, pieces);
    if (count == 0) {
        return;
    }
    SceneNode* next = next_candidate(candidate);
    for (int i = 0; i < count; ++i) {
        cut_from(desktop, node, next, &pieces[i]);
    }
}

void paint_fragments(Desktop* desktop, SceneNode* node, SceneNode* occluder, const Rect* rect) {
    cut_from(desktop, node, occluder, rect);
}

// Whether a node takes part in painting clip: it meets clip (any clip, when there is none)
// and is shown. The place is tested first: most nodes a repaint passes lie elsewhere.
static int shows_in(const SceneNode* node, const Rect* clip) {
    return (clip == nullptr || rect_overlaps(&node->rect, clip)) && node->hidden == 0;
}

// A node with children is never painted itself: its children, in list order, paint its
// area, later ones on top. Hidden children are left out, as they are left out of the
// occluder sequence; what no shown child covers stays as the screen has it. Children lie
// inside their parent, so a clip that misses the parent misses all of them. Takes a node
// that shows_in clip.
static void paint_shown(Desktop* desktop, SceneNode* node, const Rect* clip) {
    if (node->first_child == nullptr) {
        Rect area = node->rect;
        if (clip != nullptr) {
            rect_intersect(&node->rect, clip, &area); // they meet, so area is their overlap
        }
        cut_from(desktop, node, next_candidate(node), &area);
        return;
    }
    for (SceneNode* child = node->first_child; child != nullptr; child = child->next_sibling) {
        if (shows_in(child, clip)) {
            paint_shown(desktop, child, clip);
        }
    }
}

void paint_clipped(Desktop* desktop, SceneNode* node, const Rect* clip) {
    if (shows_in(node, clip)) {
        paint_shown(desktop, node, clip);
    }
}

void paint_node(Desktop* desktop, SceneNode* node) {
    paint_clipped(desktop, node, nullptr);
}

// Each node is painted only outside the visible nodes above it, so every pixel of clip ends
// up drawn by the uppermost shown node at or below start that covers it, and only by it.
void repaint_below(Desktop* desktop, SceneNode* start, const Rect* clip) {
    for (SceneNode* node = start; node != nullptr; node = node->below) {
        paint_clipped(desktop, node, clip);
    }
}

void desktop_add(Desktop* desktop, SceneNode* node) {
    stack_insert(desktop, node);
    paint_node(desktop, node);
}

void desktop_raise(Desktop* desktop, SceneNode* node) {
    stack_raise(desktop, node);
    paint_node(desktop, node);
}

void node_hide(Desktop* desktop, SceneNode* node) {
    if (node->hidden != 0) {
        return;
    }
    node->hidden = 1;
    // The walk starts at the node itself, which now paints nothing and covers nothing.
    const Rect area = node->rect;
    repaint_below(desktop, node, &area);
}

void node_show(Desktop* desktop, SceneNode* node) {
    if (node->hidden == 0) {
        return;
    }
    node->hidden = 0;
    paint_node(desktop, node);
}

void desktop_remove(Desktop* desktop, SceneNode* node) {
    SceneNode* below = node->below;
    stack_unlink(desktop, node);
    if (below != nullptr) {
        const Rect area = node->rect;
        repaint_below(desktop, below, &area);
    }
}
