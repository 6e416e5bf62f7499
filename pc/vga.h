// The VGA adapter's state, shared by the files of its units (ports, registers, graphics
// controller, attribute controller, DAC, video memory, picture) and the video BIOS, with the
// names of its ports and registers and the decoding of the register fields that more than
// one reads.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

constexpr uint32_t VGA_PLANES = 4;
constexpr uint32_t VGA_PLANE_BYTES = 0x10000;

// The adapter's ports.
constexpr uint16_t ATTRIBUTE_PORT = 0x3C0;           // w: index or data by the flip-flop; r: index
constexpr uint16_t ATTRIBUTE_DATA_READ_PORT = 0x3C1; // r: selected register, no toggle
constexpr uint16_t MISC_OUTPUT_WRITE_PORT = 0x3C2;   // w: misc output; r: input status 0
constexpr uint16_t SEQUENCER_INDEX_PORT = 0x3C4;
constexpr uint16_t SEQUENCER_DATA_PORT = 0x3C5;
constexpr uint16_t DAC_PEL_MASK_PORT = 0x3C6;    // ANDed with every DAC index shown
constexpr uint16_t DAC_READ_INDEX_PORT = 0x3C7;  // w: read position; r: DAC state
constexpr uint16_t DAC_WRITE_INDEX_PORT = 0x3C8; // w and r: write position
constexpr uint16_t DAC_DATA_PORT = 0x3C9;        // components, three per entry
constexpr uint16_t MISC_OUTPUT_READ_PORT = 0x3CC;
constexpr uint16_t GRAPHICS_INDEX_PORT = 0x3CE;
constexpr uint16_t GRAPHICS_DATA_PORT = 0x3CF;
// The CRTC and input status 1 answer at 3Dxh when misc output bit 0 is 1 (colour) and at
// 3Bxh when it is 0 (mono); the other base is then not the adapter's.
constexpr uint16_t COLOUR_PORT_BASE = 0x3D0;
constexpr uint16_t MONO_PORT_BASE = 0x3B0;
constexpr uint16_t CRTC_INDEX_PORT = 0x004;     // + base
constexpr uint16_t CRTC_DATA_PORT = 0x005;      // + base
constexpr uint16_t INPUT_STATUS_1_PORT = 0x00A; // + base; r: resets the attribute flip-flop

// Sequencer registers (index at 3C4h).
constexpr uint8_t SEQ_RESET = 0x00;         // bits 1-0: synchronous and asynchronous reset
constexpr uint8_t SEQ_CLOCKING_MODE = 0x01; // bit 0 8-dot characters, bit 5 screen off
constexpr uint8_t SEQ_MAP_MASK = 0x02;      // bits 3-0: planes that CPU writes reach
constexpr uint8_t SEQ_CHARACTER_MAP = 0x03; // character generator blocks in plane 2
constexpr uint8_t SEQ_MEMORY_MODE = 0x04;   // bit 2 odd/even off, bit 3 chain 4
constexpr uint32_t SEQ_REGISTERS = 5;
constexpr uint8_t SEQ_INDEX_BITS = 0x07;

// Graphics controller registers (index at 3CEh).
constexpr uint8_t GC_SET_RESET = 0x00;        // bits 3-0: fill value per plane
constexpr uint8_t GC_ENABLE_SET_RESET = 0x01; // bits 3-0: planes taking the fill in mode 0
constexpr uint8_t GC_COLOUR_COMPARE = 0x02;   // bits 3-0: colour sought by read mode 1
constexpr uint8_t GC_DATA_ROTATE = 0x03;      // bits 2-0 rotate count, bits 4-3 function
constexpr uint8_t GC_READ_MAP_SELECT = 0x04;  // bits 1-0: plane read mode 0 returns
constexpr uint8_t GC_MODE = 0x05;             // write mode, read mode, odd/even
constexpr uint8_t GC_MISCELLANEOUS = 0x06;    // graphics, chain odd/even, memory map
constexpr uint8_t GC_COLOUR_DONT_CARE = 0x07; // bits 3-0: planes read mode 1 compares
constexpr uint8_t GC_BIT_MASK = 0x08;         // 1: bit from the computed data, 0: from latch
constexpr uint32_t GC_REGISTERS = 9;
constexpr uint8_t GC_INDEX_BITS = 0x0F;

