// The display driver: colour tables and the dither, span geometry and picture pixels, then
// every primitive on the software PC, read back from its planes and its bus counters.
#include "bus_trace.h"
#include "dos/dos.h"
#include "geometry/geometry.h"
#include "pc/machine.h"
#include "pc/pc.h"
#include "test_seeds.h"
#include "vga/vga.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

std::string hex(uint32_t v) {
    char text[16];
    snprintf(text, sizeof text, "0x%06X", v);
    return text;
}

// ---- Colour tables and mapping

TEST(ColourTables, ExactColoursArePaletteColoursAndNoCellIsDarkGrey) {
    for (uint32_t cell = 0; cell < 27; ++cell) {
        SCOPED_TRACE("cell " + std::to_string(cell));
        ASSERT_LT(cube_index[cell], 16);
        EXPECT_EQ(exact_colours[cell], system_palette[cube_index[cell]]);
        EXPECT_NE(cube_index[cell], 8);
        // Where the cell's nominal colour (0, 128, 255 by level) is a palette colour, the
        // cell stands for exactly that colour.
        const uint32_t levels[3] = {cell / 9, cell / 3 % 3, cell % 3};
        Colour nominal = 0;
        for (const uint32_t level : levels) {
            nominal = nominal << 8 | (level == 0 ? 0x00 : level == 1 ? 0x80 : 0xFF);
        }
        for (const Colour c : system_palette) {
            if (c == nominal) {
                EXPECT_EQ(exact_colours[cell], nominal);
            }
        }
    }
    // Every cell, those standing in for a colour the palette lacks (5, 7, 11, 14 to 17, 19,
    // 21 to 23, 25) included.
    // clang-format off
    const std::array<uint8_t, 27> wanted = {
        0,  1, 9,  2, 3, 3,  10, 3,  11, // red level 0
        4,  5, 5,  6, 7, 7,  6,  7,  11, // red level 1
        12, 5, 13, 6, 7, 13, 14, 14, 15, // red level 2
    };
    // clang-format on
    EXPECT_EQ(cube_index, wanted);
}

TEST(ColourTables, ThresholdsInTheirLanes) {
    const uint32_t thresholds[4][4] = {
        {0, 94, 9, 85}, {119, 34, 128, 43}, {17, 77, 26, 68}, {102, 51, 111, 60}};
    for (uint32_t y = 0; y < 4; ++y) {
        for (uint32_t x = 0; x < 4; ++x) {
            SCOPED_TRACE("x " + std::to_string(x) + ", y " + std::to_string(y));
            const uint32_t t = thresholds[y][x];
            EXPECT_EQ(dither_thresholds[y * 4 + x].red_blue, t * 65536 + t);
            EXPECT_EQ(dither_thresholds[y * 4 + x].green, t * 256);
        }
    }
    EXPECT_EQ(dither_thresholds[1].red_blue, 0x5E005Eu);
    EXPECT_EQ(dither_thresholds[1].green, 0x5E00u);
    EXPECT_EQ(dither_thresholds[6].red_blue, 0x800080u);
    EXPECT_EQ(dither_thresholds[6].green, 0x8000u);
}

struct MapCase {
    Colour colour;
    int32_t x;
    int32_t y;
    int32_t exact;
    uint8_t index;
};

TEST(MapColour, WorkedExamples) {
    const MapCase cases[] = {
        {0xFFFF00, 5, 7, 1, 14},  {0x0000FF, 0, 0, 1, 9},    {0x404040, 0, 0, 0, 0},
        {0x404040, 2, 1, 0, 7},   {0x0080FF, 1, 0, 0, 3},    {0xC08040, 3, 3, 0, 6},
        {0xC08040, 2, 1, 0, 14},  {0xFEFEFE, 0, 0, 0, 7},    {0xFEFEFE, 1, 0, 0, 15},
        {0x000000, 2, 1, 1, 0},   {0xFFFFFF, 0, 0, 1, 15},   {0x01FFFF00, 5, 7, 0, 14},
        {0xC08040, -1, -1, 0, 6}, {0xC08040, -2, -3, 0, 14},
    };
    for (const MapCase& c : cases) {
        SCOPED_TRACE(hex(c.colour) + " at " + std::to_string(c.x) + ", " + std::to_string(c.y));
        uint8_t index = 99;
        EXPECT_EQ(map_colour(c.x, c.y, c.colour, &index), c.exact);
        EXPECT_EQ(index, c.index);
        if (!c.exact) {
            EXPECT_EQ(dither_index(c.x, c.y, c.colour), c.index);
        }
    }
}

TEST(MapColour, PaletteColoursAreSolidEverywhereButDarkGrey) {
    for (uint8_t i = 0; i < 16; ++i) {
        for (int32_t y = -4; y < 8; ++y) {
            for (int32_t x = -4; x < 8; ++x) {
                uint8_t index = 99;
                const int32_t exact = map_colour(x, y, system_palette[i], &index);
                if (i == 8) {
                    EXPECT_EQ(exact, 0);
                    EXPECT_EQ(index, (x + y) & 1 ? 7 : 0) << x << ", " << y;
                } else {
                    EXPECT_EQ(exact, 1) << "index " << int(i);
                    EXPECT_EQ(index, i) << "index " << int(i);
                }
            }
        }
    }
}

struct TileCase {
    const char* name;
    Colour colour;
    uint8_t tile[4][4];
};

TEST(DitherIndex, TilesRepeatEveryFourPixels) {
    const TileCase cases[] = {
        {"dark grey", 0x404040, {{0, 7, 0, 7}, {7, 0, 7, 0}, {0, 7, 0, 7}, {7, 0, 7, 0}}},
        {"192, 128, 64", 0xC08040, {{6, 7, 6, 7}, {7, 6, 14, 6}, {6, 7, 6, 7}, {7, 6, 7, 6}}},
        {"0, 128, 255", 0x0080FF, {{3, 3, 3, 3}, {3, 3, 11, 3}, {3, 3, 3, 3}, {3, 3, 3, 3}}},
        {"grey 32", 0x202020, {{0, 0, 0, 0}, {7, 0, 7, 0}, {0, 0, 0, 0}, {7, 0, 7, 0}}},
        {"black, no exact test",
         0x000000,
         {{0, 0, 0, 0}, {0, 0, 7, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}},
        {"white, no exact test",
         0xFFFFFF,
         {{7, 15, 15, 15}, {15, 15, 15, 15}, {15, 15, 15, 15}, {15, 15, 15, 15}}},
        {"top byte ignored", 0xFFC08040, {{6, 7, 6, 7}, {7, 6, 14, 6}, {6, 7, 6, 7}, {7, 6, 7, 6}}},
    };
    for (const TileCase& c : cases) {
        for (int32_t y = -8; y < 8; ++y) {
            for (int32_t x = -8; x < 8; ++x) {
                EXPECT_EQ(dither_index(x, y, c.colour), c.tile[y & 3][x & 3])
                    << c.name << " at " << x << ", " << y;
            }
        }
    }
}

// The lane arithmetic against the plain rule, level = (component + t) / 128.
TEST(DitherIndex, MatchesThePlainRuleForEveryComponentValue) {
    const uint32_t thresholds[16] = {0,  94, 9,  85, 119, 34, 128, 43,
                                     17, 77, 26, 68, 102, 51, 111, 60};
    for (uint32_t k = 0; k < 16; ++k) {
        for (uint32_t v = 0; v < 256; ++v) {
            // Each component in turn takes v, the other two the values beside it.
            const uint32_t r = v, g = 255 - v, b = (v * 7) & 0xFF;
            const uint32_t t = thresholds[k];
            const uint32_t cell = (r + t) / 128 * 9 + (g + t) / 128 * 3 + (b + t) / 128;
            const int32_t x = static_cast<int32_t>(k % 4), y = static_cast<int32_t>(k / 4);
            ASSERT_EQ(dither_index(x, y, r << 16 | g << 8 | b), cube_index[cell])
                << "k " << k << ", v " << v;
        }
    }
}

// ---- Span geometry and picture pixels

struct SpanCase {
    int32_t x1, x2;
    int32_t lead, middle, trail;
    uint8_t keep_left, keep_right;
};

TEST(SpanSplit, LeadMiddleTrailAndKeepMasks) {
    const SpanCase cases[] = {
        {9, 12, 4, 0, 0, 0x87, 0x07},    // one byte: both masks in keep_left
        {8, 15, 8, 0, 0, 0x00, 0x00},    // one whole byte
        {3, 22, 5, 8, 7, 0xE0, 0x01},    // lead, one middle byte, trail
        {0, 639, 0, 640, 0, 0x00, 0x00}, // whole bytes only
        {5, 5, 1, 0, 0, 0xFB, 0x03},     // one pixel
        {7, 8, 1, 0, 1, 0xFE, 0x7F},     // two bytes, no middle
        {0, 7, 8, 0, 0, 0x00, 0x00},     // one byte from its start
        {1, 7, 7, 0, 0, 0x80, 0x00},     // one byte to its end
        {8, 16, 0, 8, 1, 0x00, 0x7F},    // middle and trail
        {631, 639, 1, 8, 0, 0xFE, 0x00}, // lead and middle up to the border
    };
    for (const SpanCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.x1) + ".." + std::to_string(c.x2));
        int32_t lead = -1, middle = -1, trail = -1;
        uint8_t keep_left = 0x55, keep_right = 0x55;
        span_split(c.x1, c.x2, &lead, &middle, &trail, &keep_left, &keep_right);
        EXPECT_EQ(lead, c.lead);
        EXPECT_EQ(middle, c.middle);
        EXPECT_EQ(trail, c.trail);
        EXPECT_EQ(keep_left, c.keep_left);
        EXPECT_EQ(keep_right, c.keep_right);
    }
}

