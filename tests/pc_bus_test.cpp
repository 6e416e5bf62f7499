// The bus: one trace line and one count per operation, in program order, and the doors
// that reach the adapter.
#include "tests/pc_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string read_all(FILE* file) {
    std::string text;
    rewind(file);
    for (int c = fgetc(file); c != EOF; c = fgetc(file)) {
        text += char(c);
    }
    return text;
}

TEST(Bus, TraceLinesAndCounters) {
    power_on_in_mode(0x0003);
    FILE* file = tmpfile();
    ASSERT_NE(file, nullptr);
    pc_trace(file);
    int10(0x0012);
    EXPECT_EQ(pc_counters().port_writes, 0u) << "the BIOS works below the bus";
    dos::port_out8(0x3C8, 0x05);
    dos::port_out16(0x3CE, 0x0205);
    EXPECT_EQ(dos::port_in8(0x3C0), 0x20);
    dos::port_out8(0x060, 0x12);
    EXPECT_EQ(dos::port_in8(0x061), 0xFF);
    video_write(0x1234, 0xAB); // write mode 2: bit 0 of ABh fills plane 0
    EXPECT_EQ(video_read(0x1234), 0xFF);
    bus_memory_write(TEXT_WINDOW + 0x10, 0x01);
    bus_memory_write(0x500, 0x77); // conventional memory: neither traced nor counted
    EXPECT_EQ(bus_memory_read(0x500), 0x77);
    pc_trace(nullptr);
    dos::port_out8(0x3C8, 0x06);
    EXPECT_EQ(read_all(file), "int10 0012\n"
                              "out8 3C8 05\n"
                              "out16 3CE 0205\n"
                              "in8 3C0 20\n"
                              "out8 060 12\n"
                              "in8 061 FF\n"
                              "wr 1234 AB\n"
                              "rd 1234 FF\n"
                              "wr 18010 01\n");
    fclose(file);
    BusCounters counters = pc_counters();
    EXPECT_EQ(counters.port_writes, 4u);
    EXPECT_EQ(counters.port_reads, 2u);
    EXPECT_EQ(counters.video_reads, 1u);
    EXPECT_EQ(counters.video_writes, 2u);
    pc_counters_clear();
    EXPECT_EQ(pc_counters().port_writes, 0u);
}

// One 16-bit output, one count, two ports: index to the port, value to the next one.
TEST(Bus, SixteenBitOutputReachesIndexAndDataPorts) {
    power_on_in_mode(0x0012);
    const uint16_t ports[] = {0x3C4, 0x3CE};
    for (uint16_t port : ports) {
        dos::port_out16(port, 0x0702);
        EXPECT_EQ(dos::port_in8(port), 0x02) << std::hex << port;
        EXPECT_EQ(dos::port_in8(uint16_t(port + 1)), 0x07) << std::hex << port;
    }
    EXPECT_EQ(pc_counters().port_writes, 2u);
}

// The selector doors reach the adapter at the selector's base, over the bus.
TEST(Bus, SelectorDoorsReachTheVideoWindow) {
    pc_reset();
    uint16_t text = 0;
    uint16_t graphics = 0;
    ASSERT_TRUE(dos::dpmi_segment_to_selector(0xB800, &text));
    ASSERT_TRUE(dos::dpmi_segment_to_selector(0xA000, &graphics));
    dos::far_write8(text, 2 * 80 + 2, 'x');
    EXPECT_EQ(pc_text_cell(1, 1).character, 'x');
    EXPECT_EQ(dos::far_read8(text, 2 * 80 + 3), 0x07);
    int10(0x0012);
    dos::far_write8(graphics, 0xFFFF, 0x81);
    EXPECT_EQ(planes_at(0xFFFF), (std::array<uint8_t, 4>{0x81, 0x81, 0x81, 0x81}));
    EXPECT_EQ(dos::far_read8(graphics, 0xFFFF), 0x81);
    BusCounters counters = pc_counters();
    EXPECT_EQ(counters.video_writes, 2u);
    EXPECT_EQ(counters.video_reads, 2u);
}

// The observer sees each video write once, after it is stored, with the registers that
// decided it; other memory is not observed, and a reset turns the observer off.
struct Observed {
    uint32_t offset;
    uint8_t value;
    WriteRegisters registers;
    uint8_t plane_0; // plane 0's byte at the offset when the observer ran
    uint64_t video_writes;
};

void observe(void* context, uint32_t offset, uint8_t value) {
    static_cast<std::vector<Observed>*>(context)->push_back({offset, value, pc_write_registers(),
                                                             pc_plane_byte(0, offset),
                                                             pc_counters().video_writes});
}

TEST(Bus, ObserverSeesEachVideoWriteWithItsRegisters) {
    power_on_in_mode(0x0012);
    std::vector<Observed> seen;
    pc_observe_video_writes(observe, &seen);
    out16(0x3CE, 0x05, 0x02);
    out16(0x3CE, 0x08, 0x10);
    video_write(0x0050, 0x0F);
    fill_planes(0x1000, {0xA5, 0, 0, 0});
    bus_memory_write(0x500, 0x77);
    bus_memory_write(0xC0000, 0x77);
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[0].offset, 0x0050u);
    EXPECT_EQ(seen[0].value, 0x0F);
    EXPECT_EQ(seen[0].registers.write_mode, 2);
    EXPECT_EQ(seen[0].registers.bit_mask, 0x10);
    EXPECT_EQ(seen[0].registers.map_mask, 0x0F);
    EXPECT_EQ(seen[0].plane_0, 0x10) << "the write is stored before the observer runs";
    EXPECT_EQ(seen[0].video_writes, 1u) << "and counted";
    for (uint8_t p = 0; p < 4; p++) {
        EXPECT_EQ(seen[1 + p].registers.write_mode, 0);
        EXPECT_EQ(seen[1 + p].registers.bit_mask, 0xFF);
        EXPECT_EQ(seen[1 + p].registers.map_mask, 1 << p);
    }
    pc_reset();
    bus_memory_write(VIDEO_WINDOW + 0x18000, 0x41);
    EXPECT_EQ(seen.size(), 5u);
}

