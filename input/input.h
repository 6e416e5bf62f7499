// Input: a lock-free ring of fixed-size slots between one producer and one consumer, and
// the binding to the DOS mouse driver that fills the program's mouse queue at interrupt
// time. Mouse positions are in screen pixels, origin top-left.
#pragma once

#include "dos/dos.h"

#include <atomic>
#include <cstdint>

struct Desktop;

// A ring buffer over storage the caller owns, as is the record itself; the queue never
// allocates. One slot always stays empty, so at most slot_count - 1 slots are in use.
// The producer alone moves write_pos and the consumer alone moves read_pos. A record in
// static storage starts all zero and counts 0 until it is set up.
struct EventQueue {
    uint8_t* start;
    uint8_t* end; // start + total_bytes
    uint32_t slot_size;
    std::atomic<uint8_t*> write_pos; // the slot the next push fills
    std::atomic<uint8_t*> read_pos;  // the slot the next pop empties
    int32_t slot_shift;              // log2 of slot_size when a power of two, else -1
    uint32_t total_bytes;
    uint32_t slot_count;
};

// Sets queue up over storage of slot_count slots of slot_size bytes each. 1 on success;
// 0 for a missing queue, missing storage, a zero size or count, or a total past 32 bits,
// and then the record (when there is one) is all zero.
int queue_init(EventQueue* queue, uint8_t* storage, uint32_t slot_size, uint32_t slot_count);

// Slots in use; either side may ask.
uint32_t queue_count(const EventQueue* queue);

// Slots that can still be pushed: slot_count - 1 - in use. The producer asks before it
// pushes.
uint32_t queue_space(const EventQueue* queue);

// Consumer: copies the oldest slot to destination (slot_size bytes) and gives the slot
// back. Only when queue_count is not 0.
void queue_pop(EventQueue* queue, void* destination);

// Producer: copies slot_size bytes from source into the next slot and makes it count.
// Only when queue_space is not 0.
void queue_push(EventQueue* queue, const void* source);
