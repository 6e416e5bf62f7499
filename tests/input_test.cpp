// Input: the ring buffer's edge cases as one table, a two-thread stress run of the ring,
// and the mouse binding driven through the machine's mouse driver.
#include "input/input.h"
#include "pc/pc.h"
#include "pc_model.h"
#include "scene/scene.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

// --- Ring buffer ---

// The bytes of the n-th pushed slot: every byte depends on n and its place in the slot.
uint8_t pattern_byte(uint32_t n, uint32_t index) {
    return static_cast<uint8_t>(n * 31 + index * 7 + 1);
}

std::vector<uint8_t> pattern(uint32_t n, uint32_t slot_size) {
    std::vector<uint8_t> bytes(slot_size);
    for (uint32_t i = 0; i < slot_size; ++i) {
        bytes[i] = pattern_byte(n, i);
    }
    return bytes;
}

void expect_all_zero(const EventQueue& queue, const std::string& name) {
    EXPECT_EQ(queue.start, nullptr) << name;
    EXPECT_EQ(queue.end, nullptr) << name;
    EXPECT_EQ(queue.slot_size, 0u) << name;
    EXPECT_EQ(queue.write_pos.load(), nullptr) << name;
    EXPECT_EQ(queue.read_pos.load(), nullptr) << name;
    EXPECT_EQ(queue.slot_shift, 0) << name;
    EXPECT_EQ(queue.total_bytes, 0u) << name;
    EXPECT_EQ(queue.slot_count, 0u) << name;
}

struct QueueCase {
    const char* name;
    bool storage; // false: no storage is given
    uint32_t slot_size;
    uint32_t slot_count;
    int accepted;
    int32_t slot_shift;
    // Pushes, then pops, then pushes again; every popped slot is checked against what was
    // pushed, and what is left is drained and checked at the end.
    uint32_t first_pushes;
    uint32_t pops;
    uint32_t second_pushes;
    uint32_t count;
    uint32_t space;
    bool write_before_read; // the ring has wrapped: write_pos lies before read_pos
};

const QueueCase queue_cases[] = {
    {"fresh queue", true, 16, 256, 1, 4, 0, 0, 0, 0, 255, false},
    {"full ring", true, 16, 256, 1, 4, 255, 0, 0, 255, 0, false},
    {"full ring after wrapping", true, 16, 256, 1, 4, 200, 200, 255, 255, 0, true},
    {"wrap-around count", true, 16, 256, 1, 4, 200, 200, 100, 100, 155, true},
    {"write wraps exactly at the end", true, 16, 4, 1, 4, 3, 3, 1, 1, 2, true},
    {"slot size 12", true, 12, 10, 1, -1, 7, 3, 4, 8, 1, true},
    {"slot size 12, wrapping exactly at the end", true, 12, 10, 1, -1, 9, 9, 1, 1, 8, true},
    {"slot size 1", true, 1, 5, 1, 0, 4, 2, 2, 4, 0, true},
    {"slot size 48", true, 48, 3, 1, -1, 2, 1, 1, 2, 0, true},
    {"one slot holds nothing", true, 16, 1, 1, 4, 0, 0, 0, 0, 0, false},
    {"refused: no storage", false, 16, 256, 0, 0, 0, 0, 0, 0, 0, false},
    {"refused: slot size 0", true, 0, 256, 0, 0, 0, 0, 0, 0, 0, false},
    {"refused: slot count 0", true, 16, 0, 0, 0, 0, 0, 0, 0, 0, false},
    {"refused: total past 32 bits", true, 0x10000, 0x10000, 0, 0, 0, 0, 0, 0, 0, false},
};

