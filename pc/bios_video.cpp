// The video BIOS, int 10h: set mode (AH = 00h) for mode 12h (640x480, 16 colours) and
// mode 3 (80x25 colour text), and get mode (AH = 0Fh). It programs the adapter through
// its ports and its memory window, below the bus, so that a mode set shows as one line.
#include "pc/machine.h"
#include "pc/vga.h"

#include <array>

struct VideoMode {
    uint8_t number;
    uint8_t columns;     // BIOS text columns
    uint8_t rows;        // BIOS text rows
    uint8_t cell_height; // scan lines per character
    uint32_t graphics;   // planar graphics (else text at B8000h)
    uint8_t misc_output;
    std::array<uint8_t, 4> sequencer; // registers 01h-04h
    std::array<uint8_t, 25> crtc;
    std::array<uint8_t, 9> graphics_controller;
    std::array<uint8_t, 5> attribute; // registers 10h-14h, after the palette
};

// Attribute registers 00h-0Fh, the same in both modes: pixel value i shows DAC entry i, but
// 6 shows 14h (brown) and 8-15 show 38h-3Fh (the bright colours).
static constexpr std::array<uint8_t, 16> default_palette = {
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F,
};

static constexpr std::array<VideoMode, 2> video_modes = {{
    {0x03,
     80,
     25,
     16,
     0,
     0x67,
     {0x00, 0x03, 0x00, 0x02},
     {0x5F, 0x4F, 0x50, 0x82, 0x55, 0x81, 0xBF, 0x1F, 0x00, 0x4F, 0x0D, 0x0E, 0x00,
      0x00, 0x00, 0x00, 0x9C, 0x8E, 0x8F, 0x28, 0x1F, 0x96, 0xB9, 0xA3, 0xFF},
     {0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x0E, 0x0F, 0xFF},
     {0x0C, 0x00, 0x0F, 0x08, 0x00}},
    {0x12,
     80,
     30,
     16,
     1,
     0xE3,
     {0x01, 0x0F, 0x00, 0x06},
     {0x5F, 0x4F, 0x50, 0x82, 0x54, 0x80, 0x0B, 0x3E, 0x00, 0x40, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0xEA, 0x8C, 0xDF, 0x28, 0x00, 0xE7, 0x04, 0xE3, 0xFF},
     {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05, 0x0F, 0xFF},
     {0x01, 0x00, 0x0F, 0x00, 0x00}},
}};

// The 64 colours the DAC starts with: bits 2, 1, 0 of the entry number add 42 to red,
// green, blue, and bits 5, 4, 3 add 21, so a palette register's rgbRGB bits pick them.
static constexpr std::array<std::array<uint8_t, 3>, 64> default_dac = [] {
    std::array<std::array<uint8_t, 3>, 64> table{};
    for (uint32_t i = 0; i < 64; i++) {
        for (uint32_t c = 0; c < 3; c++) {
            uint32_t primary = (i >> (2 - c)) & 1;
            uint32_t secondary = (i >> (5 - c)) & 1;
            table[i][c] = uint8_t(42 * primary + 21 * secondary);
        }
    }
    return table;
}();

// The BIOS data area at segment 40h.
static constexpr uint32_t BDA_VIDEO_MODE = 0x449;
static constexpr uint32_t BDA_COLUMNS = 0x44A; // word
static constexpr uint32_t BDA_ROWS_MINUS_1 = 0x484;
static constexpr uint32_t BDA_CELL_HEIGHT = 0x485;   // word
static constexpr uint32_t BDA_VIDEO_CONTROL = 0x487; // bit 7: memory kept by the last set
static constexpr uint32_t BDA_VGA_FLAGS = 0x489;     // bit 3: do not load the DAC

static constexpr uint8_t KEEP_MEMORY = 0x80;
static constexpr uint32_t GRAPHICS_WINDOW = 0xA0000;
static constexpr uint32_t GRAPHICS_WINDOW_BYTES = 0x10000;
static constexpr uint32_t TEXT_WINDOW = 0xB8000;
static constexpr uint32_t TEXT_WINDOW_BYTES = 0x8000;
static constexpr uint16_t BLANK_CELL = 0x0720; // space, light grey on black

static void out(uint16_t port, uint8_t value) {
    vga_port_write(port, value);
}

static void register_write(uint16_t index_port, uint8_t index, uint8_t value) {
    out(index_port, index);
    out(uint16_t(index_port + 1), value);
}

static void load_registers(const VideoMode& mode) {
    // The sequencer is held in synchronous reset while the clocks change.
    register_write(SEQUENCER_INDEX_PORT, SEQ_RESET, 0x01);
    out(MISC_OUTPUT_WRITE_PORT, mode.misc_output);
    for (uint8_t i = 0; i < mode.sequencer.size(); i++) {
        register_write(SEQUENCER_INDEX_PORT, uint8_t(SEQ_CLOCKING_MODE + i), mode.sequencer[i]);
    }
    register_write(SEQUENCER_INDEX_PORT, SEQ_RESET, 0x03);
    // Both modes are colour modes (misc output bit 0 set): the CRTC sits at 3D4h.
    for (uint8_t i = 0; i < mode.crtc.size(); i++) {
        register_write(COLOUR_PORT_BASE + CRTC_INDEX_PORT, i, mode.crtc[i]);
    }
    // Index writes with bit 5 clear: the palette registers are open to the CPU.
    vga_port_read(COLOUR_PORT_BASE + INPUT_STATUS_1_PORT);
    for (uint8_t i = 0; i < default_palette.size() + mode.attribute.size(); i++) {
        out(ATTRIBUTE_PORT, i);
        out(ATTRIBUTE_PORT,
            i <= AC_PALETTE_LAST ? default_palette[i] : mode.attribute[i - default_palette.size()]);
    }
    for (uint8_t i = 0; i < mode.graphics_controller.size(); i++) {
        register_write(GRAPHICS_INDEX_PORT, i, mode.graphics_controller[i]);
    }
}

