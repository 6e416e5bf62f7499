// The drawing primitives with coordinates far off the screen on every side: whatever they
// are given, no write reaches video memory past the 38,400 bytes of the screen (a write
// below it, or past the window, is a protection fault of the selector and ends the run),
// and each primitive leaves the map mask enabling all four planes.
#include "dos/dos.h"
#include "pc/pc.h"
#include "tests/fuzz/fuzz_input.h"
#include "vga/vga.h"

#include <array>

// Coordinates the scene can produce lie well inside this; the primitives' own arithmetic
// is only defined for such values.
constexpr int32_t REACH = 1 << 20;
constexpr uint32_t SCREEN_BYTES = 480 * 80;
constexpr uint32_t PICTURE_WIDTH = 64;
constexpr uint32_t PICTURE_HEIGHT = 48;

static Screen screen;
static std::array<uint8_t, PICTURE_WIDTH * PICTURE_HEIGHT * 4> picture;

// The bytes past the screen hold a mark in every plane, which no primitive may change.
constexpr uint8_t MARK = 0xA5;

static void mark_past_screen() {
    dos::port_out16(0x3CE, 0x0005); // write mode 0
    dos::port_out16(0x3CE, 0xFF08); // bit mask FFh
    dos::port_out16(0x3C4, 0x0F02); // all planes
    for (uint32_t offset = SCREEN_BYTES; offset <= 0xFFFF; ++offset) {
        dos::far_write8(screen.video_selector, offset, MARK);
    }
}

static void check_past_screen() {
    for (int plane = 0; plane < 4; ++plane) {
        for (uint32_t offset = SCREEN_BYTES; offset <= 0xFFFF; ++offset) {
            fuzz_check(pc_plane_byte(plane, offset) == MARK);
        }
    }
}

static void open_once() {
    static bool opened = false;
    if (opened) {
        return;
    }
    opened = true;
    pc_reset();
    const int32_t geometry[3] = {640, 480, 4};
    fuzz_check(screen_open(&screen, geometry) == 1);
    mark_past_screen();
    for (size_t i = 0; i < picture.size(); ++i) {
        picture[i] = static_cast<uint8_t>(i * 37);
    }
}

// Mostly near one of the screen's edges, where clipping goes wrong, now and then anywhere.
static int32_t coordinate(FuzzInput* input, int32_t far_edge) {
    const int32_t offset = fuzz_within(input, 64);
    switch (fuzz_u8(input) % 4) {
    case 0:
        return offset;
    case 1:
        return far_edge + offset;
    case 2:
        return fuzz_within(input, REACH);
    default:
        return static_cast<int32_t>(fuzz_u32(input) % 700) - 30;
    }
}

static int32_t x_coordinate(FuzzInput* input) {
    return coordinate(input, 639);
}

static int32_t y_coordinate(FuzzInput* input) {
    return coordinate(input, 479);
}

static void draw_one(FuzzInput* input) {
    const int32_t x1 = x_coordinate(input), y1 = y_coordinate(input);
    const int32_t x2 = x_coordinate(input), y2 = y_coordinate(input);
    const Colour colour = fuzz_u32(input) & 0xFFFFFF;
    switch (fuzz_u8(input) % 7) {
    case 0:
        put_pixel(&screen, x1, y1, colour);
        break;
    case 1:
        draw_hline(&screen, x1, y1, static_cast<int32_t>(fuzz_u32(input) % 2048), colour);
        break;
    case 2:
        draw_vline(&screen, x1, y1, static_cast<int32_t>(fuzz_u32(input) % 2048), colour);
        break;
    case 3:
        fill_rect(&screen, x1, y1, x2, y2, fuzz_u8(input) & 1, colour);
        break;
    case 4: // a line's every step is one pixel: keep it short enough to run quickly
        draw_line(&screen, x1 % 2048, y1 % 2048, x2 % 2048, y2 % 2048, colour);
        break;
    case 5: {
        const uint32_t depth = (fuzz_u8(input) & 1) ? 32 : 24;
        const uint32_t sx1 = fuzz_u32(input) % PICTURE_WIDTH,
                       sy1 = fuzz_u32(input) % PICTURE_HEIGHT;
        const uint32_t sx2 = fuzz_u32(input) % PICTURE_WIDTH,
                       sy2 = fuzz_u32(input) % PICTURE_HEIGHT;
        blit_image(&screen, x1, y1, picture.data(), depth, PICTURE_WIDTH, PICTURE_HEIGHT, sx1, sy1,
                   sx2, sy2);
        break;
    }
    default: {
        char text[8];
        for (char& c : text) {
            c = static_cast<char>(fuzz_u8(input));
        }
        draw_text(&screen, x1, y1, x2, y2, x_coordinate(input), y_coordinate(input),
                  x_coordinate(input), y_coordinate(input), text, fuzz_u8(input) % 9, colour,
                  fuzz_u32(input) & 0xFFFFFF, font8x16);
        break;
    }
    }
}

// The map mask, read back through the sequencer's ports.
static uint8_t map_mask() {
    dos::port_out8(0x3C4, 0x02);
    return dos::port_in8(0x3C5);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    open_once();
    FuzzInput input = {data, size};
    for (int op = 0; op < 8 && input.size > 0; ++op) {
        draw_one(&input);
        fuzz_check(map_mask() == 0x0F);
    }
    check_past_screen();
    return 0;
}
