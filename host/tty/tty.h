// Inside the terminal host: the keys of the terminal and the picture of the text screen.
#pragma once

#include "pc/pc.h"

#include <cstdint>

// Hands one key as curses reports it to the machine's keyboard; keys the PC keyboard has no
// code for are dropped. 1 when the terminal's size changed instead.
int tty_key(int key);

// Hands Alt and a key, which the terminal sends as Esc and the key at once, to the keyboard
// as 0 and the scan code the PC keyboard gives for them. 1 when key was taken with Alt:
// handed over so, or dropped if Alt with it gives nothing; 0 for a control character or a
// resize, before which the Esc stands on its own.
int tty_alt_key(int key);

// Chooses the colour pairs once colour is started: the 16 text colours where the terminal
// has them, else eight with bold for the bright half.
void tty_colours_init();

// Draws the text screen of the machine into the curses screen, as much of it as fits, and
// shows it. full: repaint every cell of the terminal, as after a resize.
void tty_draw(int full);

// 1 when the text screen differs from what tty_draw last showed.
int tty_screen_changed();

// Writes the last view drawn to standard output with the terminal's own colour sequences,
// once curses has left the screen, so that it stays on the terminal.
void tty_print_last_view();
