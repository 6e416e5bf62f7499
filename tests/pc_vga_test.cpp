// The VGA adapter model against the documented hardware: the write and read paths of the
// graphics controller, the attribute controller's flip-flop and blanking, the DAC's
// positions, the colour path of the picture, and the text mode's odd/even memory.
#include "pc/vga.h"
#include "tests/pc_model.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <string>

namespace {

class VgaModel : public ::testing::Test {
  protected:
    void SetUp() override { power_on_in_mode(0x0012); }
};

std::unique_ptr<Picture> render() {
    auto picture = std::make_unique<Picture>();
    pc_render(picture.get());
    return picture;
}

// The single-pixel method: bit mask, write mode 2, a read that loads the latches, a write.
void single_pixel(int x, int y, uint8_t colour) {
    uint32_t offset = uint32_t(y * 80 + x / 8);
    out16(0x3CE, 0x08, uint8_t(0x80 >> (x & 7)));
    out16(0x3CE, 0x05, 0x02);
    video_read(offset);
    video_write(offset, colour);
}

uint8_t pixel_value(int x, int y) {
    uint32_t offset = uint32_t(y * 80 + x / 8);
    uint8_t value = 0;
    for (int p = 0; p < 4; p++) {
        value = uint8_t(value | (((pc_plane_byte(p, offset) >> (7 - x % 8)) & 1) << p));
    }
    return value;
}

TEST_F(VgaModel, WriteMode2ChangesExactlyOnePixelInAllPlanes) {
    struct Case {
        const char* name;
        int x;
        uint8_t colour;
        std::array<uint8_t, 4> before;
    };
    const Case cases[] = {
        {"leftmost bit over black", 0, 0x0F, {0x00, 0x00, 0x00, 0x00}},
        {"rightmost bit over white", 7, 0x00, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"middle bit over a pattern", 13, 0x0A, {0x5A, 0xC3, 0x0F, 0xF0}},
        {"colour bits above 3 ignored", 22, 0xF6, {0x11, 0x22, 0x44, 0x88}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uint32_t offset = uint32_t(c.x / 8);
        fill_planes(offset, c.before);
        single_pixel(c.x, 0, c.colour);
        for (int x = c.x & ~7; x < (c.x & ~7) + 8; x++) {
            uint8_t before = 0;
            for (int p = 0; p < 4; p++) {
                before = uint8_t(before | (((c.before[p] >> (7 - x % 8)) & 1) << p));
            }
            EXPECT_EQ(pixel_value(x, 0), x == c.x ? (c.colour & 0x0F) : before) << "x " << x;
        }
    }
}

// Without the read the latches hold another byte, and the write spreads it: wrong pixels.
TEST_F(VgaModel, WriteMode2WithoutLatchLoadCopiesTheStaleLatches) {
    fill_planes(0, {0xFF, 0x00, 0x00, 0x00});
    fill_planes(1, {0x00, 0x00, 0x00, 0x00});
    video_read(0);
    out16(0x3CE, 0x08, 0x80);
    out16(0x3CE, 0x05, 0x02);
    video_write(1, 0x02);
    EXPECT_EQ(planes_at(1), (std::array<uint8_t, 4>{0x7F, 0x80, 0x00, 0x00}));
}

TEST_F(VgaModel, WriteMode0WithOnePlaneEnabledLandsTheByteUnchanged) {
    const uint8_t bytes[] = {0x00, 0x01, 0x80, 0xA5, 0xFF};
    for (uint8_t plane = 0; plane < 4; plane++) {
        for (uint8_t byte : bytes) {
            fill_planes(40, {0x3C, 0x3C, 0x3C, 0x3C});
            video_read(40); // latches that differ from the byte
            out16(0x3C4, 0x02, uint8_t(1 << plane));
            video_write(40, byte);
            for (int p = 0; p < 4; p++) {
                EXPECT_EQ(pc_plane_byte(p, 40), p == plane ? byte : 0x3C)
                    << "plane " << int(plane) << " byte " << int(byte) << " at plane " << p;
            }
        }
    }
}

// Catches a one-plane shortcut left on after the bit mask changed: in write mode 0 the mask
// must keep the latch's bits, whether it was set in that mode or in write mode 2 before it.
TEST_F(VgaModel, ABitMaskChangeEndsTheOnePlaneStore) {
    struct Case {
        const char* name;
        uint8_t mode_before_mask;
    };
    const Case cases[] = {{"mask set in write mode 0", 0x00}, {"mask set in write mode 2", 0x02}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fill_planes(60, {0xF0, 0xF0, 0xF0, 0xF0});
        video_read(60);
        out16(0x3C4, 0x02, 0x01);
        out16(0x3CE, 0x05, c.mode_before_mask);
        out16(0x3CE, 0x08, 0x0F);
        out16(0x3CE, 0x05, 0x00);
        video_write(60, 0x55);
        EXPECT_EQ(planes_at(60), (std::array<uint8_t, 4>{0xF5, 0xF0, 0xF0, 0xF0}));
    }
}

TEST_F(VgaModel, WritePathAppliesEveryRegister) {
    struct Case {
        const char* name;
        uint8_t set_reset, enable_set_reset, data_rotate, bit_mask, mode, map_mask, value;
        std::array<uint8_t, 4> expected;
    };
    // Latches {F0, 0F, FF, 00} come from offset 100; the write goes to offset 200 (zeros).
    const Case cases[] = {
        {"mode 0 plain", 0x0, 0x0, 0x00, 0xFF, 0x00, 0xF, 0x3C, {0x3C, 0x3C, 0x3C, 0x3C}},
        {"mode 0 rotate 3", 0x0, 0x0, 0x03, 0xFF, 0x00, 0xF, 0x81, {0x30, 0x30, 0x30, 0x30}},
        {"mode 0 set/reset", 0x5, 0x3, 0x00, 0xFF, 0x00, 0xF, 0x3C, {0xFF, 0x00, 0x3C, 0x3C}},
        {"mode 0 set/reset off", 0xF, 0x0, 0x00, 0xFF, 0x00, 0xF, 0x3C, {0x3C, 0x3C, 0x3C, 0x3C}},
        {"mode 0 AND", 0x0, 0x0, 0x08, 0xFF, 0x00, 0xF, 0x3C, {0x30, 0x0C, 0x3C, 0x00}},
        {"mode 0 OR", 0x0, 0x0, 0x10, 0xFF, 0x00, 0xF, 0x3C, {0xFC, 0x3F, 0xFF, 0x3C}},
        {"mode 0 XOR", 0x0, 0x0, 0x18, 0xFF, 0x00, 0xF, 0x3C, {0xCC, 0x33, 0xC3, 0x3C}},
        {"mode 0 rotate then XOR", 0x0, 0x0, 0x1C, 0xFF, 0x00, 0xF, 0xC6, {0x9C, 0x63, 0x93, 0x6C}},
        {"mode 0 bit mask", 0x0, 0x0, 0x00, 0x0F, 0x00, 0xF, 0xAA, {0xFA, 0x0A, 0xFA, 0x0A}},
        {"mode 0 map mask", 0x0, 0x0, 0x00, 0xFF, 0x00, 0x5, 0x77, {0x77, 0x00, 0x77, 0x00}},
        {"mode 1 copies latches", 0x0, 0x0, 0x18, 0x00, 0x01, 0xF, 0x12, {0xF0, 0x0F, 0xFF, 0x00}},
        {"mode 1 map mask", 0x0, 0x0, 0x00, 0xFF, 0x01, 0x6, 0x12, {0x00, 0x0F, 0xFF, 0x00}},
        {"mode 2 expands bits", 0xA, 0xF, 0x07, 0xFF, 0x02, 0xF, 0x05, {0xFF, 0x00, 0xFF, 0x00}},
        {"mode 2 XOR", 0x0, 0x0, 0x18, 0xFF, 0x02, 0xF, 0x05, {0x0F, 0x0F, 0x00, 0x00}},
        {"mode 2 bit mask", 0x0, 0x0, 0x00, 0x81, 0x02, 0xF, 0x0C, {0x70, 0x0E, 0xFF, 0x81}},
        {"mode 3", 0x9, 0x0, 0x00, 0x3C, 0x03, 0xF, 0xF0, {0xF0, 0x0F, 0xCF, 0x30}},
        {"mode 3 rotated mask", 0xF, 0x0, 0x04, 0xFF, 0x03, 0xF, 0x0F, {0xF0, 0xFF, 0xFF, 0xF0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fill_planes(100, {0xF0, 0x0F, 0xFF, 0x00});
        fill_planes(200, {0x00, 0x00, 0x00, 0x00});
        video_read(100);
        out16(0x3CE, 0x00, c.set_reset);
        out16(0x3CE, 0x01, c.enable_set_reset);
        out16(0x3CE, 0x03, c.data_rotate);
        out16(0x3CE, 0x08, c.bit_mask);
        out16(0x3CE, 0x05, c.mode);
        out16(0x3C4, 0x02, c.map_mask);
        video_write(200, c.value);
        EXPECT_EQ(planes_at(200), c.expected);
        out16(0x3CE, 0x00, 0x00);
        out16(0x3CE, 0x01, 0x00);
        out16(0x3CE, 0x03, 0x00);
    }
}

// The adapter's registers as the reference below reads them.
struct RegisterSetting {
    uint8_t set_reset, enable_set_reset, colour_compare, data_rotate, read_map_select, mode,
        miscellaneous, colour_dont_care, bit_mask, map_mask, memory_mode;
};

// A plane at a time, straight from the register descriptions: where an access lands and
// what a write stores, for comparing with the model's word-wide path and its shortcuts.
struct Landing {
    uint32_t in_window;
    uint32_t plane_offset;
    uint32_t plane_enable; // writes
    uint32_t plane;        // read mode 0
};

Landing reference_landing(const RegisterSetting& r, uint32_t linear_address) {
    const uint32_t base[4] = {0xA0000, 0xA0000, 0xB0000, 0xB8000};
    const uint32_t size[4] = {0x20000, 0x10000, 0x8000, 0x8000};
    const uint32_t map = (r.miscellaneous >> 2) & 3;
    Landing landing = {};
    if (linear_address < base[map] || linear_address - base[map] >= size[map]) {
        return landing;
    }
    const uint32_t offset = linear_address - base[map];
    landing.in_window = 1;
    landing.plane_offset = ((r.miscellaneous & 0x02) ? offset & ~1u : offset) & 0xFFFF;
    landing.plane_enable = r.map_mask & 0x0F;
    if ((r.memory_mode & 0x04) == 0) {
        landing.plane_enable &= (offset & 1) ? 0x0A : 0x05;
    }
    landing.plane = r.read_map_select & 3;
    if (r.mode & 0x10) {
        landing.plane = (landing.plane & 2) | (offset & 1);
    }
    return landing;
}

uint8_t reference_read(const RegisterSetting& r, const std::array<uint8_t, 4>& latches,
                       uint32_t plane) {
    if ((r.mode & 0x08) == 0) {
        return latches[plane];
    }
    uint8_t mismatch = 0;
    for (uint32_t p = 0; p < 4; p++) {
        if ((r.colour_dont_care >> p) & 1) {
            mismatch |= latches[p] ^ (((r.colour_compare >> p) & 1) ? 0xFF : 0x00);
        }
    }
    return uint8_t(~mismatch);
}

uint8_t reference_write(const RegisterSetting& r, uint8_t latch, uint32_t p, uint8_t value) {
    const auto expand = [](uint32_t bit) { return uint8_t(bit ? 0xFF : 0x00); };
    const uint32_t count = r.data_rotate & 7;
    const uint8_t rotated = uint8_t((value >> count) | (value << (8 - count)));
    const uint8_t fill = expand((r.set_reset >> p) & 1);
    uint8_t data = 0;
    uint8_t mask = r.bit_mask;
    switch (r.mode & 3) {
    case 0:
        data = ((r.enable_set_reset >> p) & 1) ? fill : rotated;
        break;
    case 1:
        return latch;
    case 2:
        data = expand((value >> p) & 1);
        break;
    default:
        data = fill;
        mask = rotated & r.bit_mask;
        break;
    }
    const uint32_t function = (r.data_rotate >> 3) & 3;
    data = function == 1   ? data & latch
           : function == 2 ? data | latch
           : function == 3 ? data ^ latch
                           : data;
    return uint8_t((data & mask) | (latch & ~mask));
}

// The seed comes from PC_VGA_SEED when it is set, so that a failure can be run again.
uint32_t test_seed() {
    const char* given = std::getenv("PC_VGA_SEED");
    return given != nullptr ? uint32_t(std::strtoul(given, nullptr, 10)) : 20240611u;
}

// A third of the settings are the plain write mode 0 that the model takes a shortcut for
// (with any map mask), a third the single-pixel method's write mode 2 that it takes another
// for (with any bit mask), the rest anything at all.
RegisterSetting random_setting(std::mt19937& random) {
    const auto byte = [&random]() { return uint8_t(random()); };
    RegisterSetting r = {byte(), byte(), byte(), byte(), byte(), byte(),
                         byte(), byte(), byte(), byte(), byte()};
    const uint32_t kind = random() % 3;
    if (kind != 0) {
        r.mode &= 0xEC; // no odd/even reads, write mode 0 ...
        r.miscellaneous &= 0xFD;
        r.memory_mode |= 0x04;
        r.data_rotate &= 0xE7; // ... and the function replace
    }
    if (kind == 1) {
        r.enable_set_reset &= 0xF0;
        r.data_rotate &= 0xE0;
        r.bit_mask = 0xFF;
    } else if (kind == 2) {
        r.mode |= 0x02;
        r.map_mask |= 0x0F;
    }
    return r;
}

void set_registers(const RegisterSetting& r) {
    const uint8_t graphics[9] = {r.set_reset,     r.enable_set_reset, r.colour_compare,
                                 r.data_rotate,   r.read_map_select,  r.mode,
                                 r.miscellaneous, r.colour_dont_care, r.bit_mask};
    for (uint8_t i = 0; i < 9; i++) {
        out16(0x3CE, i, graphics[i]);
    }
    out16(0x3C4, 0x02, r.map_mask);
    out16(0x3C4, 0x04, r.memory_mode);
}

// Each trial fills two plane offsets under mode 12h's registers, sets random ones, reads at
// one address of the window (loading the latches) and writes at another address, which may
// lie outside it.
TEST_F(VgaModel, AccessesMatchAPlaneByPlaneReferenceForAnyRegisters) {
    const RegisterSetting mode_12h = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                      0x05, 0x0F, 0xFF, 0x0F, 0x06};
    const uint32_t window_bytes[4] = {0x20000, 0x10000, 0x8000, 0x8000};
    const uint32_t seed = test_seed();
    SCOPED_TRACE("seed " + std::to_string(seed) + " (PC_VGA_SEED sets it)");
    std::mt19937 random(seed);
    const auto plane_bytes = [&random]() {
        return std::array<uint8_t, 4>{uint8_t(random()), uint8_t(random()), uint8_t(random()),
                                      uint8_t(random())};
    };
    for (int trial = 0; trial < 2000; trial++) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        const RegisterSetting r = random_setting(random);
        const uint32_t map = (r.miscellaneous >> 2) & 3;
        const uint32_t from = (map < 2    ? 0xA0000
                               : map == 2 ? 0xB0000
                                          : 0xB8000) +
                              (random() & (window_bytes[map] - 1));
        const uint32_t to = 0xA0000 + (random() & 0x1FFFF);
        const Landing read = reference_landing(r, from);
        const Landing write = reference_landing(r, to);
        const uint32_t written_offset = write.in_window ? write.plane_offset : to & 0xFFFF;
        set_registers(mode_12h);
        fill_planes(read.plane_offset, plane_bytes());
        fill_planes(written_offset, plane_bytes());
        const std::array<uint8_t, 4> latches = planes_at(read.plane_offset);
        const std::array<uint8_t, 4> before = planes_at(written_offset);
        set_registers(r);

        EXPECT_EQ(bus_memory_read(from), reference_read(r, latches, read.plane));
        const auto value = uint8_t(random());
        bus_memory_write(to, value);
        std::array<uint8_t, 4> expected = before;
        for (uint32_t p = 0; p < 4; p++) {
            if (write.in_window && ((write.plane_enable >> p) & 1)) {
                expected[p] = reference_write(r, latches[p], p, value);
            }
        }
        EXPECT_EQ(planes_at(written_offset), expected);
    }
}

// Catches a register written past vga_data_write: the access worked out from the registers
// would then be stale, and the next video access must stop rather than use it.
TEST_F(VgaModel, ARegisterWrittenPastItsSetterStopsTheNextAccess) {
#ifdef NDEBUG
    GTEST_SKIP() << "the check is an assertion";
#endif
    video_write(0, 0xFF);
    auto& behind_its_back = const_cast<VgaRegisters&>(vga_registers);
    EXPECT_DEATH(
        {
            behind_its_back.graphics.registers[GC_BIT_MASK] = 0x0F;
            video_write(0, 0x00);
        },
        "vga_access_decode");
}

TEST_F(VgaModel, ReadModesReturnAPlaneOrTheColourCompare) {
    // Bits 7-4 hold pixel value 5, bits 3-0 value 6.
    fill_planes(300, {0xF0, 0x0F, 0xFF, 0x00});
    for (uint8_t plane = 0; plane < 4; plane++) {
        out16(0x3CE, 0x04, plane);
        EXPECT_EQ(video_read(300), planes_at(300)[plane]) << "read map " << int(plane);
    }
    struct Case {
        const char* name;
        uint8_t compare, dont_care, expected;
    };
    const Case cases[] = {
        {"value 5", 0x5, 0xF, 0xF0},
        {"value 6", 0x6, 0xF, 0x0F},
        {"absent value", 0x9, 0xF, 0x00},
        {"plane 0 ignored", 0x4, 0xE, 0xF0},
        {"no plane compared", 0x7, 0x0, 0xFF},
        {"plane 2 only", 0x4, 0x4, 0xFF},
        {"high bits ignored", 0xF5, 0xFF, 0xF0},
    };
    out16(0x3CE, 0x05, 0x08);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        out16(0x3CE, 0x02, c.compare);
        out16(0x3CE, 0x07, c.dont_care);
        EXPECT_EQ(video_read(300), c.expected);
    }
}

// A read in read mode 1 loads the latches too, whatever read map select says.
TEST_F(VgaModel, EveryReadLoadsAllFourLatches) {
    fill_planes(7, {0x12, 0x34, 0x56, 0x78});
    out16(0x3CE, 0x05, 0x08);
    out16(0x3CE, 0x04, 0x02);
    video_read(7);
    out16(0x3CE, 0x05, 0x01);
    video_write(8, 0x00);
    EXPECT_EQ(planes_at(8), (std::array<uint8_t, 4>{0x12, 0x34, 0x56, 0x78}));
}

TEST_F(VgaModel, AttributeFlipFlopAndPaletteAddressSource) {
    // The BIOS leaves the flip-flop in data state with the display on.
    EXPECT_EQ(dos::port_in8(0x3C0), 0x20);
    dos::port_out8(0x3C0, 0x3F); // data: lands on register 00h, which bit 5 protects
    dos::port_out8(0x3C0, 0x34); // index
    EXPECT_EQ(dos::port_in8(0x3C0), 0x34);
    EXPECT_EQ(attribute_read(0x00), 0x00);

    // Reading 3C1h does not turn the flip-flop: the next 3C0h write is data.
    dos::port_in8(0x3DA);
    dos::port_out8(0x3C0, 0x12);
    dos::port_in8(0x3C1);
    dos::port_in8(0x3C1);
    dos::port_out8(0x3C0, 0x07);
    EXPECT_EQ(dos::port_in8(0x3C0), 0x12);
    EXPECT_EQ(dos::port_in8(0x3C1), 0x07);

    // A read of 3DAh in the middle of a pair makes the next write an index again.
    dos::port_in8(0x3DA);
    dos::port_out8(0x3C0, 0x05);
    dos::port_in8(0x3DA);
    dos::port_out8(0x3C0, 0x0E);
    dos::port_out8(0x3C0, 0x21);
    dos::port_out8(0x3C0, 0x20);
    EXPECT_EQ(attribute_read(0x05), 0x05);
    EXPECT_EQ(attribute_read(0x0E), 0x21);

    // With bit 5 clear the palette takes writes, masked to 6 bits; with it set, none.
    dos::port_in8(0x3DA);
    dos::port_out8(0x3C0, 0x05);
    dos::port_out8(0x3C0, 0xEA);
    dos::port_out8(0x3C0, 0x25);
    dos::port_out8(0x3C0, 0x11);
    EXPECT_EQ(attribute_read(0x05), 0x2A);
}

TEST_F(VgaModel, ScreenIsBlankWhilePaletteAddressSourceIsClear) {
    fill_planes(0, {0xFF, 0xFF, 0xFF, 0xFF});
    auto shown = render();
    EXPECT_EQ(picture_rgb(*shown, 0, 0), 0xFFFFFFu);
    dos::port_in8(0x3DA);
    dos::port_out8(0x3C0, 0x00);
    auto blank = render();
    EXPECT_EQ(picture_rgb(*blank, 0, 0), 0x000000u);
    dos::port_out8(0x3C0, 0x3F); // data: palette 0 may change now
    dos::port_out8(0x3C0, 0x20);
    auto again = render();
    EXPECT_EQ(picture_rgb(*again, 0, 0), 0xFFFFFFu);
    EXPECT_EQ(picture_rgb(*again, 8, 0), 0xFFFFFFu) << "pixel 0 now shows palette 0Fh";
}

TEST_F(VgaModel, DacPositionsStepAfterEveryThirdComponent) {
    dos::port_out8(0x3C8, 0xFF);
    EXPECT_EQ(dos::port_in8(0x3C7) & 3, 0);
    const uint8_t written[] = {1, 2, 3, 4, 5, 0xC6};
    for (uint8_t v : written) {
        dos::port_out8(0x3C9, v);
    }
    EXPECT_EQ(dos::port_in8(0x3C8), 0x01) << "write position after entries FFh and 00h";
    EXPECT_EQ(dac_read(0xFF), (std::array<uint8_t, 3>{1, 2, 3}));
    EXPECT_EQ(dos::port_in8(0x3C7) & 3, 3);
    EXPECT_EQ(dac_read(0x00), (std::array<uint8_t, 3>{4, 5, 6})) << "components keep 6 bits";
    // After one full triple the read position is on the next entry.
    dos::port_out8(0x3C7, 0x3F);
    dos::port_in8(0x3C9);
    dos::port_in8(0x3C9);
    dos::port_in8(0x3C9);
    EXPECT_EQ(dos::port_in8(0x3C9), 0) << "entry 40h red";
    // Reads leave the write position alone.
    dos::port_out8(0x3C8, 0x10);
    dos::port_out8(0x3C9, 7);
    dac_read(0x20);
    dos::port_out8(0x3C9, 8);
    dos::port_out8(0x3C9, 9);
    EXPECT_EQ(dac_read(0x10), (std::array<uint8_t, 3>{7, 8, 9}));
}

TEST_F(VgaModel, PixelValueToColourPath) {
    struct Case {
        const char* name;
        uint8_t mode_control, colour_select, palette, plane_enable, pel_mask, dac_entry;
    };
    const Case cases[] = {
        {"bit 7 set, select 0Eh", 0x81, 0x0E, 0x25, 0x0F, 0xFF, 0xE5},
        {"bit 7 set, select 0Dh", 0x81, 0x0D, 0x25, 0x0F, 0xFF, 0xD5},
        {"bit 7 clear, select 0Dh", 0x01, 0x0D, 0x25, 0x0F, 0xFF, 0xE5},
        {"plain", 0x01, 0x00, 0x25, 0x0F, 0xFF, 0x25},
        {"PEL mask", 0x01, 0x0C, 0x25, 0x0F, 0x0F, 0x05},
        {"plane 3 disabled", 0x01, 0x00, 0x25, 0x07, 0xFF, 0x07},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        power_on_in_mode(0x0012);
        fill_planes(0, {0xFF, 0xFF, 0xFF, 0xFF}); // pixels 0-7: value 15
        dos::port_out8(0x3C8, c.dac_entry);
        dos::port_out8(0x3C9, 21);
        dos::port_out8(0x3C9, 42);
        dos::port_out8(0x3C9, 63);
        dos::port_in8(0x3DA);
        const uint8_t writes[] = {0x0F, c.palette,      0x10, c.mode_control,
                                  0x12, c.plane_enable, 0x14, c.colour_select};
        for (uint8_t w : writes) {
            dos::port_out8(0x3C0, w);
        }
        dos::port_out8(0x3C0, 0x20);
        dos::port_out8(0x3C6, c.pel_mask);
        auto picture = render();
        EXPECT_EQ(picture_rgb(*picture, 3, 0), 0x55AAFFu);
    }
}

TEST_F(VgaModel, RenderOfAPlanePattern) {
    // Row 2, pixels 8-15 take values 0..7; the far corner pixel takes 15.
    fill_planes(2 * 80 + 1, {0x55, 0x33, 0x0F, 0x00});
    fill_planes(479 * 80 + 79, {0x01, 0x01, 0x01, 0x01});
    single_pixel(320, 240, 9);
    auto picture = render();
    ASSERT_EQ(picture->width, 640);
    ASSERT_EQ(picture->height, 480);
    const uint32_t default_colours[8] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA,
                                         0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA};
    for (int i = 0; i < 8; i++) {
        EXPECT_EQ(picture_rgb(*picture, 8 + i, 2), default_colours[i]) << "pixel " << i;
    }
    EXPECT_EQ(picture_rgb(*picture, 639, 479), 0xFFFFFFu);
    EXPECT_EQ(picture_rgb(*picture, 638, 479), 0x000000u);
    EXPECT_EQ(picture_rgb(*picture, 320, 240), 0x5555FFu);
    EXPECT_EQ(picture_rgb(*picture, 321, 240), 0x000000u);
    EXPECT_EQ(picture_rgb(*picture, 16, 2), 0x000000u);
}

