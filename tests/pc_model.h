// Small helpers for the tests of the software PC: a machine with only the bus and the
// adapter powered up, and the register and memory accesses and driver calls a program makes.
#pragma once

#include "dos/dos.h"
#include "pc/machine.h"
#include "pc/pc.h"

#include <array>
#include <cstdint>
#include <ostream>

constexpr uint32_t VIDEO_WINDOW = 0xA0000;
constexpr uint32_t TEXT_WINDOW = 0xB8000;

inline void int10(uint16_t ax) {
    dos::RealModeRegisters registers{};
    registers.eax = ax;
    bios_video_interrupt(&registers);
}

// A mouse driver call as a protected-mode program makes it, through DPMI.
inline dos::RealModeRegisters int33(uint16_t ax, uint16_t cx = 0, uint16_t dx = 0,
                                    uint16_t es = 0) {
    dos::RealModeRegisters registers{};
    registers.eax = ax;
    registers.ecx = cx;
    registers.edx = dx;
    registers.es = es;
    dos::dpmi_simulate_interrupt(0x33, &registers);
    return registers;
}

// The mouse driver's pointer position (function 0003h), in its own units, which it gives
// as signed 16-bit words.
struct MousePosition {
    int32_t x;
    int32_t y;
};

inline MousePosition mouse_position() {
    const dos::RealModeRegisters registers = int33(0x0003);
    return {static_cast<int16_t>(registers.ecx), static_cast<int16_t>(registers.edx)};
}

inline bool operator==(const MousePosition& a, const MousePosition& b) {
    return a.x == b.x && a.y == b.y;
}

inline std::ostream& operator<<(std::ostream& out, const MousePosition& p) {
    return out << "(" << p.x << ", " << p.y << ")";
}

// Power-on of the units under test, then the mode, counters cleared.
inline void power_on_in_mode(uint16_t ax) {
    bus_reset();
    vga_reset();
    int10(ax);
    pc_counters_clear();
}

inline void out16(uint16_t port, uint8_t index, uint8_t value) {
    dos::port_out16(port, uint16_t(index | (value << 8)));
}

inline uint8_t video_read(uint32_t offset) {
    return bus_memory_read(VIDEO_WINDOW + offset);
}

inline void video_write(uint32_t offset, uint8_t value) {
    bus_memory_write(VIDEO_WINDOW + offset, value);
}

// Stores one byte in each plane at offset with write mode 0 and one plane at a time.
inline void fill_planes(uint32_t offset, const std::array<uint8_t, 4>& bytes) {
    out16(0x3CE, 0x05, 0x00);
    out16(0x3CE, 0x08, 0xFF);
    for (uint8_t p = 0; p < 4; p++) {
        out16(0x3C4, 0x02, uint8_t(1 << p));
        video_write(offset, bytes[p]);
    }
    out16(0x3C4, 0x02, 0x0F);
}

inline std::array<uint8_t, 4> planes_at(uint32_t offset) {
    return {pc_plane_byte(0, offset), pc_plane_byte(1, offset), pc_plane_byte(2, offset),
            pc_plane_byte(3, offset)};
}

// Attribute register through 3C1h, leaving the display on.
inline uint8_t attribute_read(uint8_t index) {
    dos::port_in8(0x3DA);
    dos::port_out8(0x3C0, uint8_t(index | 0x20));
    return dos::port_in8(0x3C1);
}

inline std::array<uint8_t, 3> dac_read(uint8_t entry) {
    dos::port_out8(0x3C7, entry);
    uint8_t r = dos::port_in8(0x3C9);
    uint8_t g = dos::port_in8(0x3C9);
    uint8_t b = dos::port_in8(0x3C9);
    return {r, g, b};
}

inline uint32_t picture_rgb(const Picture& picture, int x, int y) {
    const uint8_t* p = &picture.rgb[(size_t(y) * size_t(picture.width) + size_t(x)) * 3];
    return uint32_t(p[0] << 16 | p[1] << 8 | p[2]);
}