TEST(PicturePixels, AddressAndColour) {
    const uint8_t row[16] = {0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80};
    EXPECT_EQ(pixel_address(row, 15, 3), row + 6);
    EXPECT_EQ(pixel_address(row, 16, 3), row + 6);
    EXPECT_EQ(pixel_address(row, 24, 3), row + 9);
    EXPECT_EQ(pixel_address(row, 32, 3), row + 12);
    EXPECT_EQ(pixel_address(row, 4, 3), row + 1);
    EXPECT_EQ(pixel_address(row, 24, 0), row);
    EXPECT_EQ(read_pixel(row, 24), 0x302010u);
    EXPECT_EQ(read_pixel(row, 32), 0x40302010u);
    EXPECT_EQ(read_pixel(row, 8), 0u);
    EXPECT_EQ(read_pixel(row, 16), 0u);
    EXPECT_EQ(read_pixel(row + 4, 24), 0x706050u);
}

// ---- On the software PC

constexpr int32_t GEOMETRY[3] = {640, 480, 4};
constexpr int32_t W = 640;
constexpr int32_t H = 480;

constexpr uint16_t GRAPHICS = 0x3CE;
constexpr uint16_t SEQUENCER = 0x3C4;

// Palette indices of the whole screen, row by row.
using Pixels = std::vector<uint8_t>;

Pixels screen_pixels() {
    Pixels pixels(W * H, 0);
    for (uint32_t offset = 0; offset < W * H / 8; ++offset) {
        for (int p = 0; p < 4; ++p) {
            const uint8_t byte = pc_plane_byte(p, offset);
            for (int bit = 0; bit < 8; ++bit) {
                pixels[offset * 8 + bit] |= static_cast<uint8_t>((byte >> (7 - bit) & 1) << p);
            }
        }
    }
    return pixels;
}

uint8_t register_read(uint16_t index_port, uint8_t index) {
    dos::port_out8(index_port, index);
    return dos::port_in8(static_cast<uint16_t>(index_port + 1));
}

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\n";
    }
    return text;
}

// Video reads and writes per plane, following read map select and the map mask.
struct PlaneUse {
    std::array<int, 4> reads{};
    std::array<int, 4> writes{};
};

PlaneUse plane_use(const std::vector<std::string>& lines) {
    PlaneUse use;
    uint32_t read_map = 0;
    uint32_t map_mask = 0x0F;
    for (const std::string& line : lines) {
        unsigned port = 0, value = 0;
        if (sscanf(line.c_str(), "out16 %x %x", &port, &value) == 2) {
            if (port == GRAPHICS && (value & 0xFF) == 0x04) {
                read_map = value >> 8 & 3;
            } else if (port == SEQUENCER && (value & 0xFF) == 0x02) {
                map_mask = value >> 8 & 0x0F;
            }
        } else if (line.rfind("rd ", 0) == 0) {
            use.reads[read_map]++;
        } else if (line.rfind("wr ", 0) == 0) {
            for (int p = 0; p < 4; ++p) {
                use.writes[p] += map_mask >> p & 1;
            }
        }
    }
    return use;
}

// The Graphics Controller bit-mask values written, in order: one per vertical line or
// pixel, FFh for each run.
std::vector<unsigned> bit_masks(const std::vector<std::string>& lines) {
    std::vector<unsigned> masks;
    for (const std::string& line : lines) {
        unsigned port = 0, value = 0;
        if (sscanf(line.c_str(), "out16 %x %x", &port, &value) == 2 && port == GRAPHICS &&
            (value & 0xFF) == 0x08) {
            masks.push_back(value >> 8);
        }
    }
    return masks;
}

uint8_t colour_at(int32_t x, int32_t y, Colour colour) {
    uint8_t index = 0;
    map_colour(x, y, colour, &index);
    return index;
}

// A screen with the display open and every pixel set to a seeded random index, with the
// expected picture kept beside it: tests paint the expectation pixel by pixel, the slow
// and obvious way, and compare the adapter's planes with it.
class Drawing : public ::testing::Test {
  protected:
    void SetUp() override {
        pc_reset();
        ASSERT_EQ(screen_open(&screen, GEOMETRY), 1);
        load_noise(1);
    }

    void load_noise(uint32_t seed) {
        std::mt19937 random(seed);
        expected.assign(W * H, 0);
        for (uint8_t& index : expected) {
            index = static_cast<uint8_t>(random() & 15);
        }
        load(expected);
    }

    // Straight into the planes through the doors, one plane at a time in write mode 0,
    // leaving the registers as mode 12h has them. Rows first..last only, when given.
    void load(const Pixels& pixels, int32_t first = 0, int32_t last = H - 1) {
        first = std::max(first, 0);
        last = std::min(last, H - 1);
        dos::port_out16(GRAPHICS, 0x0005);
        dos::port_out16(GRAPHICS, 0xFF08);
        for (int p = 0; p < 4; ++p) {
            dos::port_out16(SEQUENCER, static_cast<uint16_t>((1 << p) << 8 | 0x02));
            for (int32_t offset = first * W / 8; offset < (last + 1) * W / 8; ++offset) {
                uint8_t byte = 0;
                for (int bit = 0; bit < 8; ++bit) {
                    byte = static_cast<uint8_t>(byte << 1 | (pixels[offset * 8 + bit] >> p & 1));
                }
                dos::far_write8(screen.video_selector, static_cast<uint32_t>(offset), byte);
            }
        }
        dos::port_out16(SEQUENCER, 0x0F02);
        pc_counters_clear();
    }

    void paint(int32_t x, int32_t y, uint8_t index) {
        if (x >= 0 && x < W && y >= 0 && y < H) {
            expected[y * W + x] = index;
        }
    }

    void paint_colour(int32_t x, int32_t y, Colour colour) { paint(x, y, colour_at(x, y, colour)); }

