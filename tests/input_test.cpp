// Input: the ring buffer's edge cases as one table, a two-thread stress run of the ring,
// and the mouse binding driven through the machine's mouse driver.
#include "input/input.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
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

} // namespace
