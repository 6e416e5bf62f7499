// The video memory: four 64 KB planes behind the CPU window that graphics register 06h
// places in A0000h-BFFFFh, with the odd/even addressing of the text modes.
#include "pc/machine.h"
#include "pc/vga.h"

/*
 * Address decoding. The memory map gives the window; an address outside it is not the
 * adapter's, so a read finds a bus that nobody drives (FFh) and a write is lost. Inside,
 * the window offset addresses all four planes at once, except with odd/even addressing:
 * chain odd/even clears bit 0 for the plane offset, odd/even writes let an even address
 * reach only planes 0 and 2 and an odd one only planes 1 and 3, and odd/even reads take
 * bit 0 of the plane read from the address. In text mode 3 this puts the character of a
 * cell in plane 0 and its attribute in plane 1, at the same even plane offset.
 */
static uint32_t window_offset(uint32_t linear_address, uint32_t* offset) {
    static constexpr uint32_t BASE[4] = {0xA0000, 0xA0000, 0xB0000, 0xB8000};
    static constexpr uint32_t SIZE_BYTES[4] = {0x20000, 0x10000, 0x8000, 0x8000};
    uint32_t map = vga_memory_map();
    if (linear_address < BASE[map] || linear_address - BASE[map] >= SIZE_BYTES[map]) {
        return 0;
    }
    *offset = linear_address - BASE[map];
    return 1;
}

static uint32_t plane_offset(uint32_t offset) {
    if (vga_chain_odd_even()) {
        offset &= ~1u;
    }
    return offset & (VGA_PLANE_BYTES - 1);
}

uint8_t vga_memory_read(uint32_t linear_address) {
    uint32_t offset = 0;
    if (!window_offset(linear_address, &offset)) {
        return 0xFF;
    }
    uint32_t plane = vga_read_map_select();
    if (vga_odd_even_reads()) {
        plane = (plane & 2) | (offset & 1);
    }
    return vga_graphics_read(plane_offset(offset), plane);
}

void vga_memory_write(uint32_t linear_address, uint8_t value) {
    uint32_t offset = 0;
    if (!window_offset(linear_address, &offset)) {
        return;
    }
    uint32_t plane_enable = vga_map_mask();
    if (vga_odd_even_writes()) {
        plane_enable &= (offset & 1) ? 0x0A : 0x05;
    }
    vga_graphics_write(plane_offset(offset), value, plane_enable);
}

uint8_t pc_plane_byte(int plane, uint32_t offset) {
    return vga.planes[uint32_t(plane) & 3][offset & (VGA_PLANE_BYTES - 1)];
}

WriteRegisters pc_write_registers() {
    return {uint8_t(vga_write_mode()), vga.graphics.registers[GC_BIT_MASK],
            uint8_t(vga_map_mask())};
}
