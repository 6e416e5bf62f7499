// Inside the window host: the letterbox that places the picture in the window, and the
// views of how the program paints, drawn over its frame.
#pragma once

#include "host/host.h"

#include <SDL.h>

#include <array>
#include <cstdint>

// --- The letterbox ---

// Where the picture goes in the window, and which picture pixel a pointer position is on.
// Pure arithmetic, so that it can be checked over a table of sizes.
//
// A window has two sizes: in points, the unit of pointer positions and window sizes, and
// in pixels, the unit of drawing (its drawable). They differ on HiDPI displays. The picture
// is drawn at a whole number of drawable pixels per picture pixel, the largest at which it
// fits, at least one, centred, with black bars around it. A picture larger than the
// drawable is shown at scale 1, centred, its edges cut.

struct Size {
    int32_t width;
    int32_t height;
};

struct WindowView {
    Size window;   // points
    Size drawable; // pixels
    Size picture;  // the adapter's picture, in its pixels
};

// The picture's place in the drawable, in drawable pixels: left, top, width and height.
struct Letterbox {
    int32_t scale; // drawable pixels per picture pixel
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
};

// The smallest window, in points.
constexpr Size WINDOW_MINIMUM = {640, 480};

Letterbox letterbox_place(const WindowView* view);

// The picture pixel under the window point (x, y), which may lie outside the window while
// a button is held. 1: on the picture; 0: on a bar, and *pixel_x, *pixel_y are the nearest
// pixel of the picture's edge.
int letterbox_pixel(const WindowView* view, int32_t x, int32_t y, int32_t* pixel_x,
                    int32_t* pixel_y);

// The largest scale, in drawable pixels per picture pixel, at which a window showing view's
// picture fits into usable, in points, for the ratio of drawable pixels to points that
// view's window has; at least 1.
int32_t letterbox_largest_scale(const WindowView* view, Size usable);
// The window size in points that shows view's picture at scale drawable pixels per picture
// pixel, for the same ratio. Never smaller than WINDOW_MINIMUM.
Size letterbox_window_size(const WindowView* view, int32_t scale);

// --- The views ---

// The window's views of how the program paints, drawn over its frame and never into it.
// The paint flash (F9) tints each pixel that the program's video writes reached, for
// FLASH_FADE_US after the frame that first showed it, fading; the colour tells the kind of
// drawing the writes look like, the strength how often the pixel was written in that frame.
// The bus panel (F10) counts the bus operations of the last frame and of the last second.
// The views watch the machine past the bus only: the picture, the bus operations, the trace
// and the screenshots are the same with them on or off.
// Positions are pixels of the frame (the adapter's picture), origin top-left; rectangles
// include both corners.

// --- Kinds of drawing, as the writes show them (paint_kinds.cpp says how) ---

enum class PaintKind : uint8_t { Fill, Picture, Text, Pixel, Pointer };
constexpr uint32_t PAINT_KINDS = 5;

// Each kind's tint, 0xRRGGBB, by PaintKind; none is a colour the adapter shows.
extern const std::array<uint32_t, PAINT_KINDS> paint_kind_colours;

// --- The flash's memory of the pixels written ---

constexpr uint64_t FLASH_FADE_US = 250000;
constexpr uint32_t FLASH_PIXELS = MAX_PICTURE_WIDTH * MAX_PICTURE_HEIGHT;

// One pixel: its latest batch of writes, those between two frames.
struct FlashPixel {
    uint64_t shown_us;                   // when the frame that first showed that batch was noted
    uint32_t batch;                      // the batch; 0: not written since the flash was cleared
    std::array<uint8_t, 4> plane_writes; // writes of the batch that reached each plane
    PaintKind kind;                      // what the batch's latest write to it looked like
};

// Pixels are stored MAX_PICTURE_WIDTH apart a row, whatever the mode.
struct Flash {
    std::array<FlashPixel, FLASH_PIXELS> pixels;
    uint32_t batch;                           // the batch being written, from 1
    std::array<uint32_t, FLASH_PIXELS> fresh; // the pixels the batch wrote, each once
    uint32_t fresh_count;
    int32_t live_x1; // the pixels that may still be tinted; x2 < x1 when none
    int32_t live_y1;
    int32_t live_x2;
    int32_t live_y2;
    uint64_t live_until_us;
};

// Forgets every write.
void flash_clear(Flash* flash);
// One write that reached planes (bit p for plane p, not 0) of the pixel, of the given kind.
void flash_paint(Flash* flash, int32_t x, int32_t y, uint32_t planes, PaintKind kind);
// Gives the pixels of the rectangle that the current batch wrote a kind, now that it is known.
void flash_retag(Flash* flash, int32_t x1, int32_t y1, int32_t x2, int32_t y2, PaintKind kind);
// The frame shown at now_us: the batch ends, its pixels start to fade. Returns its pixels.
uint32_t flash_frame(Flash* flash, uint64_t now_us);
// 1 while some pixel shown is still tinted.
int flash_live(const Flash* flash, uint64_t now_us);
// The pixel's writes in the current batch (the most that reached any one plane), its kind
// when there are some.
uint32_t flash_writes(const Flash* flash, int32_t x, int32_t y, PaintKind* kind);
// Paints the tints of now_us into an ARGB picture of width x height pixels, rows pitch
// pixels apart, which holds transparent black where no tint is.
void flash_draw(const Flash* flash, uint64_t now_us, uint32_t* argb, int32_t width, int32_t height,
                int32_t pitch);

