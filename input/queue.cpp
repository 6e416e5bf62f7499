// The event ring buffer: fixed-size slots, one producer, one consumer, no lock.
#include "input/input.h"

#include <cassert>
#include <cstddef>
#include <cstring>

/*
 * The two sides of the ring.
 *
 * The producer owns write_pos and the consumer owns read_pos; neither side ever stores to
 * the other's position. The slots from read_pos forward to write_pos (wrapping at end)
 * hold bytes the consumer has not yet taken; the slots from write_pos forward to read_pos
 * are free, and one of them always stays free, so that equal positions mean an empty ring
 * and never a full one.
 *
 * Each side finishes with a slot before it moves its own position past it: the producer
 * copies the whole slot in and then publishes the new write_pos, and the consumer copies
 * the whole slot out and then publishes the new read_pos. A position is stored with
 * release order and the other side loads it with acquire order, so a consumer that sees
 * write_pos moved also sees the bytes of the slot behind it, and a producer that sees
 * read_pos moved knows the consumer has finished reading the slot it is about to refill.
 * A position that wraps is stored once, already set back to start.
 *
 * Because a side only ever sees the other's position late, never early, the consumer's
 * count can only be too small and the producer's space only too small: neither side acts
 * on a slot the other still holds. A record all zero (as in static storage) has equal
 * positions and slot_shift 0, so it counts 0 without dividing by its zero slot_size.
 */

int queue_init(EventQueue* queue, uint8_t* storage, uint32_t slot_size, uint32_t slot_count) {
    if (queue == nullptr) {
        return 0;
    }
    queue->start = nullptr;
    queue->end = nullptr;
    queue->slot_size = 0;
    queue->write_pos.store(nullptr, std::memory_order_relaxed);
    queue->read_pos.store(nullptr, std::memory_order_relaxed);
    queue->slot_shift = 0;
    queue->total_bytes = 0;
    queue->slot_count = 0;
    const uint64_t total_bytes = uint64_t{slot_size} * slot_count;
    if (storage == nullptr || slot_size == 0 || slot_count == 0 || total_bytes > UINT32_MAX) {
        return 0;
    }
    queue->start = storage;
    queue->end = storage + total_bytes;
    queue->slot_size = slot_size;
    queue->write_pos.store(storage, std::memory_order_relaxed);
    queue->read_pos.store(storage, std::memory_order_relaxed);
    queue->slot_shift = -1;
    queue->total_bytes = static_cast<uint32_t>(total_bytes);
    queue->slot_count = slot_count;
    if ((slot_size & (slot_size - 1)) == 0) {
        int32_t shift = 0;
        for (uint32_t size = slot_size; size > 1; size >>= 1) {
            ++shift;
        }
        queue->slot_shift = shift;
    }
    return 1;
}

uint32_t queue_count(const EventQueue* queue) {
    const uint8_t* write_pos = queue->write_pos.load(std::memory_order_acquire);
    const uint8_t* read_pos = queue->read_pos.load(std::memory_order_acquire);
    ptrdiff_t distance = write_pos - read_pos;
    if (distance < 0) {
        distance += queue->total_bytes;
    }
    const auto distance_bytes = static_cast<uint32_t>(distance);
    if (queue->slot_shift >= 0) {
        return distance_bytes >> queue->slot_shift;
    }
    return distance_bytes / queue->slot_size;
}

uint32_t queue_space(const EventQueue* queue) {
    const uint32_t in_use = queue_count(queue);
    // Written so that a record never set up (slot_count 0) has no space rather than
    // slot_count - 1 wrapping round to the largest count.
    if (in_use + 1 >= queue->slot_count) {
        return 0;
    }
    return queue->slot_count - in_use - 1;
}

// The slot after position, back at start once it reaches end.
static uint8_t* next_slot(const EventQueue* queue, uint8_t* position) {
    uint8_t* next = position + queue->slot_size;
    return next >= queue->end ? queue->start : next;
}

void queue_pop(EventQueue* queue, void* destination) {
    assert(queue_count(queue) != 0);
    uint8_t* read_pos = queue->read_pos.load(std::memory_order_relaxed);
    std::memcpy(destination, read_pos, queue->slot_size);
    queue->read_pos.store(next_slot(queue, read_pos), std::memory_order_release);
}

void queue_push(EventQueue* queue, const void* source) {
    assert(queue_space(queue) != 0);
    uint8_t* write_pos = queue->write_pos.load(std::memory_order_relaxed);
    std::memcpy(write_pos, source, queue->slot_size);
    queue->write_pos.store(next_slot(queue, write_pos), std::memory_order_release);
}
