// The demo under load: a flood of mouse events far beyond what the ring holds, arriving while
// the program does not poll; and windows dragged far past every edge of the screen and back
// on the headless host. The screen is compared with the reference composition throughout.
#include "demo_pixels.h"
#include "input/input.h"
#include "pc/pc.h"
#include "reference_compositor.h"
#include "script_demo.h"
#include "test_seeds.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr Rect SCREEN = {0, 0, 639, 479};

int differing_from_reference(const Desktop& desktop, std::string* first) {
    const std::vector<uint8_t> expected = reference_compose(
        stacking_bottom_up(desktop), SCREEN, demo_row, desktop.pointer_x, desktop.pointer_y);
    return reference_differences(expected, SCREEN, first);
}

// --- Flood ---

constexpr uint32_t FLOOD_EVENTS = 100000;
constexpr uint32_t RING_EVENTS = MOUSE_QUEUE_SLOTS - 1;

// The driver's state as the handler is given it, in screen pixels.
MouseEvent driver_event() {
    dos::RealModeRegisters registers = {};
    registers.eax = 0x0003;
    dos::dpmi_simulate_interrupt(0x33, &registers);
    return {registers.ebx & 0xFFFF, static_cast<int32_t>((registers.ecx & 0xFFFF) >> 3),
            static_cast<int32_t>((registers.edx & 0xFFFF) >> 3), 0};
}

struct Flood {
    std::mt19937 random;
    std::vector<MouseEvent> events; // each event as the driver reported it, in order
};

// Motion anywhere, past the edges too, and now and then the left button pressed or let go:
// every call is one event.
void flood(void* context, PollPoint) {
    Flood* f = static_cast<Flood*>(context);
    uint32_t buttons = 0;
    for (uint32_t i = 0; i < FLOOD_EVENTS; ++i) {
        if (f->random() % 16 == 0) {
            buttons ^= 1;
            pc_mouse_buttons(buttons);
        } else {
            pc_mouse_move_to(static_cast<int32_t>(f->random() % 800) - 80,
                             static_cast<int32_t>(f->random() % 640) - 80);
        }
        f->events.push_back(driver_event());
    }
}

TEST(MouseFlood, RingKeepsTheFirstEventsCountsTheRestAndThePointerEndsAtTheLastTaken) {
    fill_test_picture();
    for (const uint32_t seed : test_seeds(2)) {
        SCOPED_TRACE(seed_note(seed));
        pc_reset();
        Screen screen{};
        Desktop desktop{};
        DemoLoop loop{};
        demo_start(&screen, &desktop, &loop);
        ASSERT_EQ(loop.mouse_ok, 1u);
        mouse_dropped_events = 0;

        // All at interrupt time, within one poll of the program.
        Flood f{std::mt19937(seed), {}};
        pc_set_poll_hook(flood, &f);
        dos::kbhit();
        pc_set_poll_hook(nullptr, nullptr);
        ASSERT_EQ(f.events.size(), FLOOD_EVENTS);
        EXPECT_EQ(queue_count(&mouse_queue), RING_EVENTS);
        EXPECT_EQ(mouse_dropped_events.load(), FLOOD_EVENTS - RING_EVENTS);

        // The program takes the ring's events one a pass: the first ones, in order.
        for (uint32_t i = 0; i < RING_EVENTS; ++i) {
            ASSERT_EQ(demo_loop_pass(&desktop, &loop), 1);
            ASSERT_EQ(desktop.pointer_x, f.events[i].x) << "event " << i;
            ASSERT_EQ(desktop.pointer_y, f.events[i].y) << "event " << i;
        }
        EXPECT_EQ(queue_count(&mouse_queue), 0u);
        const MouseEvent last = f.events.back();
        EXPECT_TRUE(desktop.pointer_x != last.x || desktop.pointer_y != last.y)
            << "the driver's pointer went on without the program";
        std::string first;
        EXPECT_EQ(differing_from_reference(desktop, &first), 0) << "first at " << first;

        // The ring takes events again, and nothing more is dropped.
        f.events.clear();
        pc_set_poll_hook(
            [](void* context, PollPoint) {
                pc_mouse_move_to(5, 7);
                static_cast<Flood*>(context)->events.push_back(driver_event());
            },
            &f);
        EXPECT_EQ(demo_loop_pass(&desktop, &loop), 1);
        pc_set_poll_hook(nullptr, nullptr);
        EXPECT_EQ(desktop.pointer_x, 5);
        EXPECT_EQ(desktop.pointer_y, 7);
        EXPECT_EQ(mouse_dropped_events.load(), FLOOD_EVENTS - RING_EVENTS);
        mouse_close();
    }
}