    void paint_rect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, Colour colour) {
        for (int32_t y = std::min(y1, y2); y <= std::max(y1, y2); ++y) {
            for (int32_t x = std::min(x1, x2); x <= std::max(x1, x2); ++x) {
                paint_colour(x, y, colour);
            }
        }
    }

    // The adapter's pixels against the expectation, the first few differences named; the
    // video memory past the last row, which the mode set cleared and no primitive may
    // reach; then the map mask, which every primitive leaves at all four planes.
    void check(const std::string& what) {
        const Pixels actual = screen_pixels();
        int shown = 0;
        for (int32_t i = 0; i < W * H && shown < 5; ++i) {
            if (actual[i] != expected[i]) {
                ADD_FAILURE() << what << ": pixel (" << i % W << ", " << i / W << ") is "
                              << int(actual[i]) << ", expected " << int(expected[i]);
                ++shown;
            }
        }
        for (uint32_t offset = W * H / 8; offset <= 0xFFFF; ++offset) {
            const std::array<uint8_t, 4> planes = {
                pc_plane_byte(0, offset), pc_plane_byte(1, offset), pc_plane_byte(2, offset),
                pc_plane_byte(3, offset)};
            if (planes != std::array<uint8_t, 4>{}) {
                ADD_FAILURE() << what << ": video byte " << hex(offset)
                              << " past the screen written";
                break;
            }
        }
        EXPECT_EQ(register_read(SEQUENCER, 0x02) & 0x0F, 0x0F) << what << ": map mask";
    }

    Screen screen{};
    Pixels expected;
};

// -- Display mode and palette

TEST(ScreenOpen, RefusesOtherGeometriesBeforeTouchingAnything) {
    const int32_t refused[][3] = {{640, 480, 8}, {800, 600, 4}, {640, 400, 4},
                                  {320, 200, 4}, {641, 480, 4}, {0, 0, 0}};
    for (const auto& geometry : refused) {
        SCOPED_TRACE(std::to_string(geometry[0]) + "x" + std::to_string(geometry[1]) + "x" +
                     std::to_string(geometry[2]));
        pc_reset();
        Screen screen;
        std::memset(&screen, 0xA5, sizeof screen);
        Screen before = screen;
        int32_t result = -1;
        const auto lines = trace_of([&] { result = screen_open(&screen, geometry); });
        EXPECT_EQ(result, 0);
        EXPECT_EQ(joined(lines), "");
        EXPECT_EQ(pc_counters().port_writes + pc_counters().port_reads, 0u);
        EXPECT_EQ(std::memcmp(&screen, &before, sizeof screen), 0);
        EXPECT_TRUE(pc_in_text_mode());
    }
}

TEST(ScreenOpen, SwitchesModeNotesItsColoursAndLoadsThePalette) {
    pc_reset();
    Screen screen{};
    int32_t result = 0;
    const auto lines = trace_of([&] { result = screen_open(&screen, GEOMETRY); });
    ASSERT_EQ(result, 1);
    EXPECT_EQ(screen.width, 640);
    EXPECT_EQ(screen.height, 480);
    EXPECT_EQ(screen.depth, 4);
    EXPECT_EQ(screen.bios_mode, 0x12);
    EXPECT_FALSE(pc_in_text_mode());

    // The register traffic: mode set, attribute state, the 16 colours as mode 12h shows
    // them (through palette registers 00 01 02 03 04 05 14 07 38..3F), the identity
    // palette while blanked, the picture back on, the driver's colours.
    std::vector<std::string> wanted = {"int10 0012", "in8 3DA",     "out8 3C0 34", "in8 3C1",
                                       "in8 3DA",    "out8 3C0 30", "in8 3C1"};
    const unsigned mode_palette[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                                       0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
    char line[32];
    for (unsigned i = 0; i < 16; ++i) {
        snprintf(line, sizeof line, "out8 3C0 %02X", i | 0x20);
        wanted.insert(wanted.end(), {"in8 3DA", line, "in8 3C1"});
        snprintf(line, sizeof line, "out8 3C7 %02X", mode_palette[i]);
        wanted.insert(wanted.end(), {line, "in8 3C9", "in8 3C9", "in8 3C9"});
    }
    wanted.push_back("in8 3DA");
    for (unsigned i = 0; i < 16; ++i) {
        snprintf(line, sizeof line, "out8 3C0 %02X", i);
        wanted.insert(wanted.end(), {line, line});
    }
    wanted.insert(wanted.end(), {"out8 3C0 20", "out8 3C8 00"});
    for (const Colour colour : system_palette) {
        for (const int shift : {16, 8, 0}) {
            snprintf(line, sizeof line, "out8 3C9 %02X", (colour >> shift & 0xFF) >> 2);
            wanted.push_back(line);
        }
    }
    EXPECT_EQ(joined(lines), joined(wanted));

    const std::array<Colour, 16> mode_colours = {
        0x000000, 0x0000A8, 0x00A800, 0x00A8A8, 0xA80000, 0xA800A8, 0xA85400, 0xA8A8A8,
        0x545454, 0x5454FC, 0x54FC54, 0x54FCFC, 0xFC5454, 0xFC54FC, 0xFCFC54, 0xFCFCFC};
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(hex(screen.saved_palette[i]), hex(mode_colours[i])) << "entry " << i;
    }

    // What the adapter holds now: palette register i is i, DAC entry i the palette colour.
    for (uint8_t i = 0; i < 16; ++i) {
        dos::port_in8(0x3DA);
        dos::port_out8(0x3C0, i | 0x20);
        EXPECT_EQ(dos::port_in8(0x3C1), i);
        dos::port_out8(0x3C7, i);
        for (const int shift : {16, 8, 0}) {
            EXPECT_EQ(dos::port_in8(0x3C9), (system_palette[i] >> shift & 0xFF) >> 2)
                << "DAC entry " << int(i);
        }
    }
}

// The bus trace as it is written, with a change made below the bus right after the first
// line that starts with trigger: how screen_open meets an adapter whose BIOS set up the
// attribute controller differently from ours.
struct TriggeredTrace {
    const char* trigger;
    void (*change)();
    uint32_t done;
    std::string line;
    std::vector<std::string> lines;
};

ssize_t triggered_trace_write(void* cookie, const char* data, size_t size) {
    auto* trace = static_cast<TriggeredTrace*>(cookie);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] != '\n') {
            trace->line += data[i];
            continue;
        }
        trace->lines.push_back(trace->line);
        if (!trace->done && trace->line.rfind(trace->trigger, 0) == 0) {
            trace->done = 1;
            trace->change();
        }
        trace->line.clear();
    }
    return static_cast<ssize_t>(size);
}

struct ColourPageCase {
    const char* name;
    uint8_t mode_control, colour_select;
    std::array<uint8_t, 16> entries; // the DAC entries read for pixel values 0..15
};

const ColourPageCase* colour_page;

// As another BIOS might leave it: the mode control and colour select of colour_page,
// palette register 6 at 25h, and DAC entry E5h holding 1, 2, 63.
void set_colour_page() {
    const uint8_t writes[] = {
        0x10, colour_page->mode_control, 0x14, colour_page->colour_select, 0x06, 0x25};
    for (const uint8_t w : writes) {
        vga_port_write(0x3C0, w);
    }
    vga_port_write(0x3C8, 0xE5);
    for (const uint8_t component : {0x01, 0x02, 0x3F}) {
        vga_port_write(0x3C9, component);
    }
}

