// For the tests of the terminal host: a terminal's pane of cells, read from a capture or made
// by playing the bytes a program wrote to a terminal of xterm's kind, and its cells compared
// with those the host's half-block rule makes of a picture. Cells count from 0 at the pane's
// top-left.
#pragma once

#include "host/host.h"

#include <cstdint>
#include <cstdio>
#include <vector>

// The terminal's own colour, not an RGB colour.
constexpr uint32_t PANE_DEFAULT_COLOUR = 0xFF000000;

// A cell of the pane: the colours of its upper and lower half, and whether it shows a
// half block, a full block or a blank, which are the glyphs a picture is drawn in. Any other
// character is text, top its foreground and bottom its background.
struct PaneCell {
    uint32_t top;
    uint32_t bottom;
    uint32_t picture_glyph;
    uint8_t character = 0; // text: its code when it is ASCII, else 0
};

// The colours the bytes chose by: 24-bit, the 256 of the extended palette, or the first 8
// or 16 (16 once a bright one, SGR 90 to 97 or 100 to 107, has been chosen).
enum class PaneColours { Direct, Palette256, Ansi8, Ansi16 };

// The cells, and the terminal's state that the bytes played so far left it in.
struct Pane {
    int columns;
    int rows;
    std::vector<PaneCell> cells; // [row][column]
    PaneColours colours;
    uint32_t foreground;
    uint32_t background;
    int row;
    int column;
};

// A pane of columns x rows in the terminal's own colours, its cursor at the top left.
void pane_start(Pane* pane, int columns, int rows);
// Plays bytes written to a terminal of xterm's kind onto the pane, after those before. A
// capture (tmux capture-pane -e -p), whose rows end in newlines, plays the same way.
void pane_play(Pane* pane, FILE* bytes);

const PaneCell& pane_cell(const Pane& pane, int column, int row);

// The cells of the picture laid out on the pane by the host's rule that the pane does not
// show, the first few of them described on report, and the count on its last line.
int pane_differences(const Pane& pane, const Picture* picture, FILE* report);