TEST_F(VgaModel, SequencerScreenOffBlanksThePicture) {
    fill_planes(0, {0xFF, 0xFF, 0xFF, 0xFF});
    out16(0x3C4, 0x01, 0x21);
    EXPECT_EQ(picture_rgb(*render(), 0, 0), 0x000000u);
    out16(0x3C4, 0x01, 0x01);
    EXPECT_EQ(picture_rgb(*render(), 0, 0), 0xFFFFFFu);
}

TEST_F(VgaModel, MemoryWindowFollowsTheMemoryMap) {
    video_write(0x8000, 0x11);
    bus_memory_write(TEXT_WINDOW, 0x22); // outside the 64 KB window of mode 12h
    EXPECT_EQ(pc_plane_byte(0, 0x8000), 0x11);
    EXPECT_EQ(pc_plane_byte(0, 0x0000), 0x00);
    EXPECT_EQ(bus_memory_read(TEXT_WINDOW), 0xFF);
    out16(0x3CE, 0x06, 0x0D); // B8000h, 32 KB, graphics
    bus_memory_write(TEXT_WINDOW + 5, 0x33);
    video_write(6, 0x44);
    EXPECT_EQ(pc_plane_byte(2, 5), 0x33);
    EXPECT_EQ(pc_plane_byte(2, 6), 0x00);
}