TEST(EventQueue, EdgeCaseTable) {
    for (const QueueCase& c : queue_cases) {
        SCOPED_TRACE(c.name);
        // Storage for accepted rows only; a refused row gets a byte that must stay untouched.
        std::vector<uint8_t> storage(c.accepted ? c.slot_size * c.slot_count : 1, 0xEE);
        EventQueue queue{};
        // Leftovers of an earlier use, which a refused set-up must clear.
        uint8_t junk[4];
        queue.start = queue.end = junk;
        queue.write_pos = queue.read_pos = junk + 1;
        queue.slot_size = queue.total_bytes = queue.slot_count = 7;
        queue.slot_shift = 3;

        ASSERT_EQ(
            queue_init(&queue, c.storage ? storage.data() : nullptr, c.slot_size, c.slot_count),
            c.accepted);
        if (!c.accepted) {
            expect_all_zero(queue, c.name);
            EXPECT_EQ(queue_count(&queue), 0u);
            EXPECT_EQ(queue_space(&queue), 0u);
            EXPECT_EQ(storage[0], 0xEE);
            continue;
        }
        EXPECT_EQ(queue.start, storage.data());
        EXPECT_EQ(queue.end, storage.data() + storage.size());
        EXPECT_EQ(queue.total_bytes, storage.size());
        EXPECT_EQ(queue.slot_shift, c.slot_shift);

        uint32_t pushed = 0;
        uint32_t popped = 0;
        std::vector<uint8_t> out(c.slot_size);
        const auto push = [&](uint32_t n) {
            for (uint32_t i = 0; i < n; ++i) {
                ASSERT_GT(queue_space(&queue), 0u) << "push " << pushed;
                queue_push(&queue, pattern(pushed++, c.slot_size).data());
            }
        };
        const auto pop = [&](uint32_t n) {
            for (uint32_t i = 0; i < n; ++i) {
                ASSERT_GT(queue_count(&queue), 0u) << "pop " << popped;
                queue_pop(&queue, out.data());
                ASSERT_EQ(out, pattern(popped, c.slot_size)) << "slot " << popped;
                ++popped;
            }
        };
        push(c.first_pushes);
        pop(c.pops);
        push(c.second_pushes);

        EXPECT_EQ(queue_count(&queue), c.count);
        EXPECT_EQ(queue_space(&queue), c.space);
        EXPECT_EQ(queue.write_pos.load() < queue.read_pos.load(), c.write_before_read);
        for (const uint8_t* pos : {queue.write_pos.load(), queue.read_pos.load()}) {
            EXPECT_EQ((pos - queue.start) % c.slot_size, 0) << "position off a slot start";
            EXPECT_LE(pos, queue.end - c.slot_size);
        }
        pop(c.count);
        EXPECT_EQ(queue_count(&queue), 0u);
        EXPECT_EQ(queue.write_pos.load(), queue.read_pos.load());
    }
}

TEST(EventQueue, MissingRecordIsRefused) {
    uint8_t storage[16];
    EXPECT_EQ(queue_init(nullptr, storage, 16, 1), 0);
}

// The program asks an unset static queue for its count on every pass when it has no mouse.
EventQueue never_set_up;

TEST(EventQueue, StaticRecordNeverSetUpIsEmpty) {
    expect_all_zero(never_set_up, "static record");
    EXPECT_EQ(queue_count(&never_set_up), 0u);
    // Regression: space on an unset record wrapped to the largest count.
    EXPECT_EQ(queue_space(&never_set_up), 0u);
}

// --- Two threads ---

// Word k of event n. Word 0 is the serial number; the rest tell a torn slot.
uint32_t event_word(uint32_t n, uint32_t k) {
    switch (k) {
    case 0:
        return n;
    case 1:
        return ~n;
    case 2:
        return n * 2654435761u;
    default:
        return n ^ 0xA5A5A5A5u;
    }
}

struct StressCase {
    const char* name;
    uint32_t slot_size; // bytes, a multiple of 4, at most 16
    uint32_t slot_count;
    uint32_t events;
};