// Attribute controller registers (index at 3C0h, bits 4-0).
constexpr uint8_t AC_PALETTE_LAST = 0x0F;        // 00h-0Fh: 16 palette registers, 6 bits
constexpr uint8_t AC_MODE_CONTROL = 0x10;        // bit 0 graphics, 2 line graphics, 3 blink,
                                                 // 7 palette bits 5-4 from colour select
constexpr uint8_t AC_OVERSCAN = 0x11;            // border colour
constexpr uint8_t AC_COLOUR_PLANE_ENABLE = 0x12; // bits 3-0 mask the pixel value
constexpr uint8_t AC_PEL_PANNING = 0x13;
constexpr uint8_t AC_COLOUR_SELECT = 0x14; // bits 3-2: DAC bits 7-6, 1-0: DAC bits 5-4
constexpr uint32_t AC_REGISTERS = 0x15;
constexpr uint8_t AC_PALETTE_ADDRESS_SOURCE = 0x20; // index bit 5: 1 shows the picture

// CRTC registers (index at 3D4h or 3B4h).
constexpr uint8_t CRTC_MAX_SCAN_LINE = 0x09; // bits 4-0: scan lines per character row - 1
constexpr uint32_t CRTC_REGISTERS = 0x19;
constexpr uint8_t CRTC_INDEX_BITS = 0x1F;

constexpr uint32_t DAC_ENTRIES = 256;

// The sequencer, the graphics controller and the CRTC: registers behind an index port and a
// data port (data = index + 1).
enum class VgaIndexed { Sequencer, Graphics, Crtc };

struct VgaSequencer {
    uint8_t index;
    std::array<uint8_t, SEQ_REGISTERS> registers;
};

struct VgaGraphics {
    uint8_t index;
    std::array<uint8_t, GC_REGISTERS> registers;
};

struct VgaCrtc {
    uint8_t index;
    std::array<uint8_t, CRTC_REGISTERS> registers;
};

// What a CPU access to video memory does under the current register settings, each field
// a decoding of the registers' bits (vga_registers.cpp). Words hold one lane per plane.
struct VgaAccess {
    uint32_t window_base; // linear address of the window's first byte
    uint32_t window_bytes;
    uint32_t chain_odd_even;  // address bit 0 selects the plane, cleared in the plane offset
    uint32_t odd_even_writes; // even addresses reach planes 0 and 2, odd ones 1 and 3
    uint32_t odd_even_reads;  // reads take the plane's low bit from address bit 0
    uint32_t map_mask;        // planes that writes may reach, bits 3-0
    // The shortcut of the commonest setting, write mode 0 without set/reset, rotate or
    // function, bit mask FFh, one plane enabled and no odd/even: the CPU byte lands
    // unchanged in that plane, whose byte at plane offset 0 is given here (the next offset's
    // is VGA_PLANES bytes on); none under any other setting.
    uint8_t* one_plane;
    // The shortcut of the single-pixel setting, write mode 2 with the function replace, all
    // four planes enabled and no odd/even: each plane takes bit p of the CPU byte where the
    // bit mask is 1 and its latch elsewhere. Non-zero when it applies.
    uint32_t spread_to_all_planes;
    // The shortcut of reads in read mode 0 without odd/even: the byte of plane read_plane
    // at the window offset. Non-zero when it applies.
    uint32_t plane_read;
    // What the two write shortcuts ask of the fields that change seldom (the write mode,
    // set/reset, rotate, function, odd/even), so that a new map mask or bit mask, which a
    // drawing program writes all the time, is weighed alone. Non-zero when it holds.
    uint32_t plain_writes;  // write mode 0 without set/reset, rotate, function or odd/even
    uint32_t spread_writes; // write mode 2 with the function replace and without odd/even
    uint32_t write_mode;       // 0..3
    uint32_t rotate_count;     // right rotation of the CPU byte in write modes 0 and 3
    uint32_t function_select;  // 0 replace, 1 AND, 2 OR, 3 XOR with the latch
    uint32_t set_reset;        // word: the fill value of each plane
    uint32_t enable_set_reset; // word: the planes that take the fill in write mode 0
    uint32_t bit_mask;         // word: 1 takes the bit from the computed data, 0 from the latch
    uint32_t read_mode;        // 0 a plane, 1 the colour compare
    uint32_t read_plane;       // the plane read mode 0 returns
    uint32_t colour_compare;   // word: the colour read mode 1 looks for
    uint32_t colour_dont_care; // word: the planes read mode 1 compares
    bool operator==(const VgaAccess&) const = default;
};

