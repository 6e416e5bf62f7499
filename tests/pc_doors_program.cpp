// A small DOS program for the scripted run of the software PC: it reaches the machine
// only through the doors, sets mode 12h, puts one pixel by write mode 2, one byte of a
// single plane by write mode 0, changes one DAC entry, and runs until Esc, ending in mode 3.
#include "dos/dos.h"

static void set_mode(uint16_t ax) {
    dos::RealModeRegisters registers = {};
    registers.eax = ax;
    dos::dpmi_simulate_interrupt(0x10, &registers);
}

int dos::main() {
    uint16_t video = 0;
    dos::dpmi_segment_to_selector(0xA000, &video);
    set_mode(0x0012);

    // Pixel (3, 1) takes value 12: bit mask 80h >> 3, write mode 2, latch load, write.
    dos::port_out16(0x3CE, 0x1008);
    dos::port_out16(0x3CE, 0x0205);
    dos::far_read8(video, 80);
    dos::far_write8(video, 80, 12);

    // Pixels 8-15 of row 2 take value 2: write mode 0, all bits, plane 1 alone.
    dos::port_out16(0x3CE, 0x0005);
    dos::port_out16(0x3CE, 0xFF08);
    dos::port_out16(0x3C4, 0x0202);
    dos::far_write8(video, 2 * 80 + 1, 0xFF);
    dos::port_out16(0x3C4, 0x0F02);

    // Value 2 shows DAC entry 2 through palette register 2: make it 63, 32, 0.
    dos::port_out8(0x3C8, 2);
    dos::port_out8(0x3C9, 63);
    dos::port_out8(0x3C9, 32);
    dos::port_out8(0x3C9, 0);

    for (;;) {
        if (dos::kbhit() && dos::getch() == 27) {
            break;
        }
    }
    set_mode(0x0003);
    return 0;
}