TEST(ScreenOpen, NotesTheDacEntriesThatColourSelectAndModeControlPick) {
    const ColourPageCase cases[] = {
        {"bits 5-4 from colour select",
         0x81,
         0x0E,
         {0xE0, 0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xE5, 0xE7, 0xE8, 0xE9, 0xEA, 0xEB, 0xEC, 0xED, 0xEE,
          0xEF}},
        {"bits 5-4 from the palette",
         0x01,
         0x0D,
         {0xC0, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xE5, 0xC7, 0xF8, 0xF9, 0xFA, 0xFB, 0xFC, 0xFD, 0xFE,
          0xFF}},
    };
    for (const ColourPageCase& c : cases) {
        SCOPED_TRACE(c.name);
        colour_page = &c;
        pc_reset();
        // Right after the mode set, at the first read of 3DAh, which leaves the flip-flop
        // at "index" as the driver expects.
        TriggeredTrace trace = {"in8 3DA", set_colour_page, 0, {}, {}};
        FILE* file = fopencookie(&trace, "w", {nullptr, triggered_trace_write, nullptr, nullptr});
        setvbuf(file, nullptr, _IONBF, 0);
        pc_trace(file);
        Screen screen{};
        const int32_t result = screen_open(&screen, GEOMETRY);
        pc_trace(nullptr);
        fclose(file);
        ASSERT_EQ(result, 1);
        ASSERT_EQ(trace.done, 1u);
        std::vector<unsigned> entries;
        for (const std::string& line : trace.lines) {
            unsigned entry = 0;
            if (sscanf(line.c_str(), "out8 3C7 %x", &entry) == 1) {
                entries.push_back(entry);
            }
        }
        EXPECT_EQ(entries, std::vector<unsigned>(c.entries.begin(), c.entries.end()));
        for (uint32_t i = 0; i < 16; ++i) {
            EXPECT_EQ(hex(screen.saved_palette[i]), hex(c.entries[i] == 0xE5 ? 0x0408FC : 0))
                << "pixel value " << i;
        }
    }
}

TEST(ScreenClose, NeverOpenedLoadsBlackAndSetsTextMode) {
    pc_reset();
    Screen screen{};
    const auto lines = trace_of([&] { screen_close(&screen); });
    std::vector<std::string> wanted = {"out8 3C8 00"};
    wanted.insert(wanted.end(), 48, "out8 3C9 00");
    wanted.push_back("int10 0003");
    EXPECT_EQ(joined(lines), joined(wanted));
    EXPECT_TRUE(pc_in_text_mode());
}

// The colours go back as noted; 252 in the record is 63 on the port again. (The switch to
// text mode that follows reloads the DAC, so the trace is where they show.)
TEST(ScreenClose, PutsBackTheColoursOfMode12h) {
    pc_reset();
    Screen screen{};
    ASSERT_EQ(screen_open(&screen, GEOMETRY), 1);
    const auto lines = trace_of([&] { screen_close(&screen); });
    std::vector<std::string> wanted = {"out8 3C8 00"};
    const char* components[16] = {"00 00 00", "00 00 2A", "00 2A 00", "00 2A 2A",
                                  "2A 00 00", "2A 00 2A", "2A 15 00", "2A 2A 2A",
                                  "15 15 15", "15 15 3F", "15 3F 15", "15 3F 3F",
                                  "3F 15 15", "3F 15 3F", "3F 3F 15", "3F 3F 3F"};
    for (const char* entry : components) {
        for (int c = 0; c < 3; ++c) {
            wanted.push_back("out8 3C9 " + std::string(entry + 3 * c, 2));
        }
    }
    wanted.push_back("int10 0003");
    EXPECT_EQ(joined(lines), joined(wanted));
    EXPECT_TRUE(pc_in_text_mode());
}

// -- Pixels and runs

TEST_F(Drawing, PutPixelOffTheScreenTouchesNothing) {
    const int32_t places[][2] = {{640, 0}, {-1, 5}, {0, 480}, {0, -1}, {-100000, 100000}};
    for (const auto& place : places) {
        const auto lines = trace_of([&] { put_pixel(&screen, place[0], place[1], 0xFFFFFF); });
        EXPECT_EQ(joined(lines), "") << place[0] << ", " << place[1];
    }
    check("off-screen pixels");
}

struct PixelCase {
    int32_t x, y;
    Colour colour;
    uint8_t index;
    const char* trace; // bit mask, then mode, read, write
};

TEST_F(Drawing, PutPixelSetsOneBitInEveryPlane) {
    const PixelCase cases[] = {
        {0, 0, 0xFFFFFF, 15, "out16 3CE 8008\nout16 3CE 0205\nrd 0000\nwr 0000 0F\n"},
        {639, 479, 0x000080, 1, "out16 3CE 0108\nout16 3CE 0205\nrd 95FF\nwr 95FF 01\n"},
        {13, 7, 0x404040, 0, "out16 3CE 0408\nout16 3CE 0205\nrd 0231\nwr 0231 00\n"},
        {14, 7, 0x404040, 7, "out16 3CE 0208\nout16 3CE 0205\nrd 0231\nwr 0231 07\n"},
    };
    for (const PixelCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        const auto lines = trace_of([&] { put_pixel(&screen, c.x, c.y, c.colour); });
        EXPECT_EQ(joined(lines), c.trace);
        paint(c.x, c.y, c.index);
        check("put_pixel");
    }
}

TEST_F(Drawing, PlotIndexWritesTheIndexAsGiven) {
    const auto lines = trace_of([] { plot_index(637, 1, 8); });
    EXPECT_EQ(joined(lines), "out16 3CE 0408\nout16 3CE 0205\nrd 009F\nwr 009F 08\n");
    paint(637, 1, 8);
    check("plot_index");
}

struct RunCase {
    const char* name;
    int32_t x, y, length;
    Colour colour;
    int reads, writes; // per plane
};

// Horizontal runs against a pixel-by-pixel expectation, and the video traffic they cost:
// only the edge bytes shared with pixels outside the run are read.
TEST_F(Drawing, HorizontalRunsClipAndReadOnlySharedEdgeBytes) {
    const RunCase cases[] = {
        {"length 0", 100, 10, 0, 0xFF0000, 0, 0},
        {"ends left of 0", -5, 10, 5, 0xFF0000, 0, 0},
        {"starts right of the screen", 640, 10, 5, 0xFF0000, 0, 0},
        {"above", 0, -1, 50, 0xFF0000, 0, 0},
        {"below", 0, 480, 50, 0xFF0000, 0, 0},
        {"from -5, 10 long", -5, 10, 10, 0xFF0000, 1, 1},
        {"from 630, 20 long", 630, 479, 20, 0x0000FF, 1, 2},
        {"ends one past the right edge", 630, 7, 11, 0x0000FF, 1, 2},
        {"9 to 12: one byte, keep 87h", 9, 3, 4, 0x00FF00, 1, 1},
        {"8 to 15: one whole byte", 8, 3, 8, 0x00FF00, 1, 1},
        {"0 to 639: whole bytes", 0, 0, 640, 0xFFFF00, 0, 80},
        {"3 to 22: lead, middle, trail", 3, 5, 20, 0x808080, 2, 3},
        {"16 to 47: whole bytes", 16, 5, 32, 0x404040, 0, 4},
        {"dithered, long", 1, 200, 630, 0xC08040, 2, 79},
        {"one pixel", 639, 0, 1, 0x00FFFF, 1, 1},
    };
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto lines = trace_of([&] { draw_hline(&screen, c.x, c.y, c.length, c.colour); });
        const PlaneUse use = plane_use(lines);
        for (int p = 0; p < 4; ++p) {
            EXPECT_EQ(use.reads[p], c.reads) << "plane " << p;
            EXPECT_EQ(use.writes[p], c.writes) << "plane " << p;
        }
        if (c.writes == 0) {
            EXPECT_EQ(joined(lines), "");
        }
        for (int32_t i = 0; i < c.length; ++i) {
            if (c.y >= 0 && c.y < H) {
                paint_colour(c.x + i, c.y, c.colour);
            }
        }
        check(c.name);
    }
}

