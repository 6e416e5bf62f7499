// Input: a lock-free ring of fixed-size slots between one producer and one consumer, and
// the binding to the DOS mouse driver that fills the program's mouse queue at interrupt
// time. Mouse positions are in screen pixels, origin top-left.
#pragma once

#include "dos/dos.h"

#include <array>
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

// --- Mouse ---

// One queued mouse event, one 16-byte slot: the whole state at the time of the event, not
// what changed.
struct MouseEvent {
    uint32_t buttons;  // bit 0 left, bit 1 right, bit 2 middle held
    int32_t x;         // pointer column, 0 to width - 1 of the range set
    int32_t y;         // pointer row, 0 to height - 1 of the range set
    uint32_t reserved; // fills the slot; carries nothing
};
static_assert(sizeof(MouseEvent) == 16);

constexpr uint32_t MOUSE_QUEUE_SLOTS = 256;   // so up to 255 events wait
constexpr uint32_t MOUSE_EVENT_MASK = 0x007F; // motion and every button press and release

// The driver's events on their way to the main loop, which is the queue's only consumer.
// All zero, and so counting 0, until a mouse_open that finds a mouse.
extern EventQueue mouse_queue;
extern std::array<uint8_t, MOUSE_QUEUE_SLOTS * sizeof(MouseEvent)> mouse_queue_buffer;
// The real-mode callback that leads the driver's far call to mouse_event_handler, and the
// structure in which it hands the handler the driver's registers.
extern dos::RealModeCallback mouse_callback;
extern dos::RealModeRegisters mouse_callback_regs;
// Events the handler got but did not queue: the ring was full (a slot not yet taken is
// never overwritten) or the queue was not set up. Written by the handler only.
extern std::atomic<uint32_t> mouse_dropped_events;

// Connects the mouse driver: resets it, hands it mouse_event_handler through a real-mode
// callback for every event, sets it to eighths of a pixel over the desktop's width and
// height, puts its pointer at the desktop's pointer and sets up mouse_queue. 1 when a mouse
// answered; 0 when none did or no callback could be had, and then nothing is left
// registered and mouse_queue stays as it was.
int mouse_open(const Desktop* desktop);

// Disconnects the handler, sets the driver's ratio back to its reset values and frees the
// callback. Only after a mouse_open that returned 1.
void mouse_close();

// The callback's procedure, at interrupt time: turns the driver's registers (BX buttons,
// CX and DX the position in eighths of a pixel) into a MouseEvent and queues it when there
// is room. Touches nothing but mouse_queue, its buffer and mouse_dropped_events.
void mouse_event_handler(dos::RealModeRegisters* registers);

// One driver function each, in screen pixels; the driver gets eighths of a pixel, of which
// only the low 16 bits count. The ratio is in mickeys per eight driver units, unscaled.
void mouse_set_position(int32_t x, int32_t y);
void mouse_set_range(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void mouse_set_ratio(int32_t horizontal, int32_t vertical);