const StressCase stress_cases[] = {
    {"256 slots of 16 bytes", 16, 256, 2'000'000},
    {"7 slots of 12 bytes", 12, 7, 1'000'000},
    {"one usable slot", 16, 2, 300'000},
};

// One producer pushes numbered events whenever queue_space allows, one consumer pops
// whenever queue_count allows: everything arrives complete, in order and exactly once.
TEST(EventQueue, TwoThreadsPassEveryEventInOrder) {
    for (const StressCase& c : stress_cases) {
        SCOPED_TRACE(c.name);
        const uint32_t words = c.slot_size / 4;
        std::vector<uint8_t> storage(c.slot_size * c.slot_count);
        EventQueue queue{};
        ASSERT_EQ(queue_init(&queue, storage.data(), c.slot_size, c.slot_count), 1);

        std::thread producer([&] {
            uint32_t event[4];
            for (uint32_t n = 0; n < c.events; ++n) {
                for (uint32_t k = 0; k < words; ++k) {
                    event[k] = event_word(n, k);
                }
                while (queue_space(&queue) == 0) {
                    std::this_thread::yield();
                }
                queue_push(&queue, event);
            }
        });

        uint32_t received = 0;
        uint32_t torn = 0;
        uint32_t out_of_order = 0;
        uint32_t event[4];
        while (received < c.events) {
            if (queue_count(&queue) == 0) {
                std::this_thread::yield();
                continue;
            }
            queue_pop(&queue, event);
            if (event[0] != received) {
                ++out_of_order;
            }
            for (uint32_t k = 1; k < words; ++k) {
                if (event[k] != event_word(event[0], k)) {
                    ++torn;
                }
            }
            ++received;
        }
        producer.join();
        EXPECT_EQ(out_of_order, 0u);
        EXPECT_EQ(torn, 0u);
        EXPECT_EQ(queue_count(&queue), 0u);
    }
}

// --- Mouse binding, through the machine's mouse driver ---

Desktop desktop;

using dos::RealModeRegisters;

// Hardware events reach the handler at interrupt time, which is a poll point of the
// program: here the one in kbhit.
void at_interrupt_time(const std::function<void()>& events) {
    pc_set_poll_hook(
        [](void* context, PollPoint) { (*static_cast<const std::function<void()>*>(context))(); },
        const_cast<std::function<void()>*>(&events));
    dos::kbhit();
    pc_set_poll_hook(nullptr, nullptr);
}

std::vector<MouseEvent> take_events() {
    std::vector<MouseEvent> events;
    while (queue_count(&mouse_queue) != 0) {
        MouseEvent event;
        queue_pop(&mouse_queue, &event);
        events.push_back(event);
    }
    return events;
}

std::string show(const MouseEvent& e) {
    return "{" + std::to_string(e.buttons) + ", " + std::to_string(e.x) + ", " +
           std::to_string(e.y) + "}";
}

void expect_event(const MouseEvent& e, uint32_t buttons, int32_t x, int32_t y) {
    EXPECT_TRUE(e.buttons == buttons && e.x == x && e.y == y)
        << show(e) << ", expected {" << buttons << ", " << x << ", " << y << "}";
}

// Callbacks the test takes from the DPMI host; every call of one is counted.
int foreign_calls;

void foreign_procedure(RealModeRegisters*) {
    ++foreign_calls;
}

struct TakenCallbacks {
    std::array<dos::RealModeCallback, 16> callbacks{};
    std::array<RealModeRegisters, 16> registers{};
    int count = 0;

    // Takes callbacks until the host refuses or 16 are taken; returns how many.
    int take() {
        while (count < 16) {
            callbacks[count] = {foreign_procedure, dos::code_selector(), 0, 0};
            if (!dos::dpmi_allocate_callback(&callbacks[count], &registers[count])) {
                break;
            }
            ++count;
        }
        return count;
    }
    int host_refuses_more() {
        dos::RealModeCallback one = {foreign_procedure, dos::code_selector(), 0, 0};
        RealModeRegisters regs = {};
        return !dos::dpmi_allocate_callback(&one, &regs);
    }
    void give_back() {
        for (int i = 0; i < count; ++i) {
            dos::dpmi_free_callback(&callbacks[i]);
        }
        count = 0;
    }
};

// A machine just switched on and a program whose static storage is still all zero.
class Mouse : public ::testing::Test {
  protected:
    void SetUp() override {
        pc_reset();
        queue_init(&mouse_queue, nullptr, 0, 0);
        mouse_callback = {};
        mouse_callback_regs = {};
        mouse_dropped_events = 0;
        foreign_calls = 0;
        desktop.width = 640;
        desktop.height = 480;
        desktop.pointer_x = 320;
        desktop.pointer_y = 240;
    }
    void TearDown() override {
        if (opened) {
            mouse_close();
        }
    }
    void open() {
        ASSERT_EQ(mouse_open(&desktop), 1);
        opened = true;
    }
    void close() {
        mouse_close();
        opened = false;
    }
    bool opened = false;
};

TEST_F(Mouse, OpenSetsTheDriverToEighthPixelsOverTheDesktop) {
    open();
    EXPECT_EQ(mouse_callback.procedure, &mouse_event_handler);
    EXPECT_EQ(mouse_callback.code_selector, dos::code_selector());
    EXPECT_EQ(mouse_queue.start, mouse_queue_buffer.data());
    EXPECT_EQ(mouse_queue.end, mouse_queue_buffer.data() + 4096);
    EXPECT_EQ(mouse_queue.slot_size, 16u);
    EXPECT_EQ(mouse_queue.slot_count, 256u);
    EXPECT_EQ(mouse_queue.slot_shift, 4);
    EXPECT_EQ(queue_space(&mouse_queue), 255u);

    // Set after the range: before it, the reset's range would have pinned it at 639, 479.
    EXPECT_EQ(mouse_position(), (MousePosition{2560, 1920}));
    // Ratio 8 on both axes: 8 mickeys are 8 units, where the reset's vertical 16 gives 4.
    at_interrupt_time([] { pc_mouse_motion(8, 8); });
    EXPECT_EQ(mouse_position(), (MousePosition{2568, 1928}));
    // The range ends at (width - 1) * 8 and (height - 1) * 8.
    at_interrupt_time([] { pc_mouse_motion(100000, 100000); });
    EXPECT_EQ(mouse_position(), (MousePosition{5112, 3832}));
    at_interrupt_time([] { pc_mouse_motion(-100000, -100000); });
    EXPECT_EQ(mouse_position(), (MousePosition{0, 0}));

    const std::vector<MouseEvent> events = take_events();
    ASSERT_EQ(events.size(), 3u);
    expect_event(events[0], 0, 321, 241);
    expect_event(events[1], 0, 639, 479);
    expect_event(events[2], 0, 0, 0);
}

TEST_F(Mouse, EveryMotionAndButtonChangeQueuesTheWholeState) {
    open();
    // Without motion the position stays where the desktop's pointer is.
    at_interrupt_time([] {
        pc_mouse_buttons(1);
        pc_mouse_buttons(3);
        pc_mouse_buttons(7);
        pc_mouse_motion(0, 0);
        pc_mouse_buttons(6);
        pc_mouse_buttons(4);
        pc_mouse_buttons(0);
    });
    // The right edge of the range: 5112 is column 639, one unit less is 638.
    at_interrupt_time([] {
        pc_mouse_motion(5112 - 2560, 0);
        pc_mouse_motion(-1, 0);
        pc_mouse_buttons(2);
    });
    const std::vector<MouseEvent> events = take_events();
    ASSERT_EQ(events.size(), 10u);
    const uint32_t buttons[7] = {1, 3, 7, 7, 6, 4, 0};
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        expect_event(events[i], buttons[i], 320, 240);
    }
    expect_event(events[7], 0, 639, 240);
    expect_event(events[8], 0, 638, 240);
    expect_event(events[9], 2, 638, 240);
    EXPECT_EQ(mouse_dropped_events.load(), 0u);
}

