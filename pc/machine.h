// Inside the software PC: how its units reach one another. Hosts and programs never
// include this; they see pc.h and dos/dos.h.
#pragma once

#include "dos/dos.h"
#include "pc/pc.h"

#include <cstdint>

// The bus (bus.cpp). Every port and memory access of the machine passes here, where it is
// counted and traced, and goes on to the unit that decodes it.
void bus_port_out8(uint16_t port, uint8_t value);
void bus_port_out16(uint16_t port, uint16_t value);
uint8_t bus_port_in8(uint16_t port);
uint8_t bus_memory_read(uint32_t linear_address);
void bus_memory_write(uint32_t linear_address, uint8_t value);
// bus_memory_write for each of count bytes at linear_address onwards, in turn.
void bus_memory_write_string(uint32_t linear_address, const uint8_t* bytes, uint32_t count);
void bus_trace_int10(uint16_t ax);

// The VGA adapter: port decoding and the video memory window at A0000h-BFFFFh.
void vga_port_write(uint16_t port, uint8_t value);
// The low byte to port, the high byte to port + 1, both the adapter's.
void vga_port_write16(uint16_t port, uint16_t value);
uint8_t vga_port_read(uint16_t port);
uint8_t vga_memory_read(uint32_t linear_address);
void vga_memory_write(uint32_t linear_address, uint8_t value);
// vga_memory_write for each of count bytes at linear_address onwards, in turn.
void vga_memory_write_string(uint32_t linear_address, const uint8_t* bytes, uint32_t count);

// The character generator ROM: 256 glyphs of 16 rows, one byte a row, bit 7 leftmost.
// It holds the same glyphs as the display driver's font; both are built from one picture.
extern const uint8_t rom_font8x16[4096];

// Software interrupts reached through DPMI 0300h.
void bios_video_interrupt(dos::RealModeRegisters* registers);   // int 10h
void mouse_driver_interrupt(dos::RealModeRegisters* registers); // int 33h
// The video BIOS's set mode (int 10h AH = 00h) with AL as given, without the trace line.
void bios_video_set_mode(uint8_t mode);

// DPMI host: the segment a selector describes, and the call of a real-mode callback by its
// real-mode address (as the mouse driver's far call does).
struct SelectorSegment {
    uint32_t base;  // linear address of offset 0
    uint32_t limit; // the highest offset: 0FFFFh for the segments 0002h hands out, the whole
                    // 4 GB for the flat selectors the program runs under
};
SelectorSegment dpmi_selector_segment(uint16_t selector);
void dpmi_call_callback(uint16_t segment, uint16_t offset, dos::RealModeRegisters* registers);

// The poll point: runs the host's hook (and with it interrupt time).
void machine_poll(PollPoint point);

// Power-on state of each unit, called by pc_reset in this order.
void bus_reset();
void vga_reset();
void dpmi_reset();
void mouse_reset();
void keyboard_reset();
void clock_reset();