static void load_dac() {
    out(DAC_WRITE_INDEX_PORT, 0x00);
    for (const auto& entry : default_dac) {
        for (uint8_t component : entry) {
            out(DAC_DATA_PORT, component);
        }
    }
    for (uint32_t i = default_dac.size(); i < DAC_ENTRIES; i++) {
        out(DAC_DATA_PORT, 0);
        out(DAC_DATA_PORT, 0);
        out(DAC_DATA_PORT, 0);
    }
}

// With the mode's registers loaded, these writes go through the adapter's own write path:
// all four planes in graphics, character and attribute planes by odd/even in text.
static void clear_memory(const VideoMode& mode) {
    if (mode.graphics) {
        for (uint32_t offset = 0; offset < GRAPHICS_WINDOW_BYTES; offset++) {
            vga_memory_write(GRAPHICS_WINDOW + offset, 0);
        }
        return;
    }
    for (uint32_t offset = 0; offset < TEXT_WINDOW_BYTES; offset += 2) {
        vga_memory_write(TEXT_WINDOW + offset, uint8_t(BLANK_CELL));
        vga_memory_write(TEXT_WINDOW + offset + 1, uint8_t(BLANK_CELL >> 8));
    }
}

// The character generator: the ROM's 8x16 glyphs go to plane 2, one 32-byte slot per
// character, copied with the adapter switched to plain planar access for the duration, as
// a BIOS does it. It relies on the mode's registers being loaded (bit mask FFh, no rotate,
// no set/reset) and leaves four of them changed; the caller loads them again.
static void load_character_generator() {
    constexpr uint32_t GLYPH_SLOT_BYTES = 32;
    constexpr uint32_t GLYPH_ROWS = 16;
    register_write(SEQUENCER_INDEX_PORT, SEQ_MAP_MASK, 0x04);    // plane 2 only
    register_write(SEQUENCER_INDEX_PORT, SEQ_MEMORY_MODE, 0x06); // sequential, no odd/even
    register_write(GRAPHICS_INDEX_PORT, GC_MODE, 0x00);          // write mode 0
    register_write(GRAPHICS_INDEX_PORT, GC_MISCELLANEOUS, 0x05); // graphics, A0000h, 64 KB
    for (uint32_t glyph = 0; glyph < 256; glyph++) {
        for (uint32_t row = 0; row < GLYPH_SLOT_BYTES; row++) {
            const uint8_t bits = row < GLYPH_ROWS ? rom_font8x16[glyph * GLYPH_ROWS + row] : 0;
            vga_memory_write(GRAPHICS_WINDOW + glyph * GLYPH_SLOT_BYTES + row, bits);
        }
    }
}

static void write_bda_word(uint32_t address, uint16_t value) {
    bus_memory_write(address, uint8_t(value));
    bus_memory_write(address + 1, uint8_t(value >> 8));
}

void bios_video_set_mode(uint8_t mode) {
    const VideoMode* found = nullptr;
    for (const auto& m : video_modes) {
        if (m.number == (mode & ~KEEP_MEMORY)) {
            found = &m;
        }
    }
    if (!found) {
        return; // a mode this adapter's BIOS does not offer: nothing changes
    }
    load_registers(*found);
    if (!found->graphics) {
        load_character_generator();
        load_registers(*found);
    }
    out(DAC_PEL_MASK_PORT, 0xFF);
    if (!(bus_memory_read(BDA_VGA_FLAGS) & 0x08)) {
        load_dac();
    }
    if (!(mode & KEEP_MEMORY)) {
        clear_memory(*found);
    }
    bus_memory_write(BDA_VIDEO_MODE, found->number);
    write_bda_word(BDA_COLUMNS, found->columns);
    bus_memory_write(BDA_ROWS_MINUS_1, uint8_t(found->rows - 1));
    write_bda_word(BDA_CELL_HEIGHT, found->cell_height);
    uint8_t control = bus_memory_read(BDA_VIDEO_CONTROL) & ~KEEP_MEMORY;
    bus_memory_write(BDA_VIDEO_CONTROL, uint8_t(control | (mode & KEEP_MEMORY)));
    // What the latches hold after a mode set is not documented; the model empties them, so
    // that a write that no read has prepared finds the same every time.
    vga.latches = {};
    // Display on: the flip-flop is left in data state after the index write.
    vga_port_read(COLOUR_PORT_BASE + INPUT_STATUS_1_PORT);
    out(ATTRIBUTE_PORT, AC_PALETTE_ADDRESS_SOURCE);
}

void bios_video_interrupt(dos::RealModeRegisters* registers) {
    uint16_t ax = uint16_t(registers->eax);
    bus_trace_int10(ax);
    switch (ax >> 8) {
    case 0x00:
        bios_video_set_mode(uint8_t(ax));
        break;
    case 0x0F: {
        uint8_t al =
            bus_memory_read(BDA_VIDEO_MODE) | (bus_memory_read(BDA_VIDEO_CONTROL) & KEEP_MEMORY);
        uint8_t ah = bus_memory_read(BDA_COLUMNS);
        registers->eax = (registers->eax & 0xFFFF0000u) | uint32_t(ah << 8) | al;
        registers->ebx &= 0xFFFF00FFu; // BH: active page 0
        break;
    }
    default:
        break; // functions this BIOS does not offer leave the registers as they were
    }
}
