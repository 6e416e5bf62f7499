// The software PC behind the doors of dos/: VGA adapter, video BIOS, DPMI host, mouse
// driver, keyboard, clock and the runtime's text console. This header is what hosts and
// tests see of it: switches, input, the picture, the trace and the counters.
// Screen positions are in pixels of the current mode (text mode: cells), origin top-left.
#pragma once

#include "dos/dos.h"

#include <cstdint>
#include <cstdio>

// Power-on state: text mode 3 as the BIOS sets it, keyboard empty, clock not started,
// mouse present, no mouse handler, counters zero, no trace, no poll hook, no video write
// observer.
void pc_reset();

// The poll hook runs at the program's poll points (kbhit, getch while waiting, clock):
// it is where a host delivers input and lets time pass. Interrupt time, such as the mouse
// driver calling its handler, happens only inside it, never inside a drawing operation.
// The point tells which door polled: a host that feeds a script delivers one step per
// pass of the program's loop, at its kbhit.
enum class PollPoint { Kbhit, Getch, Clock };
using PollHook = void (*)(void* context, PollPoint point);
void pc_set_poll_hook(PollHook hook, void* context);

// Keyboard: a plain key is one code; an extended key (arrows, F-keys, Home ...) is 0
// followed by its scan code.
void pc_key_press(uint8_t code);
void pc_key_press_extended(uint8_t scan_code);
// The codes getch would return without waiting; an extended key counts two.
uint32_t pc_keys_waiting();

// Mouse hardware. A host reports motion in mickeys and the button state (bit 0 left,
// 1 right, 2 middle); the driver model moves its pointer and calls the program's handler
// at once for each event its mask selects, so hosts report the mouse from their poll hook,
// which is interrupt time. pc_mouse_move_to moves the mouse so that the driver's position
// becomes x and y screen pixels of dos::MOUSE_UNITS_PER_PIXEL units each, or the nearest
// point of its range; it is one motion event.
void pc_mouse_set_present(int present);
void pc_mouse_motion(int32_t mickeys_x, int32_t mickeys_y);
void pc_mouse_move_to(int32_t x, int32_t y);
void pc_mouse_buttons(uint32_t buttons);

// Time: hosts say how much time has passed, in microseconds; the clock counts BIOS timer
// ticks of it (dos::timer_ticks_in).
void pc_advance_time_us(uint64_t microseconds);
uint64_t pc_time_us();

// Text mode: the cell at a 0-based column and row of the 80x25 screen.
using dos::TEXT_COLUMNS;
using dos::TEXT_ROWS;
struct TextCell {
    uint8_t character;
    uint8_t attribute; // bits 3-0 foreground, 6-4 background, 7 blink
};
TextCell pc_text_cell(int column, int row);
int pc_in_text_mode();

// The picture as the adapter shows it now, 8 bits per component, rows top to bottom.
constexpr int MAX_PICTURE_WIDTH = 720;
constexpr int MAX_PICTURE_HEIGHT = 480;
struct Picture {
    int width;
    int height;
    uint8_t rgb[MAX_PICTURE_WIDTH * MAX_PICTURE_HEIGHT * 3];
};
void pc_render(Picture* picture);

// A byte of video memory plane 0..3, read past the bus (no latch load, no count, no
// trace): how tests and hosts look at what the adapter holds.
uint8_t pc_plane_byte(int plane, uint32_t offset);

// Counters of bus operations since reset (or since the last pc_counters_clear).
struct BusCounters {
    uint64_t port_writes; // a 16-bit output counts once
    uint64_t port_reads;
    uint64_t video_reads;
    uint64_t video_writes;
};
BusCounters pc_counters();
void pc_counters_clear();

// Writes every bus operation to file, one per line, until called with nullptr.
void pc_trace(FILE* file);

// Video writes as they happen, for a host that shows where a program paints. The observer
// is called after each video write has been counted, traced and stored, with its offset
// from A0000h (as the trace gives it) and its byte; it may look at the machine past the
// bus (pc_write_registers, pc_plane_byte, pc_counters) but must not change it. Null turns
// it off.
using VideoWriteObserver = void (*)(void* context, uint32_t offset, uint8_t value);
void pc_observe_video_writes(VideoWriteObserver observer, void* context);

// The adapter's registers that decide what a video write changes, read past the bus.
struct WriteRegisters {
    uint8_t write_mode; // 0..3
    uint8_t bit_mask;   // the bits of each byte that take the written data (modes 0, 2, 3)
    uint8_t map_mask;   // the planes a write may reach, bit p for plane p
};
WriteRegisters pc_write_registers();
