// Inside the terminal host: its keys and mouse reports, the colours the terminal has, the
// layout of a graphics picture in half blocks and the rule for their colours, the text screen
// and the picture views, the bytes it writes itself, and the signals it restores the
// terminal on. Cells are counted from 0 at the terminal's top-left; pixels are the frame's.
#pragma once

#include "host/host.h"

#include <termios.h>

#include <cstddef>
#include <cstdint>

// --- Keys ---

// One key as curses reports it, as a step; 0 for a key the PC keyboard has no code for.
int tty_key_step(int key, HostStep* step);

// Alt and a key, which the terminal sends as Esc and the key at once, as a step of 0 and
// the scan code the PC keyboard gives for them. 1: the step; 0: Alt with this key gives
// nothing the BIOS keeps; -1: key is a control character or a resize, before which the Esc
// stands on its own.
int tty_alt_key_step(int key, HostStep* step);

// --- The picture in half blocks ---

/*
 * A graphics picture is drawn in cells of the upper half block, whose foreground colours
 * the cell's upper half and whose background its lower half. A half cell is about square,
 * so a picture w pixels wide and h high keeps its shape in c columns and r rows of cells
 * when 2r / c is h / w, r rounded to the nearest. The picture takes the largest such c that
 * fits in the rows above the last, which the status line always takes, never more columns
 * than it has pixels, centred.
 */
struct TtyLayout {
    int picture_width; // the pixels laid out
    int picture_height;
    int left; // the cell of the picture's top-left corner
    int top;
    int columns; // cells across and down; 0 when the terminal is too small for any
    int rows;
    int status_row; // the row of the status line; -1 when there is no room for one
};

TtyLayout tty_layout(int terminal_columns, int terminal_rows, int picture_width,
                     int picture_height);

/*
 * The colour of a half cell: column c of the picture's cells covers pixel columns
 * c * w / columns up to (c + 1) * w / columns, and half row k (two to a cell row, the upper
 * first) the pixel rows k * h / (2 rows) up to (k + 1) * h / (2 rows). Its colour is the
 * one a person sees there, the average of its pixels; but where one colour fills a whole
 * pixel row or column of it, a line such as a window's frame or the outline of a drag, the
 * cell takes that colour (of several such, the one that covers least), so that lines one
 * pixel wide stay visible and edges stay sharp. The frame holds at most 16 colours, as the
 * adapter shows no more. Colours are 0xRRGGBB.
 */
uint32_t tty_half_cell_colour(const Picture* picture, const TtyLayout* layout, int column,
                              int half_row);

// How bright a colour looks, 0 to 255: the weighted sum of its components.
uint32_t tty_brightness(uint32_t rgb);

// The pixel that the terminal cell at (column, row) points at: the centre of the pixels of
// its two half cells, or the nearest edge pixel for a cell outside the picture.
void tty_cell_pixel(const TtyLayout* layout, int column, int row, int32_t* x, int32_t* y);

// --- Colours of the terminal ---

// None: no colour at all (NO_COLOR set, or a terminal without colours), the picture in
// shades of characters and the text screen in bold, underline and reverse video.
enum class TtyColours { None, Eight, Sixteen, Palette256, Direct };

// What the environment and the terminal allow: no_colour and colour_term are the values of
// NO_COLOR and COLORTERM (null when unset), terminal_colours the terminal's count.
TtyColours tty_colours_choose(const char* no_colour, const char* colour_term, int terminal_colours);

// The nearest colour of the 256 of a terminal's extended palette, from the colour cube and
// the grey ramp (16..255; the first 16 are the terminal's own and vary).
int tty_nearest_256(uint32_t rgb);
// The colour of a number of the extended palette, the first 16 as tty_nearest_ansi takes them.
uint32_t tty_colour_256(int index);
// The nearest of the first count (8 or 16) ANSI colours, as terminals commonly show them.
int tty_nearest_ansi(uint32_t rgb, int count);

// Of a few character densities, the one for a colour's brightness: 0 (blank) to
// TTY_SHADES - 1 (full).
constexpr int TTY_SHADES = 5;
int tty_shade(uint32_t rgb);

// --- The views ---

