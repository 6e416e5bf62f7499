// Inside the terminal host: the keys of the terminal and the picture of the text screen.
#pragma once

#include "pc/pc.h"

#include <cstdint>

// Hands one key as curses reports it to the machine's keyboard; keys the PC keyboard has no
// code for are dropped. 1 when the terminal's size changed instead.
int tty_key(int key);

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
