// The doors through which a DOS program reaches its machine: port input and output, the
// video window through a selector, the DPMI services, and the runtime library's keyboard,
// clock and text console. Declarations only; the software PC in pc/ stands behind them.
#pragma once

#include <cstdint>

namespace dos {

// The program's entry. Each program defines it; the host starts it once the machine is up,
// and its result is the process's exit code.
int main();

// Port input and output. A 16-bit output puts the low byte to port and the high byte to
// port + 1, so 3CEh <- 0205h writes index 05h and then value 02h.
void port_out8(uint16_t port, uint8_t value);
void port_out16(uint16_t port, uint16_t value);
uint8_t port_in8(uint16_t port);

// Byte access through a protected-mode selector, at an offset into its segment.
uint8_t far_read8(uint16_t selector, uint32_t offset);
void far_write8(uint16_t selector, uint32_t offset, uint8_t value);
// A string move: count bytes to offset onwards, in ascending order, each exactly as
// far_write8 writes it (a byte past the limit faults once the bytes before it are written).
void far_write_string(uint16_t selector, uint32_t offset, const uint8_t* bytes, uint32_t count);

// The DPMI real-mode call structure, 50 bytes, laid out as the host expects it.
struct [[gnu::packed]] RealModeRegisters {
    uint32_t edi;
    uint32_t esi;
    uint32_t ebp;
    uint32_t reserved;
    uint32_t ebx;
    uint32_t edx;
    uint32_t ecx;
    uint32_t eax;
    uint16_t flags;
    uint16_t es;
    uint16_t ds;
    uint16_t fs;
    uint16_t gs;
    uint16_t ip;
    uint16_t cs;
    uint16_t sp;
    uint16_t ss;
};
static_assert(sizeof(RealModeRegisters) == 50);

// A protected-mode procedure that a real-mode callback runs, given the call structure
// holding the real-mode registers of the caller.
using CallbackProcedure = void (*)(RealModeRegisters* registers);

// A real-mode callback: the procedure and its code selector go in; the real-mode address
// that leads to it comes out of the allocation.
struct RealModeCallback {
    CallbackProcedure procedure;
    uint16_t code_selector;
    uint16_t real_mode_segment;
    uint16_t real_mode_offset;
};

// The code selector the program runs under.
uint16_t code_selector();

// DPMI 0002h: a selector for the 64 KB real-mode segment. 1 and the selector on success.
int dpmi_segment_to_selector(uint16_t segment, uint16_t* selector);

// DPMI 0300h: run real-mode software interrupt number with registers; the registers come
// back in the same structure. 1 on success.
int dpmi_simulate_interrupt(uint8_t number, RealModeRegisters* registers);

// DPMI 0303h, wrapped so that the procedure is called with registers and the callback then
// returns to its real-mode caller as from a far call. Fills in the real-mode address.
// 1 on success.
int dpmi_allocate_callback(RealModeCallback* callback, RealModeRegisters* registers);

// DPMI 0304h: frees the callback given by its real-mode address. 1 on success.
int dpmi_free_callback(RealModeCallback* callback);

// The mouse driver (int 33h) counts positions in units of its own; the programs here set
// its range to eight units a screen pixel, the resolution in which a host moves the pointer.
constexpr int32_t MOUSE_UNITS_PER_PIXEL = 8;

// Keyboard. kbhit is non-zero when a key waits; getch takes the next key without echo,
// waiting for one. An extended key comes as 0 followed by its scan code.
int kbhit();
int getch();

// Time in units of 1/91 s since the first call, advancing by 5 with each 18.2 Hz tick.
constexpr int32_t CLOCKS_PER_SECOND = 91;
int32_t clock();

// Text console, colour text mode. Columns and rows count from 1 at the top-left cell.
// textbackground takes 0..7, textcolor 0..15 (+128 blinks).
void textbackground(int colour);
void textcolor(int colour);
void clrscr();
void gotoxy(int column, int row);
// Writes at the cursor in the current colours and moves it on; a carriage return goes
// back to column 1, a line feed down one row. Returns the number of characters written.
int cprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace dos
