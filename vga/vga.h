// The display driver for VGA mode 12h (640x480, 16 colours in four bit planes): the screen
// record, the palette, colour mapping with its ordered dither, and the drawing primitives.
//
// Coordinates are signed 32-bit screen pixels, origin top-left, y growing downwards.
// Rectangles include both corners. Every drawing operation takes the Screen first, clips
// silently to its width and height, and touches no register and no video memory when
// nothing of its area lies on the screen. Drawing leaves the Sequencer map mask at 0Fh.
#pragma once

#include <array>
#include <cstdint>

// A 24-bit colour 0x00RRGGBB, eight bits per component.
using Colour = uint32_t;

constexpr int32_t SCREEN_WIDTH = 640;
constexpr int32_t SCREEN_HEIGHT = 480;
constexpr int32_t SCREEN_DEPTH = 4;
constexpr int32_t SCREEN_BIOS_MODE = 0x12;
// Bytes from one screen row to the next in each plane, whatever the width.
constexpr uint32_t ROW_PITCH_BYTES = 80;

// One per display, zero-filled before screen_open.
struct Screen {
    int32_t width;     // 640 once open
    int32_t height;    // 480 once open
    int32_t depth;     // bits per pixel, 4 once open
    int32_t bios_mode; // 12h once open
    // Entry i: the colour pixel value i showed right after the switch to mode 12h; each
    // component is the 6-bit DAC value shifted left by two.
    std::array<Colour, 16> saved_palette;
    uint16_t video_selector; // the 64 KB video window at real-mode segment A000h
};

// The display request the desktop is set up with. width, height and depth follow one
// another, so &config.width is the geometry that screen_open takes.
struct DisplayConfig {
    Screen* screen;
    int32_t width;
    int32_t height;
    int32_t depth;
    std::array<int32_t, 4> extra; // carried along, never read
};

// One ordered-dither threshold t (0..128) placed in the colour lanes it is added to:
// red_blue = t in bits 0..7 and 16..23, green = t in bits 8..15.
struct DitherThreshold {
    uint32_t red_blue;
    uint32_t green;
};

// The 16 colours the driver loads into the DAC; index i is pixel value i. Bit 0 of an
// index is blue, bit 1 green, bit 2 red, bit 3 bright.
extern const std::array<Colour, 16> system_palette;

// Per cell of the 3x3x3 colour cube (red level x 9 + green level x 3 + blue level, where a
// component 0..63 is level 0, 64..191 level 1, 192..255 level 2): the colour drawn solid,
// and its palette index. exact_colours[c] == system_palette[cube_index[c]]; no cell has 8.
extern const std::array<Colour, 27> exact_colours;
extern const std::array<uint8_t, 27> cube_index;

// Indexed by (y mod 4) x 4 + (x mod 4) of the screen position.
extern const std::array<DitherThreshold, 16> dither_thresholds;

// 256 glyphs of 8x16 pixels: glyph g is bytes 16g..16g+15, top row first, bit 7 leftmost.
extern const uint8_t font8x16[4096];

// Display mode and palette.

// geometry: three words, width, height and depth. Anything but 640, 480, 4 is refused with
// 0 before any port or BIOS access, the record untouched. Otherwise switches to mode 12h,
// notes its colours in saved_palette, loads system_palette and fills in the record: 1.
// The Screen opened last is also the one plot_index draws on.
int32_t screen_open(Screen* screen, const int32_t* geometry);
// Puts saved_palette back into DAC entries 0..15 and switches to text mode 3. Also on a
// record that was never opened (16 black entries then).
void screen_close(Screen* screen);

// Colour mapping. Only the low two bits of x and y matter.

// 1 when colour is exactly its cube cell's colour (index then does not depend on x, y);
// 0 when index comes from the dither at (x, y). index is written in both cases.
int32_t map_colour(int32_t x, int32_t y, Colour colour, uint8_t* index);
// The ordered dither alone: palette index 0..15 for colour at (x, y). Bits 24..31 ignored.
uint32_t dither_index(int32_t x, int32_t y, Colour colour);

// Pixels and runs.

void put_pixel(Screen* screen, int32_t x, int32_t y, Colour colour);
// length >= 0 pixels from (x, y): rightwards for draw_hline, downwards for draw_vline.
void draw_hline(Screen* screen, int32_t x, int32_t y, int32_t length, Colour colour);
void draw_vline(Screen* screen, int32_t x, int32_t y, int32_t length, Colour colour);
// Palette index straight into the screen that screen_open opened last: no clipping, no
// colour mapping; the caller keeps 0 <= x < 640 and 0 <= y < 480.
void plot_index(int32_t x, int32_t y, uint8_t index);