// --- Telling the kinds apart ---

// A run of video writes through the row buffer: one row after another, the same bytes each.
struct RowOperation {
    uint32_t active;
    int32_t y1; // its rows so far
    int32_t y2;
    uint32_t byte1; // its bytes in each row, counted from the row's start
    uint32_t byte2;
    uint32_t edge_reads; // non-zero: a row read bytes it shares with pixels outside
    uint32_t rows;
    // By (y mod 4) x 4 + (x mod 4): bit i set when a pixel there took palette index i.
    std::array<uint16_t, 16> phase_indices;
};

// The row of a RowOperation being written: plane by plane, each over the same bytes.
struct RowWrite {
    uint32_t active;
    int32_t y;
    uint32_t byte1;
    uint32_t byte2;
    uint32_t plane;
    uint32_t last_byte;
    uint32_t edge_reads;
};

constexpr uint32_t CLASSIFIER_PLANE_BYTES = 80 * 480; // mode 12h's picture in each plane

struct PaintClassifier {
    // The planes as the writes seen so far left them, but for the row being written: the
    // edge pixels that a row changed are its own, those it kept are not.
    std::array<std::array<uint8_t, CLASSIFIER_PLANE_BYTES>, 4> planes;
    BusCounters counters; // at the previous write, or at the start
    uint32_t last_offset;
    uint8_t last_bit_mask;
    uint32_t pixel_valid; // the previous write was the single pixel (pixel_x, pixel_y)
    int32_t pixel_x;
    int32_t pixel_y;
    PaintKind pixel_kind;
    uint32_t fill_valid; // the latest writes filled fill_x1..fill_x2 of row fill_y
    int32_t fill_y;
    int32_t fill_x1;
    int32_t fill_x2;
    RowOperation operation;
    RowWrite row;
};

// Starts afresh on the adapter's planes as they are.
void classifier_start(PaintClassifier* classifier);
// A video write of graphics mode 12h at offset (from A0000h): paints its pixels into flash
// with the kind it looks like so far, and retags earlier pixels once their kind is clear.
void classifier_write(PaintClassifier* classifier, Flash* flash, uint32_t offset);
// The frame: the writes since the last are over, and so is their last operation.
void classifier_frame(PaintClassifier* classifier, Flash* flash);

// --- The bus panel ---

struct PanelFigures {
    BusCounters frame;      // bus operations from the frame before the last to the last
    BusCounters per_second; // over the latest whole second
    uint32_t frame_pixels;  // the pixels that the last frame's video writes reached
    uint32_t frames_per_second;
};

// The bus counts, then the paint flash's legend: a heading and a line a kind of drawing.
constexpr int PANEL_COUNT_LINES = 7;
constexpr int PANEL_LINES = PANEL_COUNT_LINES + 1 + PAINT_KINDS;
constexpr int PANEL_COLUMNS = 28;
constexpr int PANEL_GLYPH_WIDTH = 8;
constexpr int PANEL_GLYPH_HEIGHT = 16;
constexpr int PANEL_PADDING = 4;
constexpr int PANEL_MARGIN = 8;
constexpr uint32_t PANEL_INK = 0xFFFFFFFF; // ARGB: the text, opaque

struct Panel {
    PanelFigures figures;
    BusCounters at_frame;  // the counters at the last frame
    BusCounters at_second; // and where the second being counted began
    uint64_t second_start_us;
    uint32_t frames_in_second;
};

// Starts counting at now_us from the counters as they are.
void panel_start(Panel* panel, uint64_t now_us);
// A frame shown at now_us, whose writes reached pixels pixels.
void panel_frame(Panel* panel, uint32_t pixels, uint64_t now_us);
// The panel's text, PANEL_LINES lines of PANEL_COLUMNS characters.
void panel_text(const PanelFigures* figures,
                std::array<std::array<char, PANEL_COLUMNS + 1>, PANEL_LINES>* lines);
// The colour, ARGB, of the text of a line of the panel: PANEL_INK, or in the legend the
// tint of the kind the line names.
uint32_t panel_ink(int line);
// The panel's top-left corner on a frame width pixels wide: the top-right corner's margin.
int32_t panel_x(int32_t width);
// Paints the panel into an ARGB picture of width x height pixels, rows pitch pixels apart.
void panel_draw(const Panel* panel, uint32_t* argb, int32_t width, int32_t height, int32_t pitch);

// --- What the window host calls ---

// Starts the views the options ask for (--flash, --bus-panel).
void views_open(const HostOptions* options);
// F9 and F10 toggle a view, once however long they are held (repeat: a key's repeat): 1
// when key was one of them, which the program never sees.
int views_key(SDL_Keycode key, uint32_t repeat);
// A new frame, shown at now_us: its size, the writes since the last, the figures.
void views_frame(const Picture* frame, uint64_t now_us);
// Draws what is on over the frame, which the renderer has copied to destination (null: the
// whole output).
void views_draw(SDL_Renderer* renderer, const SDL_Rect* destination, uint64_t now_us);
// How long the window may sleep, of timeout_us, before the fading flash wants a redraw.
uint64_t views_wait_us(uint64_t timeout_us, uint64_t now_us);
// 1 when the flash has faded since the last draw, which the window should show.
int views_redraw_due(uint64_t now_us);
// The views' figures as the panel shows them.
PanelFigures views_figures();
// Gives back the texture and stops watching the bus; before the renderer goes.
void views_close();