/*
 * The registers of the indexed units and the access worked out from them. Decoding after
 * every register write is sound only while nothing else writes them: the record lives in
 * vga_registers.cpp, where the functions below are its only writers, and the other units
 * see it read-only through vga_registers. In builds with assertions every video access
 * checks that the access still is what the registers give.
 */
struct VgaRegisters {
    VgaSequencer sequencer;
    VgaGraphics graphics;
    VgaCrtc crtc;
    VgaAccess access;
};

extern const VgaRegisters& vga_registers;

// The index port keeps the bits of the index that the unit decodes. A data write reaches
// the register the index selects and works the access out again.
void vga_index_write(VgaIndexed unit, uint8_t value);
void vga_data_write(VgaIndexed unit, uint8_t value);
// An index write and then a data write, as a 16-bit output to the index port makes them.
void vga_index_data_write(VgaIndexed unit, uint8_t index, uint8_t value);
uint8_t vga_index_read(VgaIndexed unit);
uint8_t vga_data_read(VgaIndexed unit);
// All registers 0, as at power-on, before the BIOS sets a mode.
void vga_registers_reset();
// The access the registers give, worked out from scratch.
VgaAccess vga_access_decode(const VgaRegisters& registers);

struct VgaAttribute {
    uint8_t index;       // bits 4-0 register, bit 5 palette address source
    uint32_t data_state; // the flip-flop: 0 the next 3C0h write is an index, else data
    std::array<uint8_t, AC_REGISTERS> registers;
};

struct VgaDac {
    std::array<std::array<uint8_t, 3>, DAC_ENTRIES> entries; // red, green, blue, 6 bits
    uint8_t read_index;
    uint8_t read_component; // 0..2
    uint8_t write_index;
    uint8_t write_component; // 0..2
    uint8_t state;           // what 3C7h reads: 00b after a 3C8h write, 11b after 3C7h
    uint8_t pel_mask;
};

/*
 * The four planes lie side by side: the byte of plane p at plane offset o is memory[o * 4 + p].
 * The graphics controller works on the four bytes of one offset at once, as the latches hold
 * them, in one 32-bit word, plane p in its lane, bits 8p to 8p + 7; side by side, the word is
 * one load and one store.
 */
struct Vga {
    std::array<uint8_t, VGA_PLANES * VGA_PLANE_BYTES> memory;
    uint32_t latches; // plane p's latch in lane p
    uint8_t misc_output; // bit 0: CRTC and input status at 3Dxh (else 3Bxh)
    uint32_t retrace_phase;
    VgaAttribute attribute;
    VgaDac dac;
};

extern Vga vga;

// The register fields that the picture reads, decoded here once.