// The register sequence of a run: mode and bit mask, per plane the read map and the two
// edge bytes, per plane the map mask and the bytes in ascending order, the map mask back.
TEST_F(Drawing, HorizontalRunRegisterSequence) {
    load(Pixels(W * H, 0));
    const auto lines = trace_of([&] { draw_hline(&screen, 3, 0, 20, 0x0000FF); });
    EXPECT_EQ(joined(lines), "out16 3CE 0005\nout16 3CE FF08\n"
                             "out16 3CE 0004\nrd 0000\nrd 0002\n"
                             "out16 3CE 0104\nrd 0000\nrd 0002\n"
                             "out16 3CE 0204\nrd 0000\nrd 0002\n"
                             "out16 3CE 0304\nrd 0000\nrd 0002\n"
                             "out16 3C4 0102\nwr 0000 1F\nwr 0001 FF\nwr 0002 FE\n"
                             "out16 3C4 0202\nwr 0000 00\nwr 0001 00\nwr 0002 00\n"
                             "out16 3C4 0402\nwr 0000 00\nwr 0001 00\nwr 0002 00\n"
                             "out16 3C4 0802\nwr 0000 1F\nwr 0001 FF\nwr 0002 FE\n"
                             "out16 3C4 0F02\n");
}

TEST_F(Drawing, VerticalRunsClipAndSetTheRegistersOnce) {
    const RunCase cases[] = {
        {"from -10, 15 long", 5, -10, 15, 0xFF0000, 5, 5},
        {"from 470, 20 long", 639, 470, 20, 0xC08040, 10, 10},
        {"ends one past the bottom", 2, 470, 11, 0xC08040, 10, 10},
        {"ends above 0", 5, -20, 20, 0xFF0000, 0, 0},
        {"reaches row 0", 5, -20, 21, 0xFF0000, 1, 1},
        {"left of the screen", -1, 0, 480, 0xFF0000, 0, 0},
        {"right of the screen", 640, 0, 480, 0xFF0000, 0, 0},
        {"below", 7, 480, 10, 0xFF0000, 0, 0},
        {"length 0", 7, 10, 0, 0xFF0000, 0, 0},
        {"whole column, dithered", 8, 0, 480, 0x404040, 480, 480},
    };
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto lines = trace_of([&] { draw_vline(&screen, c.x, c.y, c.length, c.colour); });
        const PlaneUse use = plane_use(lines);
        // Write mode 2 reaches all four planes with each write; reads count at plane 0.
        EXPECT_EQ(use.reads[0], c.reads);
        EXPECT_EQ(use.writes[0], c.writes);
        if (c.writes == 0) {
            EXPECT_EQ(joined(lines), "");
        } else {
            ASSERT_GE(lines.size(), 2u);
            char mask[32];
            snprintf(mask, sizeof mask, "out16 3CE %02X08", 0x80 >> (c.x & 7));
            EXPECT_EQ(lines[0], mask);
            EXPECT_EQ(lines[1], "out16 3CE 0205");
            EXPECT_EQ(lines.size(), 2u + 2u * c.writes);
        }
        for (int32_t i = 0; i < c.length; ++i) {
            if (c.x >= 0 && c.x < W) {
                paint_colour(c.x, c.y + i, c.colour);
            }
        }
        check(c.name);
    }
}

// -- Rectangles and lines

struct FillCase {
    const char* name;
    int32_t x1, y1, x2, y2;
    std::vector<unsigned> bit_masks; // FFh per run, then one per column in drawing order
    int reads, writes;               // video reads and writes in all
};

TEST_F(Drawing, FilledRectanglesAreWholeByteRunsAndEdgeColumns) {
    const std::vector<unsigned> columns_3_to_7 = {0x01, 0x02, 0x04, 0x08, 0x10};
    const std::vector<unsigned> columns_16_to_22 = {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02};
    std::vector<unsigned> runs_and_columns = {0xFF, 0xFF};
    runs_and_columns.insert(runs_and_columns.end(), columns_3_to_7.begin(), columns_3_to_7.end());
    runs_and_columns.insert(runs_and_columns.end(), columns_16_to_22.begin(),
                            columns_16_to_22.end());
    std::vector<unsigned> whole_screen(480, 0xFF);
    std::vector<unsigned> right_to_left; // 100 down to 0; those left of 0 set nothing
    for (int32_t x = 100; x >= 0; --x) {
        right_to_left.push_back(0x80u >> (x & 7));
    }
    const FillCase cases[] = {
        // The middle is one byte per row, which a run reads once per plane (keep mask 00h).
        {"corners 22, 11, 3, 10", 22, 11, 3, 10, runs_and_columns, 32, 32},
        {"corners 3, 10, 22, 11", 3, 10, 22, 11, runs_and_columns, 32, 32},
        {"5 to 10: six columns", 5, 0, 10, 3, {0x01, 0x02, 0x04, 0x80, 0x40, 0x20}, 24, 24},
        // 480 runs of 80 whole bytes, each written once per plane.
        {"whole screen: runs only", 639, 479, 0, 0, whole_screen, 0, 480 * 80 * 4},
        {"-20 to 100: every column", -20, 5, 100, 6, right_to_left, 202, 202},
        {"one pixel", 9, 9, 9, 9, {0x40}, 1, 1},
        {"wholly off", 640, 0, 700, 10, {}, 0, 0},
    };
    for (const FillCase& c : cases) {
        SCOPED_TRACE(c.name);
        load_noise(2);
        const Colour colour = 0x404040;
        const auto lines = trace_of([&] { fill_rect(&screen, c.x1, c.y1, c.x2, c.y2, 1, colour); });
        EXPECT_EQ(bit_masks(lines), c.bit_masks);
        const BusCounters counters = pc_counters();
        EXPECT_EQ(counters.video_reads, uint64_t(c.reads));
        EXPECT_EQ(counters.video_writes, uint64_t(c.writes));
        paint_rect(c.x1, c.y1, c.x2, c.y2, colour);
        check(c.name);
    }
}

TEST_F(Drawing, OutlineIsTwoRunsAndTwoColumns) {
    const auto lines = trace_of([&] { fill_rect(&screen, 9, 2, 3, 0, 0, 0xFF00FF); });
    // Runs (3, 0, 7) and (3, 2, 7), then columns 3 and 9, three rows each.
    EXPECT_EQ(bit_masks(lines), (std::vector<unsigned>{0xFF, 0xFF, 0x10, 0x40}));
    EXPECT_EQ(plane_use(lines).writes[0], 2 * 2 + 3 + 3);
    for (int32_t x = 3; x <= 9; ++x) {
        paint_colour(x, 0, 0xFF00FF);
        paint_colour(x, 2, 0xFF00FF);
    }
    for (int32_t y = 0; y <= 2; ++y) {
        paint_colour(3, y, 0xFF00FF);
        paint_colour(9, y, 0xFF00FF);
    }
    check("outline");
}

// Rectangles anywhere, filled or outlined, solid or dithered, against the slow expectation.
TEST_F(Drawing, RandomRectanglesMatchThePixelByPixelExpectation) {
    const Colour colours[] = {0xFF0000, 0x404040, 0xC08040, 0x0080FF, 0xFEFEFE, 0x000000};
    for (const uint32_t seed : test_seeds(1)) {
        SCOPED_TRACE(seed_note(seed));
        std::mt19937 random(seed);
        for (int round = 0; round < 40; ++round) {
            const auto coordinate = [&](int32_t size) {
                return static_cast<int32_t>(random() % static_cast<uint32_t>(size + 100)) - 50;
            };
            const int32_t x1 = coordinate(W), y1 = coordinate(H), x2 = coordinate(W),
                          y2 = coordinate(H);
            const int32_t filled = static_cast<int32_t>(random() % 3);
            const Colour colour = colours[random() % 6];
            fill_rect(&screen, x1, y1, x2, y2, filled, colour);
            if (filled) {
                paint_rect(x1, y1, x2, y2, colour);
            } else {
                paint_rect(x1, y1, x2, y1, colour);
                paint_rect(x1, y2, x2, y2, colour);
                paint_rect(x1, y1, x1, y2, colour);
                paint_rect(x2, y1, x2, y2, colour);
            }
            check("round " + std::to_string(round) + ": " + std::to_string(x1) + ", " +
                  std::to_string(y1) + ", " + std::to_string(x2) + ", " + std::to_string(y2) +
                  (filled ? " filled" : " outline"));
            if (HasFailure()) {
                break;
            }
        }
    }
}