// What the string door leaves: every plane byte, the counters and the trace.
struct MachineAfter {
    std::vector<uint8_t> planes;
    uint64_t video_writes;
    std::string trace;
    bool operator==(const MachineAfter&) const = default;
};

struct StringCase {
    const char* name;
    uint16_t ax;          // the mode set first
    uint16_t segment;     // of the selector the string goes through; 0: the flat one
    uint16_t graphics[2]; // 16-bit outputs to 3CEh after the mode; 0 for none
    uint16_t sequencer;   // and then one to 3C4h; 0 for none
    uint32_t offset;
    uint32_t count;
};

// The string door or far_write8 byte by byte from the same start, traced or not (a trace
// takes every write through the bus one by one).
MachineAfter run_string(const StringCase& c, bool as_string, bool traced) {
    pc_reset();
    int10(c.ax);
    uint16_t selector = dos::code_selector();
    if (c.segment != 0) {
        EXPECT_TRUE(dos::dpmi_segment_to_selector(c.segment, &selector));
    }
    for (uint16_t value : c.graphics) {
        if (value != 0) {
            dos::port_out16(0x3CE, value);
        }
    }
    if (c.sequencer != 0) {
        dos::port_out16(0x3C4, c.sequencer);
    }
    std::vector<uint8_t> bytes(c.count);
    for (uint32_t i = 0; i < c.count; i++) {
        bytes[i] = uint8_t(i * 37 + 11);
    }
    FILE* file = tmpfile();
    EXPECT_NE(file, nullptr);
    pc_trace(traced ? file : nullptr);
    pc_counters_clear();
    if (as_string) {
        dos::far_write_string(selector, c.offset, bytes.data(), c.count);
    } else {
        for (uint32_t i = 0; i < c.count; i++) {
            dos::far_write8(selector, c.offset + i, bytes[i]);
        }
    }
    pc_trace(nullptr);
    MachineAfter after = {{}, pc_counters().video_writes, read_all(file)};
    fclose(file);
    for (int plane = 0; plane < 4; plane++) {
        for (uint32_t offset = 0; offset < 0x10000; offset++) {
            after.planes.push_back(pc_plane_byte(plane, offset));
        }
    }
    return after;
}

// The one-plane setting copies the string at once; every other setting, and a string that
// leaves the window or the plane, goes byte by byte. Either way it is far_write8 in turn.
TEST(Bus, StringWriteIsFarWrite8ByteByByte) {
    const StringCase cases[] = {
        {"one plane", 0x0012, 0xA000, {0x0005, 0xFF08}, 0x0402, 0x1230, 80},
        {"one plane, bit mask", 0x0012, 0xA000, {0x0005, 0x3C08}, 0x0202, 0x0040, 17},
        {"write mode 2", 0x0012, 0xA000, {0x0205, 0x5508}, 0, 0x2000, 9},
        {"two planes", 0x0012, 0xA000, {0x0005, 0xFF08}, 0x0502, 0x3000, 12},
        {"to the window's end", 0x0012, 0xA000, {0x0005, 0xFF08}, 0x0802, 0xFFF0, 16},
        {"odd/even text", 0x0003, 0xB800, {}, 0, 0x00A0, 40},
        {"odd/even, past a 32 KB window", 0x0003, 0xB000, {}, 0, 0x7FF8, 16},
        {"one plane, past a 32 KB window", 0x0012, 0xB000, {0x0906, 0xFF08}, 0x0102, 0x7FF8, 16},
        {"128 KB window, over 64 KB", 0x0012, 0, {0x0005, 0x0106}, 0x0102, 0xAFFF8, 16},
        {"none", 0x0012, 0xA000, {0x0005, 0xFF08}, 0x0102, 0x0100, 0},
    };
    for (const StringCase& c : cases) {
        for (bool traced : {false, true}) {
            const MachineAfter bytewise = run_string(c, false, traced);
            EXPECT_EQ(bytewise.video_writes, c.count) << c.name;
            EXPECT_TRUE(run_string(c, true, traced) == bytewise) << c.name << ", traced " << traced;
        }
    }
}

// The bytes inside the limit are written; the first one past it faults. A flat selector
// reaches every offset, and its offsets wrap round as far_write8's do.
TEST(Bus, StringWritePastTheLimitFaultsAtTheFirstByteOutside) {
    pc_reset();
    uint16_t video = 0;
    ASSERT_TRUE(dos::dpmi_segment_to_selector(0xA000, &video));
    const uint8_t bytes[4] = {1, 2, 3, 4};
    dos::far_write_string(dos::code_selector(), 0, bytes, 4);
    EXPECT_EQ(bus_memory_read(0), 1);
    EXPECT_EQ(bus_memory_read(3), 4);
    dos::far_write_string(dos::code_selector(), 0xFFFFFFFE, bytes, 4);
    EXPECT_EQ(bus_memory_read(0), 3);
    EXPECT_EQ(bus_memory_read(1), 4);
    EXPECT_DEATH(dos::far_write_string(video, 0xFFFE, bytes, 4), "offset 00010000");
    EXPECT_DEATH(dos::far_write_string(video, 0x12345, bytes, 4), "offset 00012345");
}

} // namespace