struct HandlerCase {
    const char* name;
    uint32_t ebx, ecx, edx;
    uint32_t buttons;
    int32_t x, y;
};

const HandlerCase handler_cases[] = {
    {"start position", 0, 2560, 1920, 0, 320, 240},
    {"both buttons at the far corner", 3, 5112, 3832, 3, 639, 479},
    {"one unit short of a column", 4, 5111, 7, 4, 638, 0},
    {"largest register values", 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 8191, 8191},
    {"upper halves ignored", 0xABCD0001, 0x80000010, 0xFFFF0018, 1, 2, 3},
};

TEST_F(Mouse, HandlerReadsButtonsAndEighthPixelsFromTheLowWords) {
    open();
    for (const HandlerCase& c : handler_cases) {
        SCOPED_TRACE(c.name);
        mouse_callback_regs = {};
        mouse_callback_regs.eax = 0x7F;
        mouse_callback_regs.esi = 0x1234;
        mouse_callback_regs.edi = 0x5678;
        mouse_callback_regs.ebx = c.ebx;
        mouse_callback_regs.ecx = c.ecx;
        mouse_callback_regs.edx = c.edx;
        mouse_event_handler(&mouse_callback_regs);
        ASSERT_EQ(queue_count(&mouse_queue), 1u);
        uint32_t words[4] = {1, 1, 1, 1};
        queue_pop(&mouse_queue, words);
        EXPECT_EQ(words[0], c.buttons);
        EXPECT_EQ(static_cast<int32_t>(words[1]), c.x);
        EXPECT_EQ(static_cast<int32_t>(words[2]), c.y);
        EXPECT_EQ(words[3], 0u);
    }
}

