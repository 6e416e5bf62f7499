// The video memory: four 64 KB planes behind the CPU window that graphics register 06h
// places in A0000h-BFFFFh, with the odd/even addressing of the text modes.
#include "pc/machine.h"
#include "pc/vga.h"

#include <cassert>

/*
 * Address decoding. The memory map gives the window; an address outside it is not the
 * adapter's, so a read finds a bus that nobody drives (FFh) and a write is lost. Inside,
 * the window offset addresses all four planes at once, except with odd/even addressing:
 * chain odd/even clears bit 0 for the plane offset, odd/even writes let an even address
 * reach only planes 0 and 2 and an odd one only planes 1 and 3, and odd/even reads take
 * bit 0 of the plane read from the address. In text mode 3 this puts the character of a
 * cell in plane 0 and its attribute in plane 1, at the same even plane offset.
 */
static uint32_t plane_offset(const VgaAccess& a, uint32_t offset) {
    if (a.chain_odd_even) {
        offset &= ~1u;
    }
    return offset & (VGA_PLANE_BYTES - 1);
}

uint8_t vga_memory_read(uint32_t linear_address) {
    const VgaAccess& a = vga_registers.access;
    assert(a == vga_access_decode(vga_registers));
    const uint32_t offset = linear_address - a.window_base;
    if (offset >= a.window_bytes) {
        return 0xFF;
    }
    if (a.plane_read) [[likely]] {
        return vga_graphics_read_plane(offset & (VGA_PLANE_BYTES - 1), a.read_plane);
    }
    uint32_t plane = a.read_plane;
    if (a.odd_even_reads) {
        plane = (plane & 2) | (offset & 1);
    }
    return vga_graphics_read(plane_offset(a, offset), plane);
}

void vga_memory_write(uint32_t linear_address, uint8_t value) {
    const VgaAccess& a = vga_registers.access;
    assert(a == vga_access_decode(vga_registers));
    const uint32_t offset = linear_address - a.window_base;
    if (offset >= a.window_bytes) {
        return;
    }
    if (a.one_plane != nullptr) [[likely]] {
        a.one_plane[(offset & (VGA_PLANE_BYTES - 1)) * VGA_PLANES] = value;
        return;
    }
    if (a.spread_to_all_planes) {
        vga_graphics_spread(offset & (VGA_PLANE_BYTES - 1), value);
        return;
    }
    uint32_t plane_enable = a.map_mask;
    if (a.odd_even_writes) {
        plane_enable &= (offset & 1) ? 0x0A : 0x05;
    }
    vga_graphics_write(plane_offset(a, offset), value, plane_enable);
}

// Under the one-plane shortcut a string that stays in the window and in one plane's bytes
// is copied into the plane; any other goes byte by byte.
void vga_memory_write_string(uint32_t linear_address, const uint8_t* bytes, uint32_t count) {
    const VgaAccess& a = vga_registers.access;
    assert(a == vga_access_decode(vga_registers));
    const uint32_t offset = linear_address - a.window_base;
    const uint64_t end = uint64_t{offset} + count;
    // An empty string stores nothing, and its plane pointer could lie past the planes.
    if (a.one_plane != nullptr && count != 0 && end <= a.window_bytes && end <= VGA_PLANE_BYTES)
        [[likely]] {
        uint8_t* plane = a.one_plane + offset * VGA_PLANES;
        for (uint32_t i = 0; i < count; i++) {
            plane[i * VGA_PLANES] = bytes[i];
        }
        return;
    }
    for (uint32_t i = 0; i < count; i++) {
        vga_memory_write(linear_address + i, bytes[i]);
    }
}

uint8_t pc_plane_byte(int plane, uint32_t offset) {
    return vga_plane_byte(uint32_t(plane) & 3, offset & (VGA_PLANE_BYTES - 1));
}

WriteRegisters pc_write_registers() {
    const VgaAccess& a = vga_registers.access;
    return {uint8_t(a.write_mode), vga_registers.graphics.registers[GC_BIT_MASK],
            uint8_t(a.map_mask)};
}
