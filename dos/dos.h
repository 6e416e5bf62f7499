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
// Scan codes of the extended keys.
constexpr uint8_t SCAN_UP = 72, SCAN_DOWN = 80, SCAN_LEFT = 75, SCAN_RIGHT = 77;
constexpr uint8_t SCAN_HOME = 71, SCAN_END = 79, SCAN_PAGE_UP = 73, SCAN_PAGE_DOWN = 81;
constexpr uint8_t SCAN_INSERT = 82, SCAN_DELETE = 83, SCAN_F1 = 59; // F1..F10 are 59..68

// Time in units of 1/91 s since the first call, advancing by CLOCKS_PER_TICK with each tick
// of the BIOS timer, whose input clock divided by 65536 ticks about 18.2 times a second.
constexpr int32_t CLOCKS_PER_SECOND = 91;
constexpr int32_t CLOCKS_PER_TICK = 5;
constexpr uint64_t TIMER_INPUT_HZ = 1193180;
constexpr uint64_t TIMER_DIVISOR = 65536;
int32_t clock();

// The timer's ticks in microseconds of time, for those who keep the machine's time so (the
// software PC, the hosts, the DOS script player): the whole ticks in a span, and the first
// whole microsecond of tick number tick. Exact, without overflow for any span.
constexpr uint64_t MICROSECONDS_PER_SECOND = 1000000;
constexpr uint64_t timer_ticks_in(uint64_t microseconds) {
    constexpr uint64_t divisor = TIMER_DIVISOR * MICROSECONDS_PER_SECOND;
    return microseconds / divisor * TIMER_INPUT_HZ +
           microseconds % divisor * TIMER_INPUT_HZ / divisor;
}
constexpr uint64_t timer_tick_start_us(uint64_t tick) {
    return (tick * TIMER_DIVISOR * MICROSECONDS_PER_SECOND + TIMER_INPUT_HZ - 1) / TIMER_INPUT_HZ;
}

// Text console, colour text mode, on the 80x25 screen. Columns and rows count from 1 at the
// top-left cell.
constexpr int TEXT_COLUMNS = 80;
constexpr int TEXT_ROWS = 25;
// textbackground takes 0..7, textcolor 0..15 (+128 blinks).
void textbackground(int colour);
void textcolor(int colour);
void clrscr();
void gotoxy(int column, int row);
// Writes at the cursor in the current colours and moves it on; a carriage return goes
// back to column 1, a line feed down one row. Returns the number of characters written.
int cprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace dos