// The text screen: sets up the colour pairs for colours (curses colour started unless
// colours is None).
void tty_text_init(TtyColours colours);
// 1 when the text screen differs from what tty_text_draw last showed.
int tty_text_changed();
// Draws the top-left 80x25 cells of the text screen; on a terminal of 24 rows the first 24,
// the last row giving way to a line saying the size it needs when the 25th holds something;
// on a smaller terminal only that line, centred. full: repaint every cell of the terminal.
void tty_text_draw(int full);
// Writes the text screen to standard output with the terminal's own sequences, once curses
// has left the screen, so that the last view stays on the terminal; nothing when it is blank.
void tty_text_print_last();

// The graphics picture: how to draw it and what the status line says after the program and
// the scale (the keys, and that the mouse is missing).
void tty_picture_init(TtyColours colours, int utf8, const char* program, const char* notes);
// Draws the frame in half blocks, sending only the cells that changed since the last call;
// a frame like the last sends nothing. full: the terminal's screen is clear or unknown:
// clear it and send every cell and the status line.
void tty_picture_draw(const Picture* frame, int full);
// Puts the terminal's own colours back, as the text screen and the shell expect them.
void tty_picture_leave();
// Where the last picture was drawn.
TtyLayout tty_picture_layout();

// --- Bytes written directly ---

// Output to the terminal past curses, buffered so that a sequence is never split between
// two writes.
void tty_put(const char* bytes, size_t length);
void tty_puts(const char* text);
// A terminfo string capability, or null when the terminal lacks it.
const char* tty_capability(const char* name);
// A capability's string (as tiparm gives it with its parameters filled in) without its
// padding; nothing for null.
void tty_put_capability(const char* string);
void tty_flush();
// Where the bytes go: standard output unless told otherwise (a test's file). What is
// buffered is written out first.
void tty_write_to(int fd);

// The cursor's moves, by the fewest bytes of those the terminal has: to a place, or along a
// row or a column alone, relatively or absolutely. Rows and columns count from 0 at the
// terminal's top left; a from_row or from_column of -1 is not known, and only the move to
// the place will do. tty_cursor_init counts the moves' bytes once curses knows the terminal.
void tty_cursor_init();
size_t tty_cursor_move_bytes(int from_row, int from_column, int row, int column);
void tty_cursor_move(int from_row, int from_column, int row, int column);

// --- Mouse reports ---

// A report of the terminal's mouse: a press or release of a button (0 left, 1 middle,
// 2 right; -1 for the release of the classic encoding, which does not say which) or a
// motion, at a cell.
enum class TtyMouseAction { Press, Release, Motion };
struct TtyMouseReport {
    TtyMouseAction action;
    int button;
    int column;
    int row;
};

// The longest SGR report taken after its "Esc [ <".
constexpr int TTY_SGR_REPORT_BYTES = 24;
// An SGR report, the text after "Esc [ <" up to and including its final M (press or
// motion) or m (release). 1 and the report; 0 for a bad one or one that is none of the
// above (the wheel).
int tty_mouse_sgr(const char* text, TtyMouseReport* report);
// A classic report, the three bytes after "Esc [ M". 1 and the report; 0 as above.
int tty_mouse_classic(const uint8_t bytes[3], TtyMouseReport* report);

// The steps one report makes for the picture at layout, with pointer the mouse as the host
// has passed it on: a move to its pixel when that is new, then a press or the releases of
// the buttons it changes. The terminal reports a motion with a button held as a motion
// alone, and the classic release does not name its button (it releases all).
void tty_mouse_steps(HostPointer* pointer, const TtyMouseReport* report, const TtyLayout* layout,
                     HostSteps* steps);

// --- Signals ---

/*
 * The signals that end the program from a keyboard or a session (interrupt, quit, terminate,
 * hang-up, a broken pipe) and those of a crash (a bad address, a bus error, an illegal
 * instruction, an arithmetic fault, an abort) write leave, put back the saved terminal modes
 * and show the messages held back, before the program ends by them, with the status they
 * give. A stop from the keyboard does the same,
 * then stops; on continuing it puts back the program's modes and writes enter, and
 * tty_signals_resumed says that the screen must be drawn anew. A signal ignored when the
 * program started stays ignored.
 */
void tty_signals_catch(const char* leave, const char* enter, const termios* saved_modes,
                       const termios* program_modes);
// The messages held back while the program has the screen: a file to show from its start,
// and the descriptor of the real standard error to show it on.
void tty_signals_hold(int held_fd, int stderr_fd);
void tty_signals_release();
// 1 once after the program has been continued.
int tty_signals_resumed();
