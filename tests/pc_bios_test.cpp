// The video BIOS model: what a mode set leaves in the adapter's registers, DAC and memory,
// as a program reads them back through the ports.
#include "tests/pc_model.h"

#include <gtest/gtest.h>

namespace {

// One expected register value in a table. A row with index_port 3C0h is read through
// attribute_read by index alone, so its data_port is not used; other non-zero index ports are
// first sent the index, then data_port is read.
struct Register {
    const char* name;
    uint16_t index_port; // 0: a plain port, read at data_port
    uint16_t data_port;
    uint8_t index;
    uint8_t expected;
};

// Reading an indexed register leaves its index port pointing at that register. The attribute
// controller takes index and data through the one port 3C0h, switched by a flip-flop, so its rows
// cannot use the plain index-then-data sequence below.
uint8_t read_register(const Register& r) {
    if (r.index_port == 0x3C0) {
        return attribute_read(r.index);
    }
    if (r.index_port) {
        dos::port_out8(r.index_port, r.index);
    }
    return dos::port_in8(r.data_port);
}

void expect_registers(const Register* rows, size_t count) {
    for (size_t i = 0; i < count; i++) {
        EXPECT_EQ(read_register(rows[i]), rows[i].expected) << rows[i].name;
    }
}

// The DAC entry behind each of the 16 colours, alike in modes 12h and 3. The numbers are not
// consecutive: colour 6 goes to entry 14h (42, 21, 0) and colours 8 to 15 go to entries 38h to
// 3Fh.
constexpr uint8_t PALETTE[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                                 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};

void expect_palette() {
    for (uint8_t i = 0; i < 16; i++) {
        EXPECT_EQ(attribute_read(i), PALETTE[i]) << "palette register " << int(i);
    }
}

TEST(VideoBios, Mode12hRegisters) {
    power_on_in_mode(0x0012);
    const Register rows[] = {
        {"misc output", 0, 0x3CC, 0, 0xE3},
        {"clocking mode", 0x3C4, 0x3C5, 0x01, 0x01},
        {"map mask", 0x3C4, 0x3C5, 0x02, 0x0F},
        {"character map", 0x3C4, 0x3C5, 0x03, 0x00},
        {"memory mode", 0x3C4, 0x3C5, 0x04, 0x06},
        {"set/reset", 0x3CE, 0x3CF, 0x00, 0x00},
        {"enable set/reset", 0x3CE, 0x3CF, 0x01, 0x00},
        {"colour compare", 0x3CE, 0x3CF, 0x02, 0x00},
        {"data rotate", 0x3CE, 0x3CF, 0x03, 0x00},
        {"read map select", 0x3CE, 0x3CF, 0x04, 0x00},
        {"graphics mode", 0x3CE, 0x3CF, 0x05, 0x00},
        {"miscellaneous", 0x3CE, 0x3CF, 0x06, 0x05},
        {"colour don't care", 0x3CE, 0x3CF, 0x07, 0x0F},
        {"bit mask", 0x3CE, 0x3CF, 0x08, 0xFF},
        {"mode control", 0x3C0, 0x3C1, 0x10, 0x01},
        {"overscan", 0x3C0, 0x3C1, 0x11, 0x00},
        {"colour plane enable", 0x3C0, 0x3C1, 0x12, 0x0F},
        {"pel panning", 0x3C0, 0x3C1, 0x13, 0x00},
        {"colour select", 0x3C0, 0x3C1, 0x14, 0x00},
        {"PEL mask", 0, 0x3C6, 0, 0xFF},
    };
    expect_registers(rows, std::size(rows));
    expect_palette();
    EXPECT_FALSE(pc_in_text_mode());
}

// The power-on state is mode 3 as the BIOS sets it.
TEST(VideoBios, PowerOnIsMode3) {
    // No int10 call is made here, so the values checked below come from the two resets alone.
    bus_reset();
    vga_reset();
    const Register rows[] = {
        {"misc output", 0, 0x3CC, 0, 0x67},
        {"clocking mode", 0x3C4, 0x3C5, 0x01, 0x00},
        {"map mask", 0x3C4, 0x3C5, 0x02, 0x03},
        {"memory mode", 0x3C4, 0x3C5, 0x04, 0x02},
        {"graphics mode", 0x3CE, 0x3CF, 0x05, 0x10},
        {"miscellaneous", 0x3CE, 0x3CF, 0x06, 0x0E},
        {"bit mask", 0x3CE, 0x3CF, 0x08, 0xFF},
        {"mode control", 0x3C0, 0x3C1, 0x10, 0x0C},
        {"colour plane enable", 0x3C0, 0x3C1, 0x12, 0x0F},
        {"pel panning", 0x3C0, 0x3C1, 0x13, 0x08},
        {"colour select", 0x3C0, 0x3C1, 0x14, 0x00},
        {"PEL mask", 0, 0x3C6, 0, 0xFF},
    };
    expect_registers(rows, std::size(rows));
    expect_palette();
    ASSERT_TRUE(pc_in_text_mode());
    for (int row = 0; row < TEXT_ROWS; row++) {
        for (int column = 0; column < TEXT_COLUMNS; column++) {
            TextCell cell = pc_text_cell(column, row);
            // The attribute goes in the high byte: 07h << 8 | 20h is 0720h, a blank in the usual
            // grey on black. ASSERT stops at the first wrong cell instead of reporting the whole
            // screen.
            ASSERT_EQ(cell.character | cell.attribute << 8, 0x0720)
                << "column " << column << " row " << row;
        }
    }
}

TEST(VideoBios, ModeSetReloadsTheDac) {
    struct Entry {
        uint8_t index;
        std::array<uint8_t, 3> rgb;
    };
    // Levels are 6-bit, 0 to 63. None of them equals the 2Dh (45) written over the DAC below, so
    // an entry the mode set skipped shows up. The sampled entries from 40h upwards are expected to
    // be black.
    const Entry entries[] = {
        {0x00, {0, 0, 0}},    {0x01, {0, 0, 42}},  {0x06, {42, 42, 0}},  {0x07, {42, 42, 42}},
        {0x08, {0, 0, 21}},   {0x14, {42, 21, 0}}, {0x38, {21, 21, 21}}, {0x3C, {63, 21, 21}},
        {0x3F, {63, 63, 63}}, {0x40, {0, 0, 0}},   {0xE5, {0, 0, 0}},    {0xFF, {0, 0, 0}},
    };
    for (uint16_t ax : {0x0012, 0x0003}) {
        power_on_in_mode(ax);
        // Whatever the program put there before goes.
        dos::port_out8(0x3C8, 0x00);
        // The DAC moves to the next entry after three writes to 3C9h, so one index write and 768
        // data writes cover all 256 entries.
        for (int i = 0; i < 256 * 3; i++) {
            dos::port_out8(0x3C9, 0x2D);
        }
        // Moves the PEL mask away from FFh, so that the check after the mode set proves it was
        // restored.
        dos::port_out8(0x3C6, 0x0F);
        int10(ax);
        for (const Entry& e : entries) {
            EXPECT_EQ(dac_read(e.index), e.rgb) << "mode " << ax << " entry " << int(e.index);
        }
        EXPECT_EQ(dos::port_in8(0x3C6), 0xFF);
    }
}

// Pixel 8 shows palette 38h, DAC 21,21,21: grey 555555h once the mode is set.
TEST(VideoBios, Mode12hColours) {
    power_on_in_mode(0x0012);
    EXPECT_EQ(dac_read(attribute_read(8)), (std::array<uint8_t, 3>{21, 21, 21}));
    auto picture = std::make_unique<Picture>();
    pc_render(picture.get());
    // The mode set cleared the planes, so this pixel has colour 0, which goes through palette 00h
    // to DAC 0, 0, 0.
    EXPECT_EQ(picture_rgb(*picture, 0, 0), 0x000000u);
}

TEST(VideoBios, MemoryClearedUnlessAlBit7) {
    struct Case {
        const char* name;
        uint16_t ax;
        uint8_t plane0, plane1;
    };
    // Bit 7 of AL asks for memory to be kept: 92h is 12h + 80h and 83h is 03h + 80h. A blank text
    // cell is split over two planes, the character 20h in plane 0 and the attribute 07h in plane
    // 1.
    const Case cases[] = {
        {"mode 12h clears", 0x0012, 0x00, 0x00},
        {"mode 92h keeps", 0x0092, 0xC9, 0x5A},
        {"mode 3 fills with blanks", 0x0003, 0x20, 0x07},
        {"mode 83h keeps", 0x0083, 0xC9, 0x5A},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        power_on_in_mode(0x0012);
        // The planes get different non-zero bytes, so a cleared plane or a mix-up between planes 0
        // and 1 is visible.
        fill_planes(0x0F00, {0xC9, 0x5A, 0x33, 0x44});
        int10(c.ax);
        EXPECT_EQ(pc_plane_byte(0, 0x0F00), c.plane0);
        EXPECT_EQ(pc_plane_byte(1, 0x0F00), c.plane1);
    }
}

// The flip-flop is in data state: a 3C0h write goes to the register (dropped, as bit 5 is
// set), and the index stays 20h.
TEST(VideoBios, ModeSetEndsWithDisplayOnAndFlipFlopInDataState) {
    for (uint16_t ax : {0x0012, 0x0003}) {
        power_on_in_mode(ax);
        EXPECT_EQ(dos::port_in8(0x3C0), 0x20) << "mode " << ax;
        // Were the flip-flop in index state, this write would select register 11h and clear bit 5,
        // and the next read would give 11h instead of 20h.
        dos::port_out8(0x3C0, 0x11);
        EXPECT_EQ(dos::port_in8(0x3C0), 0x20) << "mode " << ax;
        EXPECT_EQ(attribute_read(0x11), 0x00) << "mode " << ax;
    }
}

// Catches latches left over from a read before the mode set: write mode 1 stores them.
TEST(VideoBios, ModeSetEmptiesTheLatches) {
    power_on_in_mode(0x0012);
    fill_planes(0, {0x12, 0x34, 0x56, 0x78});
    // The returned value does not matter: the read loads the four latches with 12h, 34h, 56h and
    // 78h.
    video_read(0);
    // Mode 92h leaves memory alone, so the latches are emptied by the mode set itself and not by a
    // side effect of clearing the planes.
    int10(0x0092);
    out16(0x3CE, 0x05, 0x01);
    // Write mode 1 ignores the processor's byte and stores each plane's latch, so the 00h here
    // does not produce the zeros expected below.
    video_write(5, 0x00);
    EXPECT_EQ(planes_at(5), (std::array<uint8_t, 4>{}));
}

TEST(VideoBios, GetModeAndUnknownModes) {
    power_on_in_mode(0x0012);
    int10(0x0013); // not offered: nothing changes
    dos::RealModeRegisters registers{};
    registers.eax = 0x0F00;
    registers.ebx = 0x1234;
    bios_video_interrupt(&registers);
    // Function 0Fh returns the columns in AH and the mode in AL: 50h is 80 columns, and 12h shows
    // that the refused mode 13h did not replace the current one.
    EXPECT_EQ(registers.eax, 0x5012u);
    // BH returns the active page, 0, while BL keeps the caller's 34h.
    EXPECT_EQ(registers.ebx, 0x0034u);
    int10(0x0083);
    registers.eax = 0x0F00;
    bios_video_interrupt(&registers);
    // The mode is reported with its keep-memory bit, 83h and not 03h.
    EXPECT_EQ(registers.eax, 0x5083u);
}

TEST(VideoBios, PaletteLoadingCanBeSwitchedOff) {
    power_on_in_mode(0x0003);
    dos::port_out8(0x3C8, 0x07);
    dos::port_out8(0x3C9, 1);
    dos::port_out8(0x3C9, 2);
    dos::port_out8(0x3C9, 3);
    // Bit 3 of the BIOS data byte at 489h turns off default palette loading. The OR keeps the
    // other video flags in that byte. With loading on, entry 7 would come back as 42, 42, 42.
    bus_memory_write(0x489, bus_memory_read(0x489) | 0x08);
    int10(0x0012);
    EXPECT_EQ(dac_read(0x07), (std::array<uint8_t, 3>{1, 2, 3}));
}

// Catches a character generator copied through whatever write path the last program left
// set up (here a one-pixel bit mask in write mode 2), which garbles every glyph.
TEST(VideoBios, TextModeLoadsTheCharacterGeneratorIntoPlaneTwo) {
    power_on_in_mode(0x0012);
    out16(0x3CE, 0x08, 0x01);
    out16(0x3CE, 0x05, 0x02);
    // Map mask 03h also shuts plane 2 off, so a font load that relied on the program's mask would
    // not reach it.
    out16(0x3C4, 0x02, 0x03);
    int10(0x0003);
    for (uint32_t glyph : {0x00u, 0x41u, 0xDAu, 0xFFu}) {
        for (uint32_t row = 0; row < 32; row++) {
            // A glyph takes 32 bytes in plane 2 but 16 in the ROM, and the unused half must be
            // zero. Row 3 of glyph 41h is at 41h * 32 + 3 = 823h in the plane and 41h * 16 + 3 =
            // 413h in the ROM.
            const uint8_t expected = row < 16 ? rom_font8x16[glyph * 16 + row] : 0;
            ASSERT_EQ(pc_plane_byte(2, glyph * 32 + row), expected)
                << "glyph " << glyph << " row " << row;
        }
    }
    EXPECT_EQ(pc_text_cell(0, 0).character, ' ') << "the cells are still in planes 0 and 1";
    // The loop only compares the plane with the ROM table, so a wrong table would match itself;
    // this fixed byte ties the table to a real glyph.
    EXPECT_EQ(rom_font8x16[0x41 * 16 + 3], 0x38) << "the ROM holds the usual 'A'";
}

} // namespace
