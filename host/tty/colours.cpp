// The colours a terminal has: which kind the environment and the terminal allow, and the
// nearest of them to a colour of the picture.
#include "host/tty/tty.h"

#include <cstring>

// The components of the 6x6x6 colour cube of the extended palette (16..231), and its grey
// ramp of 24 steps (232..255).
static const uint8_t cube_levels[6] = {0x00, 0x5F, 0x87, 0xAF, 0xD7, 0xFF};
constexpr int CUBE_FIRST = 16;
constexpr int GREY_FIRST = 232;
constexpr int GREY_STEPS = 24;
constexpr int GREY_BASE = 8;
constexpr int GREY_STEP = 10;

// The ANSI colours as terminals commonly show them when no theme changes them: the dim
// eight at half strength (light grey a little above), the bright eight at full strength
// (dark grey at half). Bit 0 is red, bit 1 green, bit 2 blue.
static const uint32_t ansi_colours[16] = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
    0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};

TtyColours tty_colours_choose(const char* no_colour, const char* colour_term,
                              int terminal_colours) {
    if ((no_colour && no_colour[0]) || terminal_colours < 8) {
        return TtyColours::None;
    }
    if (colour_term &&
        (std::strcmp(colour_term, "truecolor") == 0 || std::strcmp(colour_term, "24bit") == 0)) {
        return TtyColours::Direct;
    }
    if (terminal_colours >= 256) {
        return TtyColours::Palette256;
    }
    return terminal_colours >= 16 ? TtyColours::Sixteen : TtyColours::Eight;
}

uint32_t tty_colour_256(int index) {
    if (index < CUBE_FIRST) {
        return ansi_colours[index & 15];
    }
    if (index >= GREY_FIRST) {
        const auto level = static_cast<uint32_t>(GREY_BASE + GREY_STEP * (index - GREY_FIRST));
        return level << 16 | level << 8 | level;
    }
    const int cube = index - CUBE_FIRST;
    return uint32_t{cube_levels[cube / 36]} << 16 | uint32_t{cube_levels[cube / 6 % 6]} << 8 |
           cube_levels[cube % 6];
}

static int component(uint32_t rgb, int shift) {
    return static_cast<int>(rgb >> shift & 0xFF);
}

static uint32_t distance(uint32_t first, uint32_t second) {
    uint32_t sum = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int difference = component(first, shift) - component(second, shift);
        sum += static_cast<uint32_t>(difference * difference);
    }
    return sum;
}

static int nearest_level(int value) {
    int best = 0;
    for (int i = 1; i < 6; i++) {
        const int difference = value - cube_levels[i];
        const int best_difference = value - cube_levels[best];
        if (difference * difference < best_difference * best_difference) {
            best = i;
        }
    }
    return best;
}

int tty_nearest_256(uint32_t rgb) {
    const int red = nearest_level(component(rgb, 16));
    const int green = nearest_level(component(rgb, 8));
    const int blue = nearest_level(component(rgb, 0));
    const uint32_t cube =
        uint32_t{cube_levels[red]} << 16 | uint32_t{cube_levels[green]} << 8 | cube_levels[blue];
    // The grey nearest to the mean of the components.
    const int mean = (component(rgb, 16) + component(rgb, 8) + component(rgb, 0)) / 3;
    int step = (mean - GREY_BASE + GREY_STEP / 2) / GREY_STEP;
    step = step < 0 ? 0 : step >= GREY_STEPS ? GREY_STEPS - 1 : step;
    const uint32_t level = static_cast<uint32_t>(GREY_BASE + GREY_STEP * step);
    const uint32_t grey = level << 16 | level << 8 | level;
    if (distance(rgb, grey) < distance(rgb, cube)) {
        return GREY_FIRST + step;
    }
    return CUBE_FIRST + 36 * red + 6 * green + blue;
}

// How far apart the hues of two colours are: the differences between their components.
static uint32_t hue_distance(uint32_t first, uint32_t second) {
    const int red_green = (component(first, 16) - component(first, 8)) -
                          (component(second, 16) - component(second, 8));
    const int green_blue =
        (component(first, 8) - component(first, 0)) - (component(second, 8) - component(second, 0));
    return static_cast<uint32_t>(red_green * red_green + green_blue * green_blue);
}

// Of two ANSI colours as near, the one of the nearer hue, then the brighter: a dark grey
// halfway between black and grey goes to grey where there is one, and never to olive.
static int nearer_ansi(uint32_t rgb, int candidate, int best) {
    const uint32_t to_candidate = distance(rgb, ansi_colours[candidate]);
    const uint32_t to_best = distance(rgb, ansi_colours[best]);
    if (to_candidate != to_best) {
        return to_candidate < to_best;
    }
    const uint32_t hue_to_candidate = hue_distance(rgb, ansi_colours[candidate]);
    const uint32_t hue_to_best = hue_distance(rgb, ansi_colours[best]);
    if (hue_to_candidate != hue_to_best) {
        return hue_to_candidate < hue_to_best;
    }
    return tty_brightness(ansi_colours[candidate]) > tty_brightness(ansi_colours[best]);
}

int tty_nearest_ansi(uint32_t rgb, int count) {
    int best = 0;
    for (int i = 1; i < count; i++) {
        if (nearer_ansi(rgb, i, best)) {
            best = i;
        }
    }
    return best;
}

int tty_shade(uint32_t rgb) {
    return static_cast<int>(tty_brightness(rgb) * TTY_SHADES / 256);
}