struct LineCase {
    const char* name;
    int32_t x1, y1, x2, y2;
    std::vector<std::array<int32_t, 2>> lit;
};

TEST_F(Drawing, LinesLightOnePixelPerMajorStep) {
    const LineCase cases[] = {
        {"shallow", 0, 0, 5, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}},
        {"forward", 0, 0, 4, 1, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}}},
        {"reverse differs", 4, 1, 0, 0, {{4, 1}, {3, 1}, {2, 0}, {1, 0}, {0, 0}}},
        {"steep", 10, 10, 11, 14, {{10, 10}, {10, 11}, {11, 12}, {11, 13}, {11, 14}}},
        {"diagonal tie", 3, 3, 0, 6, {{3, 3}, {2, 4}, {1, 5}, {0, 6}}},
        {"a point", 7, 7, 7, 7, {{7, 7}}},
        {"horizontal, backwards", 13, 4, 10, 4, {{10, 4}, {11, 4}, {12, 4}, {13, 4}}},
        {"vertical, upwards", 3, 483, 3, 478, {{3, 478}, {3, 479}}},
        {"from off the screen", -2, -2, 2, 2, {{0, 0}, {1, 1}, {2, 2}}},
        {"across the right edge", 637, 10, 642, 12, {{637, 10}, {638, 10}, {639, 11}}},
        {"across the bottom edge", 10, 477, 12, 482, {{10, 477}, {10, 478}, {11, 479}}},
        {"wholly off", -10, -5, -1, -1, {}},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        load_noise(3);
        const Colour colour = 0x0080FF;
        const auto lines = trace_of([&] { draw_line(&screen, c.x1, c.y1, c.x2, c.y2, colour); });
        for (const auto& pixel : c.lit) {
            paint_colour(pixel[0], pixel[1], colour);
        }
        check(c.name);
        if (c.lit.empty()) {
            EXPECT_EQ(joined(lines), "");
        }
    }
}

TEST_F(Drawing, SlopedLineSetsBitMaskAndModeForEveryPixel) {
    const auto lines = trace_of([&] { draw_line(&screen, 0, 0, 2, 1, 0xFFFFFF); });
    EXPECT_EQ(joined(lines), "out16 3CE 8008\nout16 3CE 0205\nrd 0000\nwr 0000 0F\n"
                             "out16 3CE 4008\nout16 3CE 0205\nrd 0050\nwr 0050 0F\n"
                             "out16 3CE 2008\nout16 3CE 0205\nrd 0050\nwr 0050 0F\n");
}

// -- Image blit

// A picture of seeded random colours, as rows of depth-bit pixels; at depth 32 the top byte
// is random too, and must be ignored.
std::vector<uint8_t> make_picture(uint32_t width, uint32_t height, uint32_t depth, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes(width * height * 4);
    for (uint32_t i = 0; i < width * height; ++i) {
        const uint32_t value = random();
        for (uint32_t b = 0; b < depth / 8; ++b) {
            bytes[i * (depth / 8) + b] = static_cast<uint8_t>(value >> (8 * b));
        }
    }
    return bytes;
}

Colour picture_colour(const std::vector<uint8_t>& bytes, uint32_t width, uint32_t depth, uint32_t x,
                      uint32_t y) {
    if (depth != 24 && depth != 32) {
        return 0;
    }
    const uint8_t* p = &bytes[(y * width + x) * (depth / 8)];
    return static_cast<Colour>(p[2] << 16 | p[1] << 8 | p[0]);
}

constexpr uint32_t PICTURE_WIDTH = 200;
constexpr uint32_t PICTURE_HEIGHT = 150;

class Blitting : public Drawing {
  protected:
    // What a blit should show: every source pixel at its place, dithered there.
    void paint_blit(int32_t dest_x, int32_t dest_y, uint32_t depth, uint32_t sx1, uint32_t sy1,
                    uint32_t sx2, uint32_t sy2) {
        for (uint32_t sy = std::min(sy1, sy2); sy <= std::max(sy1, sy2); ++sy) {
            for (uint32_t sx = std::min(sx1, sx2); sx <= std::max(sx1, sx2); ++sx) {
                const int32_t x = dest_x + static_cast<int32_t>(sx - std::min(sx1, sx2));
                const int32_t y = dest_y + static_cast<int32_t>(sy - std::min(sy1, sy2));
                const Colour colour = picture_colour(picture(depth), PICTURE_WIDTH, depth, sx, sy);
                paint(x, y, static_cast<uint8_t>(dither_index(x, y, colour)));
            }
        }
    }

    const std::vector<uint8_t>& picture(uint32_t depth) {
        return depth == 32 ? picture32 : depth == 16 ? picture16 : picture24;
    }

    void blit(int32_t dest_x, int32_t dest_y, uint32_t depth, uint32_t sx1, uint32_t sy1,
              uint32_t sx2, uint32_t sy2) {
        blit_image(&screen, dest_x, dest_y, picture(depth).data(), depth, PICTURE_WIDTH,
                   PICTURE_HEIGHT, sx1, sy1, sx2, sy2);
    }

    // A random rectangle of the picture's pixels.
    static Rect random_part(std::mt19937& random) {
        const auto x1 = static_cast<int32_t>(random() % PICTURE_WIDTH);
        const auto y1 = static_cast<int32_t>(random() % PICTURE_HEIGHT);
        return {x1, y1, x1 + static_cast<int32_t>(random() % (PICTURE_WIDTH - x1)),
                y1 + static_cast<int32_t>(random() % (PICTURE_HEIGHT - y1))};
    }

    std::vector<uint8_t> picture24 = make_picture(PICTURE_WIDTH, PICTURE_HEIGHT, 24, 7);
    std::vector<uint8_t> picture32 = make_picture(PICTURE_WIDTH, PICTURE_HEIGHT, 32, 7);
    std::vector<uint8_t> picture16 = make_picture(PICTURE_WIDTH, PICTURE_HEIGHT, 16, 7);
};

struct BlitCase {
    const char* name;
    int32_t dest_x, dest_y;
    uint32_t sx1, sy1, sx2, sy2;
    int reads; // per plane: the shared edge bytes of each row
};

TEST_F(Blitting, ClipsToTheScreenInRegisterWithTheUnclippedDraw) {
    const BlitCase cases[] = {
        {"inside", 100, 50, 0, 0, 99, 79, 80},
        {"dest x -10", -10, 5, 0, 0, 99, 9, 10},
        {"dest above and left", -3, -7, 10, 10, 60, 40, 0},
        {"past the right edge", 600, 10, 0, 0, 99, 9, 0},
        {"past the bottom edge", 10, 470, 0, 0, 20, 19, 20},
        {"past the bottom-right corner", 630, 475, 5, 5, 25, 15, 5},
        {"corners swapped", 100, 50, 99, 79, 0, 0, 80},
        {"one pixel wide", 13, 20, 40, 0, 40, 99, 100},
        {"one pixel", 639, 479, 7, 7, 7, 7, 1},
        {"wholly right", 640, 0, 0, 0, 9, 9, 0},
        {"wholly left", -100, 0, 0, 0, 99, 9, 0},
        {"wholly above", 0, -10, 0, 0, 9, 9, 0},
        {"wholly below", 0, 480, 0, 0, 9, 9, 0},
    };
    for (const BlitCase& c : cases) {
        SCOPED_TRACE(c.name);
        load_noise(4);
        const auto lines =
            trace_of([&] { blit(c.dest_x, c.dest_y, 24, c.sx1, c.sy1, c.sx2, c.sy2); });
        const PlaneUse use = plane_use(lines);
        for (int p = 0; p < 4; ++p) {
            EXPECT_EQ(use.reads[p], c.reads) << "plane " << p;
        }
        paint_blit(c.dest_x, c.dest_y, 24, c.sx1, c.sy1, c.sx2, c.sy2);
        check(c.name);
        if (use.writes[0] == 0) { // nothing on the screen: nothing touched at all
            EXPECT_EQ(joined(lines), "");
        }
    }
}