TEST_F(Mouse, FullRingDropsNewEventsAndKeepsTheWaitingOnes) {
    open();
    at_interrupt_time([] {
        for (int i = 0; i < 300; ++i) {
            pc_mouse_motion(8, 0);
        }
    });
    EXPECT_EQ(queue_count(&mouse_queue), 255u);
    EXPECT_EQ(mouse_dropped_events.load(), 45u);
    MouseEvent first;
    queue_pop(&mouse_queue, &first);
    at_interrupt_time([] { pc_mouse_motion(8, 0); });
    const std::vector<MouseEvent> rest = take_events();
    ASSERT_EQ(rest.size(), 255u);
    expect_event(first, 0, 321, 240);
    for (int i = 0; i < 254; ++i) {
        ASSERT_EQ(rest[i].x, 322 + i) << "event " << i + 1;
    }
    expect_event(rest[254], 0, 621, 240);
    EXPECT_EQ(mouse_dropped_events.load(), 45u);
}

TEST_F(Mouse, EventsBeforeTheQueueIsSetUpAreDropped) {
    RealModeRegisters registers = {};
    registers.ecx = 800;
    mouse_event_handler(&registers);
    expect_all_zero(mouse_queue, "mouse queue before open");
    EXPECT_EQ(mouse_dropped_events.load(), 1u);

    open();
    close();
    // Closed again: the queue stays set up, but the handler no longer fills it.
    mouse_event_handler(&registers);
    EXPECT_EQ(queue_count(&mouse_queue), 0u);
    EXPECT_EQ(mouse_dropped_events.load(), 2u);
}

TEST_F(Mouse, WithoutAMouseNothingIsRegistered) {
    pc_mouse_set_present(0);
    EXPECT_EQ(mouse_open(&desktop), 0);
    expect_all_zero(mouse_queue, "mouse queue");
    EXPECT_EQ(queue_count(&mouse_queue), 0u);
    EXPECT_EQ(mouse_callback.procedure, nullptr);
    TakenCallbacks taken;
    EXPECT_EQ(taken.take(), 16) << "a callback was left allocated";
    taken.give_back();
}