// Sequencer 01h bit 0: character cells 8 dots wide (1) or 9 (0).
inline int vga_character_width() {
    return (vga_registers.sequencer.registers[SEQ_CLOCKING_MODE] & 0x01) ? 8 : 9;
}
// Sequencer 01h bit 5: the screen is blanked.
inline uint32_t vga_screen_off() {
    return vga_registers.sequencer.registers[SEQ_CLOCKING_MODE] & 0x20;
}
// Sequencer 03h: the character generator block 0..7 of a cell whose attribute bit 3 is 1
// (map A, bits 5, 3-2) or 0 (map B, bits 4, 1-0).
inline uint32_t vga_character_block(uint32_t attribute_bit_3) {
    const uint8_t map = vga_registers.sequencer.registers[SEQ_CHARACTER_MAP];
    return attribute_bit_3 ? ((map >> 2) & 3) | ((map >> 3) & 4) : (map & 3) | ((map >> 2) & 4);
}
// CRTC 09h bits 4-0: the scan lines of a character row, less one; this gives the cell height.
inline int vga_cell_height() {
    return (vga_registers.crtc.registers[CRTC_MAX_SCAN_LINE] & 0x1F) + 1;
}
// Attribute index bit 5: 0 while the host owns the palette, the screen then blank.
inline uint32_t vga_palette_address_source() {
    return vga.attribute.index & AC_PALETTE_ADDRESS_SOURCE;
}
// Attribute 10h bit 0: graphics (1) or text (0).
inline uint32_t vga_attribute_graphics() {
    return vga.attribute.registers[AC_MODE_CONTROL] & 0x01;
}
// Attribute 10h bit 2: the ninth column of characters C0h-DFh repeats the eighth.
inline uint32_t vga_line_graphics() {
    return vga.attribute.registers[AC_MODE_CONTROL] & 0x04;
}
// Attribute 10h bit 3: attribute bit 7 blinks (1) or is background intensity (0).
inline uint32_t vga_blink_enable() {
    return vga.attribute.registers[AC_MODE_CONTROL] & 0x08;
}

// The byte of plane at a plane offset (0..FFFFh).
inline uint8_t& vga_plane_byte(uint32_t plane, uint32_t offset) {
    return vga.memory[offset * VGA_PLANES + plane];
}
// The four plane bytes at a plane offset as one word, and a word stored there. Lane p is
// byte p in memory on the little-endian hosts the model runs on.
static_assert(std::endian::native == std::endian::little);
inline uint32_t vga_plane_word(uint32_t offset) {
    uint32_t word = 0;
    std::memcpy(&word, &vga.memory[offset * VGA_PLANES], sizeof word);
    return word;
}
inline void vga_store_plane_word(uint32_t offset, uint32_t word) {
    std::memcpy(&vga.memory[offset * VGA_PLANES], &word, sizeof word);
}
// A word whose lane p is FFh where bit p of bits is 1, else 00h; bits above 3 are ignored.
inline constexpr std::array<uint32_t, 16> vga_plane_lane_table = [] {
    std::array<uint32_t, 16> table{};
    for (uint32_t bits = 0; bits < 16; bits++) {
        for (uint32_t p = 0; p < VGA_PLANES; p++) {
            table[bits] |= ((bits >> p) & 1) ? 0xFFu << (8 * p) : 0;
        }
    }
    return table;
}();
constexpr uint32_t vga_plane_lanes(uint32_t bits) {
    return vga_plane_lane_table[bits & 0x0F];
}

// The units behind the port decoder.

// The data path between the CPU and the four planes at one plane offset: a read loads the
// latches and returns what the read mode makes of them (plane: the plane read mode 0
// returns); a write computes each plane's byte and stores it in the planes of plane_enable.
uint8_t vga_graphics_read(uint32_t plane_offset, uint32_t plane);
// The read under the setting of VgaAccess::plane_read.
inline uint8_t vga_graphics_read_plane(uint32_t plane_offset, uint32_t plane) {
    vga.latches = vga_plane_word(plane_offset);
    return uint8_t(vga.latches >> (8 * plane));
}
void vga_graphics_write(uint32_t plane_offset, uint8_t value, uint32_t plane_enable);
// The write under the setting of VgaAccess::spread_to_all_planes.
void vga_graphics_spread(uint32_t plane_offset, uint8_t value);

void vga_attribute_write(uint8_t value);
uint8_t vga_attribute_read_index();
uint8_t vga_attribute_read_data();
void vga_attribute_reset_flip_flop();
// The DAC entry that a 4-bit pixel value shows, before the PEL mask.
uint8_t vga_attribute_dac_index(uint8_t pixel);

void vga_dac_write_pel_mask(uint8_t value);
uint8_t vga_dac_read_pel_mask();
void vga_dac_write_read_index(uint8_t value);
void vga_dac_write_write_index(uint8_t value);
uint8_t vga_dac_read_state();
uint8_t vga_dac_read_write_index();
void vga_dac_write_data(uint8_t value);
uint8_t vga_dac_read_data();