// Palette indices straight onto the screen, a row at a time through the row buffer: the
// rectangle x1..x2, y1..y2 (in order, on the screen) from indices, which holds its top-left
// pixel first and has rows pitch bytes apart. No clipping, no colour mapping.
void copy_indices(const Screen* screen, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                  const uint8_t* indices, uint32_t pitch);

// How the run x1..x2 (x1 <= x2) lies on bytes of 8 pixels: lead pixels in a first byte it
// shares with pixels left of x1, trail pixels in a last byte shared with pixels right of x2,
// middle pixels between (a multiple of 8); keep_left and keep_right are the bits of those
// edge bytes outside the run. A run within one byte is all lead, and keep_left then holds
// both masks while keep_right keeps its own.
void span_split(int32_t x1, int32_t x2, int32_t* lead, int32_t* middle, int32_t* trail,
                uint8_t* keep_left, uint8_t* keep_right);

// Pictures in memory: the address of pixel x of a row at depth bits per pixel (15 counts as
// 16), and the colour at p: depth 24 is bytes blue, green, red; depth 32 the little-endian
// word, all four bytes; any other depth 0.
const uint8_t* pixel_address(const uint8_t* row, uint32_t depth, uint32_t x);
Colour read_pixel(const uint8_t* p, uint32_t depth);

// Rectangles and lines.

// Corners in any order; filled 0 draws the one-pixel outline, any other value fills.
void fill_rect(Screen* screen, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t filled,
               Colour colour);
// Both end points included; pixels off the screen are skipped one by one.
void draw_line(Screen* screen, int32_t x1, int32_t y1, int32_t x2, int32_t y2, Colour colour);

// Image blit.

// Copies the picture rectangle (source_x1, source_y1)..(source_x2, source_y2), corners in
// either order, to the screen with its top-left pixel at (dest_x, dest_y), dithering every
// pixel. The picture's rows run top to bottom, (width x depth) / 8 bytes apart, from its
// top-left pixel at pixels; depth is 24 or 32 (any other reads as black), height is not
// consulted, and the caller keeps the rectangle inside the picture.
void blit_image(Screen* screen, int32_t dest_x, int32_t dest_y, const uint8_t* pixels,
                uint32_t depth, uint32_t width, uint32_t height, uint32_t source_x1,
                uint32_t source_y1, uint32_t source_x2, uint32_t source_y2);

// Pre-dithered pictures: a picture dithered once into plane bytes, kept by the caller, and
// written to the screen as often as needed, showing what blit_image shows.

// Dithers the picture pixels from pixels on (depth as for blit_image) as if at screen
// columns x1..x2 (x1 <= x2) of row y, storing every byte whole: plane p's byte k, at
// planes[p * plane_pitch + k], is the screen byte of column x1 / 8 x 8 + 8k, with 0 for the
// bits of columns outside x1..x2. Only x1 mod 8, x2 - x1 and y mod 4 matter.
void dither_planes(const uint8_t* pixels, uint32_t depth, int32_t x1, int32_t x2, int32_t y,
                   uint8_t* planes, uint32_t plane_pitch);
// Writes the screen rectangle x1..x2, y1..y2, which the caller keeps on the screen, from
// plane bytes laid out as dither_planes stores them: the bytes of row y1 start at planes,
// with byte 0 the screen byte of column x1, and each row's row_pitch bytes after the one
// above. Every bus operation is the one blit_image makes for the same rectangle; the bits
// of columns outside x1..x2 are not read.
void blit_planes(Screen* screen, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                 const uint8_t* planes, uint32_t plane_pitch, uint32_t row_pitch);

// Text.

// Paints every pixel of the clip rectangle (corners in either order, cut to the screen):
// glyph pixels of the length characters of text, taken as unsigned codes in font (4096
// bytes laid out as font8x16), in foreground, the rest in background. The text starts at
// the box's top-left corner (its smaller x and y) and is one row of 8x16 cells; the box's
// other corner is not used. text need not end in a zero byte.
void draw_text(Screen* screen, int32_t box_x1, int32_t box_y1, int32_t box_x2, int32_t box_y2,
               int32_t clip_x1, int32_t clip_y1, int32_t clip_x2, int32_t clip_y2, const char* text,
               uint32_t length, Colour background, Colour foreground, const uint8_t* font);
