// Inside the terminal host: the keys of the terminal and the picture of the text screen.
#pragma once

#include "host/host.h"

#include <cstdint>

// One key as curses reports it, as a step; 0 for a key the PC keyboard has no code for.
int tty_key_step(int key, HostStep* step);

// Alt and a key, which the terminal sends as Esc and the key at once, as a step of 0 and
// the scan code the PC keyboard gives for them. 1: the step; 0: Alt with this key gives
// nothing the BIOS keeps; -1: key is a control character or a resize, before which the Esc
// stands on its own.
int tty_alt_key_step(int key, HostStep* step);

// Chooses the colour pairs once colour is started: the 16 text colours where the terminal
// has them, else eight with bold for the bright half.
void tty_colours_init();

// Draws the frame, or in text mode the text screen, into the curses screen, as much of it
// as fits, and shows it. full: repaint every cell of the terminal, as after a resize.
void tty_draw(const Picture* frame, int full);

// 1 when the text screen differs from what tty_draw last showed.
int tty_screen_changed();

// Writes the last view drawn to standard output with the terminal's own colour sequences,
// once curses has left the screen, so that it stays on the terminal.
void tty_print_last_view();