TEST_F(Blitting, DepthsReadTheirOwnPixels) {
    for (const uint32_t depth : {24u, 32u, 16u}) {
        SCOPED_TRACE("depth " + std::to_string(depth));
        load_noise(5);
        blit(5, 3, depth, 20, 30, 120, 90);
        paint_blit(5, 3, depth, 20, 30, 120, 90);
        check("depth " + std::to_string(depth));
    }
}

// No exact-match step: pure black and pure white are dithered like any other colour.
TEST_F(Blitting, BlackAndWhiteAreDithered) {
    std::vector<uint8_t> black(64 * 3, 0x00), white(64 * 3, 0xFF);
    blit_image(&screen, 1, 2, black.data(), 24, 8, 8, 0, 0, 7, 7);
    blit_image(&screen, 20, 2, white.data(), 24, 8, 8, 0, 0, 7, 7);
    for (int32_t y = 2; y < 10; ++y) {
        for (int32_t x = 0; x < 8; ++x) {
            paint(1 + x, y, (1 + x) % 4 == 2 && y % 4 == 1 ? 7 : 0);
            paint(20 + x, y, (20 + x) % 4 == 0 && y % 4 == 0 ? 7 : 15);
        }
    }
    check("black and white");
}

TEST_F(Blitting, RowRegisterSequence) {
    load(Pixels(W * H, 0));
    const std::vector<uint8_t> blue = {0xFF, 0x00, 0x00, 0xFF, 0x00, 0x00};
    const auto lines =
        trace_of([&] { blit_image(&screen, 7, 1, blue.data(), 24, 2, 1, 0, 0, 1, 0); });
    EXPECT_EQ(joined(lines), "out16 3CE 0005\nout16 3CE FF08\n"
                             "out16 3CE 0004\nrd 0050\nrd 0051\n"
                             "out16 3CE 0104\nrd 0050\nrd 0051\n"
                             "out16 3CE 0204\nrd 0050\nrd 0051\n"
                             "out16 3CE 0304\nrd 0050\nrd 0051\n"
                             "out16 3C4 0102\nwr 0050 01\nwr 0051 80\n"
                             "out16 3C4 0202\nwr 0050 00\nwr 0051 00\n"
                             "out16 3C4 0402\nwr 0050 00\nwr 0051 00\n"
                             "out16 3C4 0802\nwr 0050 01\nwr 0051 80\n"
                             "out16 3C4 0F02\n");
}

// Rows dithered once by dither_planes, as if the picture's top-left pixel stood at (ox, oy),
// and written by blit_planes from any place in them, make the bus operations and the
// pixels of blit_image drawing that part of the picture there, the screen's edges included.
TEST_F(Blitting, PreDitheredRowsWriteAsTheBlitDoes) {
    constexpr uint32_t PLANE_BYTES = (7 + PICTURE_WIDTH - 1) / 8 + 1;
    constexpr uint32_t ROW_BYTES = 4 * PLANE_BYTES;
    std::vector<uint8_t> rows(PICTURE_HEIGHT * ROW_BYTES);
    for (const uint32_t seed : test_seeds(1)) {
        SCOPED_TRACE(seed_note(seed));
        std::mt19937 random(seed);
        for (int round = 0; round < 40 && !HasFailure(); ++round) {
            const int32_t ox = static_cast<int32_t>(random() % 800) - 100;
            const int32_t oy = static_cast<int32_t>(random() % 600) - 100;
            for (uint32_t r = 0; r < PICTURE_HEIGHT; ++r) {
                dither_planes(&picture24[r * PICTURE_WIDTH * 3], 24, ox & 7,
                              (ox & 7) + PICTURE_WIDTH - 1, oy + static_cast<int32_t>(r),
                              &rows[r * ROW_BYTES], PLANE_BYTES);
            }
            const Rect part = random_part(random);
            const int32_t x1 = std::max(ox + part.x1, 0), y1 = std::max(oy + part.y1, 0);
            const int32_t x2 = std::min(ox + part.x2, W - 1), y2 = std::min(oy + part.y2, H - 1);
            if (x1 > x2 || y1 > y2) {
                continue;
            }
            SCOPED_TRACE("round " + std::to_string(round) + ", screen (" + std::to_string(x1) +
                         ", " + std::to_string(y1) + ", " + std::to_string(x2) + ", " +
                         std::to_string(y2) + ")");
            load_noise(seed + round);
            const auto blitted = trace_of([&] {
                blit(ox + part.x1, oy + part.y1, 24, static_cast<uint32_t>(part.x1),
                     static_cast<uint32_t>(part.y1), static_cast<uint32_t>(part.x2),
                     static_cast<uint32_t>(part.y2));
            });
            const Pixels blitted_pixels = screen_pixels();
            load_noise(seed + round);
            const uint32_t first = static_cast<uint32_t>(y1 - oy) * ROW_BYTES +
                                   static_cast<uint32_t>((x1 >> 3) - (ox >> 3));
            const auto written = trace_of([&] {
                blit_planes(&screen, x1, y1, x2, y2, &rows[first], PLANE_BYTES, ROW_BYTES);
            });
            EXPECT_EQ(joined(written), joined(blitted));
            EXPECT_TRUE(screen_pixels() == blitted_pixels);
        }
    }
}

// -- Text

// Every row of every glyph holds pixels, so that a row too many or too few shows.
std::array<uint8_t, 4096> make_font() {
    std::array<uint8_t, 4096> font{};
    for (uint32_t g = 0; g < 256; ++g) {
        for (uint32_t row = 0; row < 16; ++row) {
            font[16 * g + row] = static_cast<uint8_t>(g * 73 + row * 29 + (g >> 3) + 1);
        }
    }
    return font;
}

class Writing : public Drawing {
  protected:
    // Every pixel of the clip, from its own position against the text origin.
    void paint_text(int32_t bx, int32_t by, int32_t cx1, int32_t cy1, int32_t cx2, int32_t cy2,
                    const char* text, uint32_t length, Colour background, Colour foreground) {
        for (int32_t y = std::min(cy1, cy2); y <= std::max(cy1, cy2); ++y) {
            for (int32_t x = std::min(cx1, cx2); x <= std::max(cx1, cx2); ++x) {
                const int64_t col = int64_t{x} - bx, row = int64_t{y} - by;
                bool glyph = false;
                if (col >= 0 && col < 8 * int64_t{length} && row >= 0 && row <= 15) {
                    const auto code = static_cast<uint8_t>(text[col / 8]);
                    glyph = font[16 * code + row] >> (7 - col % 8) & 1;
                }
                paint_colour(x, y, glyph ? foreground : background);
            }
        }
    }

    std::array<uint8_t, 4096> font = make_font();
};

struct TextCase {
    const char* name;
    int32_t box[4];
    int32_t clip[4];
    uint32_t length;
    Colour background, foreground;
    int reads, writes; // per plane
};

constexpr char LABEL[] = "Hi\x80\xFF\x00z";