// Regression: ignoring a refused allocation handed the driver whatever address the
// descriptor still held, here the one a test procedure now owns.
TEST_F(Mouse, WithoutACallbackNoHandlerIsGiven) {
    open();
    close();
    const uint16_t stale_offset = mouse_callback.real_mode_offset;
    TakenCallbacks taken;
    ASSERT_EQ(taken.take(), 16);
    ASSERT_EQ(taken.callbacks[0].real_mode_offset, stale_offset);
    const std::vector<MouseEvent> before = take_events();

    EXPECT_EQ(mouse_open(&desktop), 0);
    EXPECT_EQ(mouse_callback.real_mode_segment, 0);
    EXPECT_EQ(mouse_callback.real_mode_offset, 0);
    at_interrupt_time([] {
        pc_mouse_motion(8, 8);
        pc_mouse_buttons(1);
    });
    EXPECT_EQ(foreign_calls, 0);
    EXPECT_EQ(queue_count(&mouse_queue), 0u);
    EXPECT_EQ(mouse_dropped_events.load(), 0u);
    taken.give_back();
}

TEST_F(Mouse, CloseStopsEventsRestoresTheRatioAndFreesTheCallback) {
    open();
    at_interrupt_time([] { pc_mouse_buttons(1); });
    close();
    TakenCallbacks taken;
    EXPECT_EQ(taken.take(), 16) << "the callback was not freed";
    at_interrupt_time([] {
        pc_mouse_motion(8, 16);
        pc_mouse_buttons(0);
    });
    EXPECT_EQ(queue_count(&mouse_queue), 1u);
    EXPECT_EQ(mouse_dropped_events.load(), 0u) << "the handler was still called";
    // A driver left with the freed address would call whoever took it next.
    EXPECT_EQ(foreign_calls, 0) << "the driver still has a handler";
    // The reset's ratio: 8 mickeys are 8 units across, 16 are 8 units down.
    EXPECT_EQ(mouse_position(), (MousePosition{2568, 1928}));
    taken.give_back();

    // The host has 16 callbacks, so a leak would show well before the 40th time.
    for (int i = 0; i < 40; ++i) {
        ASSERT_EQ(mouse_open(&desktop), 1) << "time " << i;
        at_interrupt_time([] { pc_mouse_motion(8, 0); });
        EXPECT_EQ(take_events().size(), 1u) << "time " << i;
        mouse_close();
    }
}

// The handler on a thread of its own, as fast as it can go, numbering its events in BX
// and CX, with a check in DX; the consumer pops meanwhile. What arrives is in order and
// complete, and what does not is counted as dropped.
TEST_F(Mouse, HandlerOnAnotherThreadDropsOnlyWhatFindsTheRingFull) {
    open();
    constexpr uint32_t EVENTS = 2'000'000;
    const auto check_of = [](uint32_t n) { return (n * 37u) & 0x1FFFu; };
    std::atomic<uint32_t> done{0};
    std::thread producer([&] {
        RealModeRegisters registers = {};
        for (uint32_t n = 0; n < EVENTS; ++n) {
            registers.ebx = n & 0xFFFF;
            registers.ecx = (n >> 16) << 3;
            registers.edx = check_of(n) << 3;
            mouse_event_handler(&registers);
        }
        done.store(1, std::memory_order_release);
    });

    uint32_t received = 0;
    uint32_t out_of_order = 0;
    uint32_t torn = 0;
    int64_t last = -1;
    for (;;) {
        const uint32_t finished = done.load(std::memory_order_acquire);
        if (queue_count(&mouse_queue) == 0) {
            if (finished) {
                break;
            }
            std::this_thread::yield();
            continue;
        }
        MouseEvent event;
        queue_pop(&mouse_queue, &event);
        const uint32_t n = event.buttons | static_cast<uint32_t>(event.x) << 16;
        if (static_cast<int64_t>(n) <= last) {
            ++out_of_order;
        }
        if (static_cast<uint32_t>(event.y) != check_of(n) || event.reserved != 0) {
            ++torn;
        }
        last = n;
        ++received;
    }
    producer.join();
    EXPECT_EQ(out_of_order, 0u);
    EXPECT_EQ(torn, 0u);
    EXPECT_GT(received, 0u);
    EXPECT_EQ(received + mouse_dropped_events.load(), EVENTS);
}

} // namespace