// --- Drags past the edges ---

// In these scripts a screenshot marks where the screen is compared with the reference, and
// no file is written.
uint32_t look_now;

void look_at_screenshots(HostStep* step) {
    if (step->kind == StepKind::Screenshot) {
        step->kind = StepKind::Wait;
        step->milliseconds = 0;
        look_now = 1;
    }
}

// Each window is taken by a corner and dragged with the pointer far past the opposite
// corners of the screen, where the driver pins the pointer: first with the rate limit, the
// window catching up in the waits, then following every event. The pointer ends where it
// began. The picture window is first taken by its lower left corner, which the colour
// window leaves free; the press raises it.
struct EdgeCase {
    const char* name;
    Rect window;
    const char* script;
    bool raised; // the press raised the window over the other one
};

const EdgeCase edge_cases[] = {
    {"colour window, uppermost already: the start-up screen comes back",
     {120, 120, 443, 379},
     "move 441 377\ndown\nmove -100000 -100000\nwait 200\nscreenshot look\n"
     "move 100000 -100000\nwait 200\nscreenshot look\nmove 441 377\nup\n"
     "move 121 121\ndown\nmove 100000 100000\nwait 200\nscreenshot look\n"
     "move -100000 100000\nwait 200\nscreenshot look\nmove 121 121\nup\n"
     "key space\n"
     "move 441 377\ndown\nmove -5000 -5000\nscreenshot look\nmove 441 377\nup\n"
     "move 121 121\ndown\nmove 5000 5000\nscreenshot look\nmove 121 121\nup\n"
     "move 320 240\n",
     false},
    {"picture window, raised over the colour window",
     {100, 100, 399, 299},
     "move 101 298\ndown\nmove 100000 -100000\nwait 200\nscreenshot look\n"
     "move 100000 100000\nwait 200\nscreenshot look\nmove 101 298\nup\n"
     "move 398 298\ndown\nmove -100000 -100000\nwait 200\nscreenshot look\n"
     "move -100000 100000\nwait 200\nscreenshot look\nmove 398 298\nup\n"
     "key space\n"
     "move 398 298\ndown\nmove -5000 -5000\nscreenshot look\nmove 398 298\nup\n"
     "move 101 101\ndown\nmove 5000 5000\nscreenshot look\nmove 101 101\nup\n"
     "move 320 240\n",
     true},
};

TEST(DragPastTheEdges, WindowsComeBackAndTheScreenIsTheReferenceThroughout) {
    fill_test_picture();
    const std::string path =
        ::testing::TempDir() + "windemo_load_test_" + std::to_string(getpid()) + ".txt";
    for (const EdgeCase& c : edge_cases) {
        SCOPED_TRACE(c.name);
        FILE* file = std::fopen(path.c_str(), "w");
        ASSERT_NE(file, nullptr);
        std::fputs(c.script, file);
        std::fclose(file);
        ScriptDemo demo;
        ASSERT_EQ(script_demo_open(&demo, path.c_str(), look_at_screenshots), 1);
        const std::vector<uint8_t> start_up = screen_area(SCREEN);
        const SceneNode* window = demo.desktop.layer_top[2];
        if (c.raised) {
            window = window->below;
        }
        ASSERT_EQ(window->rect, c.window);

        int looks = 0;
        bool far_out = true;
        look_now = 0;
        while (script_demo_pass(&demo)) {
            if (look_now) {
                look_now = 0;
                ++looks;
                const Rect& r = window->rect;
                far_out &= r.x2 < 20 || r.x1 > 619 || r.y2 < 20 || r.y1 > 459;
                std::string first;
                ASSERT_EQ(differing_from_reference(demo.desktop, &first), 0)
                    << "look " << looks << ", window at " << show(r) << ": first at " << first;
            }
        }
        EXPECT_EQ(looks, 6);
        EXPECT_TRUE(far_out) << "every look finds the window nearly all off the screen";
        EXPECT_EQ(window->rect, c.window);
        EXPECT_EQ(demo.desktop.layer_top[2], window);
        EXPECT_EQ(demo.desktop.outline[OUTLINE_TOP].hidden, 1u);
        std::string first;
        EXPECT_EQ(differing_from_reference(demo.desktop, &first), 0) << "first at " << first;
        if (!c.raised) {
            EXPECT_EQ(screen_area(SCREEN), start_up);
        } else {
            EXPECT_NE(screen_area(SCREEN), start_up);
        }
        EXPECT_EQ(script_demo_close(&demo), 1);
        EXPECT_TRUE(pc_in_text_mode());
    }
    std::remove(path.c_str());
}

} // namespace