// The CRTC answers at 3D4h/3D5h in a colour mode, and 3B4h/3B5h are then nobody's ports.
TEST_F(VgaModel, IndexPortsKeepTheirBitsAndReachOnlyTheirRegisters) {
    struct Case {
        const char* name;
        uint16_t index_port;
        uint8_t index, kept; // written to the index port, and what it keeps
        uint8_t past;        // an index past the last register
        uint8_t wrapped;     // the register past would reach if it wrapped round
        uint8_t mode_value;  // which keeps what mode 12h put there
    };
    const Case cases[] = {
        {"sequencer", 0x3C4, 0xFA, 0x02, 0x05, 0x01, 0x01},
        {"graphics controller", 0x3CE, 0xF3, 0x03, 0x09, 0x01, 0x00},
        {"CRTC", 0x3D4, 0xE9, 0x09, 0x19, 0x09, 0x40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto data_port = uint16_t(c.index_port + 1);
        dos::port_out8(c.index_port, c.index);
        EXPECT_EQ(dos::port_in8(c.index_port), c.kept);
        out16(c.index_port, c.past, 0x5A);
        EXPECT_EQ(dos::port_in8(data_port), 0xFF) << "a register that is not there";
        dos::port_out8(c.index_port, c.wrapped);
        EXPECT_EQ(dos::port_in8(data_port), c.mode_value);
    }
    out16(0x3B4, 0x09, 0x55);
    EXPECT_EQ(dos::port_in8(0x3B5), 0xFF);
    // Misc output bit 0 clear (mono) moves the CRTC to 3B4h/3B5h.
    dos::port_out8(0x3C2, 0xE2);
    dos::port_out8(0x3B4, 0x09);
    EXPECT_EQ(dos::port_in8(0x3B5), 0x40);
    EXPECT_EQ(dos::port_in8(0x3D5), 0xFF);
}

TEST(VgaTextMode, OddEvenPutsCharactersInPlane0AndAttributesInPlane1) {
    power_on_in_mode(0x0003);
    ASSERT_TRUE(pc_in_text_mode());
    uint32_t cell = (3 * 80 + 10) * 2;
    bus_memory_write(TEXT_WINDOW + cell, 'A');
    bus_memory_write(TEXT_WINDOW + cell + 1, 0x1E);
    EXPECT_EQ(pc_plane_byte(0, cell), 'A');
    EXPECT_EQ(pc_plane_byte(1, cell), 0x1E);
    EXPECT_EQ(pc_plane_byte(0, cell + 1), 0x00);
    EXPECT_EQ(pc_plane_byte(1, cell + 1), 0x00);
    EXPECT_EQ(pc_text_cell(10, 3).character, 'A');
    EXPECT_EQ(pc_text_cell(10, 3).attribute, 0x1E);
    EXPECT_EQ(bus_memory_read(TEXT_WINDOW + cell), 'A');
    EXPECT_EQ(bus_memory_read(TEXT_WINDOW + cell + 1), 0x1E);
    EXPECT_EQ(pc_text_cell(11, 3).character, ' ');
    bus_memory_write(VIDEO_WINDOW, 'B'); // mode 3 decodes only B8000h-BFFFFh
    EXPECT_EQ(pc_text_cell(0, 0).character, ' ');
    // Read map select 2 picks the pair of planes 2 and 3; an even address reads plane 2,
    // here row 2 of the glyph 'A' in the character generator.
    out16(0x3CE, 0x04, 0x02);
    EXPECT_EQ(bus_memory_read(TEXT_WINDOW + 0x41 * 32 + 2), rom_font8x16[0x41 * 16 + 2]);
}

// Glyphs go to plane 2 the way a BIOS loads a font: plane 2 alone, sequential addressing;
// block_offset is where the glyphs' character generator block starts.
void load_glyph_line(uint8_t character, int line, uint8_t bits, uint32_t block_offset = 0) {
    out16(0x3C4, 0x02, 0x04);
    out16(0x3C4, 0x04, 0x07);
    out16(0x3CE, 0x04, 0x02);
    out16(0x3CE, 0x05, 0x00);
    out16(0x3CE, 0x06, 0x04);
    bus_memory_write(VIDEO_WINDOW + block_offset + character * 32u + uint32_t(line), bits);
    out16(0x3C4, 0x02, 0x03);
    out16(0x3C4, 0x04, 0x02);
    out16(0x3CE, 0x04, 0x00);
    out16(0x3CE, 0x05, 0x10);
    out16(0x3CE, 0x06, 0x0E);
}

void put_cell(int column, int row, uint8_t character, uint8_t attribute) {
    uint32_t cell = uint32_t(row * 80 + column) * 2;
    bus_memory_write(TEXT_WINDOW + cell, character);
    bus_memory_write(TEXT_WINDOW + cell + 1, attribute);
}

TEST(VgaTextMode, RenderShowsGlyphsFromPlane2InCellColours) {
    power_on_in_mode(0x0003);
    load_glyph_line('A', 0, 0x81);
    load_glyph_line('A', 15, 0xFF);
    load_glyph_line(0xC4, 3, 0x01);
    put_cell(0, 0, 'A', 0x1E);  // yellow on blue
    put_cell(1, 0, 0xC4, 0x07); // a line-drawing character
    put_cell(2, 0, 'A', 0x9C);  // light red on blue, blinking
    ASSERT_EQ(pc_text_cell(2, 0).attribute, 0x9C) << "cells survive the font load";
    struct Case {
        const char* name;
        int x, y;
        uint32_t rgb;
    };
    const Case cases[] = {
        {"glyph dot 0", 0, 0, 0xFFFF55},
        {"glyph gap", 1, 0, 0x0000AA},
        {"glyph dot 7", 7, 0, 0xFFFF55},
        {"ninth column", 8, 0, 0x0000AA},
        {"last line", 5, 15, 0xFFFF55},
        {"ninth column of the last line", 8, 15, 0x0000AA},
        {"line character dot 7", 16, 3, 0xAAAAAA},
        {"its ninth column repeats", 17, 3, 0xAAAAAA},
        {"line character blank line", 16, 2, 0x000000},
        {"blinking cell foreground", 18, 0, 0xFF5555},
        {"blinking cell background", 19, 0, 0x0000AA},
        {"blank cell below", 0, 16, 0x000000},
    };
    auto picture = render();
    ASSERT_EQ(picture->width, 720);
    ASSERT_EQ(picture->height, 400);
    for (const Case& c : cases) {
        EXPECT_EQ(picture_rgb(*picture, c.x, c.y), c.rgb) << c.name;
    }
    // Without blink enable, attribute bit 7 brightens the background.
    dos::port_in8(0x3DA);
    dos::port_out8(0x3C0, 0x30);
    dos::port_out8(0x3C0, 0x04);
    EXPECT_EQ(picture_rgb(*render(), 19, 0), 0x5555FFu);
}

// Sequencer 03h picks a block for cells with attribute bit 3 set (map A) and one for the
// others (map B). Line 0 of 'A' in block n lights dot n alone.
TEST(VgaTextMode, CharacterMapSelectPicksTheGlyphBlock) {
    const uint32_t block_offsets[8] = {0x0000, 0x4000, 0x8000, 0xC000,
                                       0x2000, 0x6000, 0xA000, 0xE000};
    struct Case {
        uint8_t map, attribute;
        int block;
    };
    const Case cases[] = {
        {0x00, 0x0F, 0}, {0x04, 0x0F, 1}, {0x04, 0x07, 0}, {0x23, 0x0F, 4},
        {0x23, 0x07, 3}, {0x1C, 0x0F, 3}, {0x1C, 0x07, 4}, {0x3F, 0x07, 7},
    };
    power_on_in_mode(0x0003);
    for (int block = 0; block < 8; block++) {
        load_glyph_line('A', 0, uint8_t(0x80 >> block), block_offsets[block]);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE("map " + std::to_string(c.map) + ", attribute " + std::to_string(c.attribute));
        put_cell(0, 0, 'A', c.attribute);
        out16(0x3C4, 0x03, c.map);
        auto picture = render();
        for (int dot = 0; dot < 8; dot++) {
            EXPECT_EQ(picture_rgb(*picture, dot, 0) != 0, dot == c.block) << "dot " << dot;
        }
    }
}

// Catches text rows drawn past the picture when 25 rows of a tall cell do not fit in it.
TEST(VgaTextMode, TallCellsAreCutAtThePictureBottom) {
    power_on_in_mode(0x0003);
    load_glyph_line('A', 17, 0xFF);
    load_glyph_line('A', 20, 0xFF);
    put_cell(0, 22, 'A', 0x0F);
    out16(0x3D4, 0x09, 0x14); // 21 scan lines a cell: row 22 takes lines 462 to 482
    auto picture = render();
    ASSERT_EQ(picture->height, 480);
    EXPECT_EQ(picture_rgb(*picture, 0, 478), 0x000000u);
    EXPECT_EQ(picture_rgb(*picture, 0, 479), 0xFFFFFFu) << "glyph line 17, the last that fits";
}

} // namespace