TEST_F(Writing, PaintsEveryPixelOfTheClip) {
    // Bytes per row: 100..300 covers bytes 12..37, 26 of them, sharing both edge bytes.
    // clang-format off
    const TextCase cases[] = {
        {"whole box",       {100, 50, 300, 90}, {100, 50, 300, 90}, 6, 0xC08040, 0x000080, 82, 41 * 26},
        {"clip swapped",    {100, 50, 300, 90}, {300, 90, 100, 50}, 6, 0xC08040, 0x000080, 82, 41 * 26},
        {"box swapped",     {300, 90, 100, 50}, {100, 50, 300, 90}, 6, 0xC08040, 0x000080, 82, 41 * 26},
        {"length 0",        {100, 50, 300, 90}, {100, 50, 300, 90}, 0, 0xC08040, 0x000080, 82, 41 * 26},
        {"right of text",   {100, 50, 300, 90}, {148, 50, 200, 90}, 6, 0x404040, 0xFFFFFF, 82, 41 * 8},
        {"below row 15",    {100, 50, 300, 90}, {100, 66, 300, 90}, 6, 0x404040, 0xFFFFFF, 50, 25 * 26},
        {"mid-glyph",       {100, 50, 300, 90}, {103, 50, 117, 65}, 6, 0xFEFEFE, 0x404040, 32, 16 * 3},
        {"one pixel",       {100, 50, 300, 90}, {105, 55, 105, 55}, 6, 0xFF0000, 0x00FF00, 1, 1},
        {"9 to 14",         {5, 0, 60, 15},     {9, 0, 14, 15},     6, 0xC08040, 0x00FF00, 16, 16},
        {"8 to 15",         {5, 0, 60, 15},     {8, 0, 15, 15},     6, 0xC08040, 0x00FF00, 16, 16},
        {"16 to 31",        {5, 0, 60, 15},     {16, 0, 31, 15},    6, 0xC08040, 0x00FF00, 0, 32},
        {"origin top-left", {-12, -5, 50, 50},  {-50, -50, 50, 50}, 6, 0x808080, 0xFFFF00, 51, 51 * 7},
        {"past the right",  {600, 470, 700, 500}, {600, 470, 700, 500}, 6, 0x0080FF, 0xFFFFFF, 0, 10 * 5},
        {"wholly left",     {-100, 0, 0, 0},    {-20, 0, -1, 10},   6, 0, 0xFFFFFF, 0, 0},
        {"wholly right",    {600, 0, 0, 0},     {640, 0, 700, 10},  6, 0, 0xFFFFFF, 0, 0},
        {"wholly above",    {0, -20, 0, 0},     {0, -20, 50, -1},   6, 0, 0xFFFFFF, 0, 0},
        {"wholly below",    {0, 470, 0, 0},     {0, 480, 50, 490},  6, 0, 0xFFFFFF, 0, 0},
    };
    // clang-format on
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        load_noise(6);
        const auto lines = trace_of([&] {
            draw_text(&screen, c.box[0], c.box[1], c.box[2], c.box[3], c.clip[0], c.clip[1],
                      c.clip[2], c.clip[3], LABEL, c.length, c.background, c.foreground,
                      font.data());
        });
        const PlaneUse use = plane_use(lines);
        for (int p = 0; p < 4; ++p) {
            EXPECT_EQ(use.reads[p], c.reads) << "plane " << p;
            EXPECT_EQ(use.writes[p], c.writes) << "plane " << p;
        }
        if (c.writes == 0) {
            EXPECT_EQ(joined(lines), "");
        }
        paint_text(std::min(c.box[0], c.box[2]), std::min(c.box[1], c.box[3]), c.clip[0], c.clip[1],
                   c.clip[2], c.clip[3], LABEL, c.length, c.background, c.foreground);
        check(c.name);
    }
}

// -- Fragments

// Random guillotine cuts of r into adjacent pieces that together cover it exactly.
void cut(const Rect& r, std::mt19937& random, int depth, std::vector<Rect>& pieces) {
    const bool across = random() & 1;
    if (depth == 0 || random() % 5 == 0 || (r.x1 == r.x2 && r.y1 == r.y2)) {
        pieces.push_back(r);
        return;
    }
    if ((across && r.x1 < r.x2) || r.y1 == r.y2) {
        const int32_t at =
            r.x1 + static_cast<int32_t>(random() % static_cast<uint32_t>(r.x2 - r.x1));
        cut({r.x1, r.y1, at, r.y2}, random, depth - 1, pieces);
        cut({at + 1, r.y1, r.x2, r.y2}, random, depth - 1, pieces);
    } else {
        const int32_t at =
            r.y1 + static_cast<int32_t>(random() % static_cast<uint32_t>(r.y2 - r.y1));
        cut({r.x1, r.y1, r.x2, at}, random, depth - 1, pieces);
        cut({r.x1, at + 1, r.x2, r.y2}, random, depth - 1, pieces);
    }
}

// Each round draws an area whole and then in random adjacent pieces over the same
// background; the screens must agree pixel for pixel.
class Fragments : public Writing {
  protected:
    // Areas start anywhere in field and reach up to 150 by 60 pixels from there.
    template <typename Draw> void compare(const char* what, const Rect& field, Draw draw) {
        for (const uint32_t seed : test_seeds(1)) {
            SCOPED_TRACE(seed_note(seed));
            std::mt19937 random(seed);
            for (int round = 0; round < 25 && !HasFailure(); ++round) {
                const auto within = [&](int32_t low, int32_t high) {
                    return low +
                           static_cast<int32_t>(random() % static_cast<uint32_t>(high - low + 1));
                };
                Rect area = {within(field.x1, field.x2), within(field.y1, field.y2), 0, 0};
                area.x2 = area.x1 + within(0, 149);
                area.y2 = area.y1 + within(0, 59);
                std::vector<Rect> pieces;
                cut(area, random, 6, pieces);
                std::shuffle(pieces.begin(), pieces.end(), random);
                // The noise of SetUp is the background; only the rows drawn on are put back.
                load(expected, area.y1, area.y2);
                draw(area);
                const Pixels whole = screen_pixels();
                load(expected, area.y1, area.y2);
                for (const Rect& piece : pieces) {
                    draw(piece);
                }
                const Pixels pieced = screen_pixels();
                int32_t first = 0;
                while (first < W * H && whole[first] == pieced[first]) {
                    ++first;
                }
                EXPECT_EQ(first, W * H)
                    << what << ", round " << round << ": " << pieces.size() << " pieces of ("
                    << area.x1 << ", " << area.y1 << ", " << area.x2 << ", " << area.y2
                    << ") differ first at (" << first % W << ", " << first / W << ")";
            }
        }
    }
};

TEST_F(Fragments, DitheredFill) {
    compare("fill", {-30, -30, W + 29, H + 29},
            [&](const Rect& r) { fill_rect(&screen, r.x1, r.y1, r.x2, r.y2, 1, 0xC08040); });
}

TEST_F(Fragments, PictureBlit) {
    // The view shows the picture with its top-left pixel at (-40, -20) of the screen; each
    // piece blits the part of the picture under it, clipped to the picture like a view.
    const std::vector<uint8_t> view = make_picture(PICTURE_WIDTH, PICTURE_HEIGHT, 24, 8);
    compare("blit", {-60, -40, 180, 150}, [&](const Rect& r) {
        const int32_t px1 = std::max(r.x1 + 40, 0), py1 = std::max(r.y1 + 20, 0);
        const int32_t px2 = std::min(r.x2 + 40, int32_t{PICTURE_WIDTH} - 1);
        const int32_t py2 = std::min(r.y2 + 20, int32_t{PICTURE_HEIGHT} - 1);
        if (px1 <= px2 && py1 <= py2) {
            blit_image(&screen, px1 - 40, py1 - 20, view.data(), 24, PICTURE_WIDTH, PICTURE_HEIGHT,
                       static_cast<uint32_t>(px1), static_cast<uint32_t>(py1),
                       static_cast<uint32_t>(px2), static_cast<uint32_t>(py2));
        }
    });
}

TEST_F(Fragments, Text) {
    compare("text", {20, 90, 100, 125}, [&](const Rect& r) {
        draw_text(&screen, 37, 101, 300, 120, r.x1, r.y1, r.x2, r.y2, LABEL, 6, 0x404040, 0xC08040,
                  font.data());
    });
}

} // namespace
