// The bus panel: the bus operations of the last frame and per second, the pixels the last
// frame's writes reached and the frames per second, and the paint flash's colours, as text
// in the display driver's font.
#include "dos/dos.h"
#include "host/sdl/sdl.h"
#include "vga/vga.h"

#include <cstdio>
#include <cstring>

constexpr uint32_t PANEL_BACKGROUND = 0xD0000000; // ARGB: black, the frame faintly through
constexpr uint32_t OPAQUE = 0xFF000000;

// The legend's words for each kind, by PaintKind.
static const char* const paint_kind_names[PAINT_KINDS] = {"rectangle fill", "picture blit", "text",
                                                          "pixels and lines", "pointer"};

static BusCounters counters_between(const BusCounters& from, const BusCounters& to) {
    return {to.port_writes - from.port_writes, to.port_reads - from.port_reads,
            to.video_reads - from.video_reads, to.video_writes - from.video_writes};
}

static uint64_t per_second(uint64_t count, uint64_t elapsed_us) {
    return (count * dos::MICROSECONDS_PER_SECOND + elapsed_us / 2) / elapsed_us;
}

void panel_start(Panel* panel, uint64_t now_us) {
    *panel = {};
    panel->at_frame = pc_counters();
    panel->at_second = panel->at_frame;
    panel->second_start_us = now_us;
}

void panel_frame(Panel* panel, uint32_t pixels, uint64_t now_us) {
    const BusCounters now = pc_counters();
    panel->figures.frame = counters_between(panel->at_frame, now);
    panel->figures.frame_pixels = pixels;
    panel->at_frame = now;
    ++panel->frames_in_second;
    const uint64_t elapsed_us = now_us - panel->second_start_us;
    if (elapsed_us >= dos::MICROSECONDS_PER_SECOND) {
        const BusCounters second = counters_between(panel->at_second, now);
        panel->figures.per_second = {per_second(second.port_writes, elapsed_us),
                                     per_second(second.port_reads, elapsed_us),
                                     per_second(second.video_reads, elapsed_us),
                                     per_second(second.video_writes, elapsed_us)};
        panel->figures.frames_per_second =
            static_cast<uint32_t>(per_second(panel->frames_in_second, elapsed_us));
        panel->at_second = now;
        panel->second_start_us = now_us;
        panel->frames_in_second = 0;
    }
}

void panel_text(const PanelFigures* figures,
                std::array<std::array<char, PANEL_COLUMNS + 1>, PANEL_LINES>* lines) {
    struct Row {
        const char* name;
        uint64_t frame;
        uint64_t second;
    };
    const PanelFigures& f = *figures;
    const Row rows[] = {
        {"port out", f.frame.port_writes, f.per_second.port_writes},
        {"port in", f.frame.port_reads, f.per_second.port_reads},
        {"video rd", f.frame.video_reads, f.per_second.video_reads},
        {"video wr", f.frame.video_writes, f.per_second.video_writes},
    };
    static_assert(std::size(rows) + 3 == PANEL_COUNT_LINES);
    auto& out = *lines;
    std::snprintf(out[0].data(), out[0].size(), "%-9s%9s%10s", "", "frame", "second");
    int line = 1;
    for (const Row& row : rows) {
        std::snprintf(out[line++].data(), out[0].size(), "%-9s%9llu%10llu", row.name,
                      static_cast<unsigned long long>(row.frame),
                      static_cast<unsigned long long>(row.second));
    }
    std::snprintf(out[line++].data(), out[0].size(), "%-9s%9u", "pixels", f.frame_pixels);
    std::snprintf(out[line++].data(), out[0].size(), "%-9s%19u", "frames/s", f.frames_per_second);
    std::snprintf(out[line++].data(), out[0].size(), "F9 paint flash:");
    for (const char* name : paint_kind_names) {
        std::snprintf(out[line++].data(), out[0].size(), "  %s", name);
    }
    for (auto& text : out) {
        const size_t length = std::strlen(text.data());
        std::memset(text.data() + length, ' ', PANEL_COLUMNS - length);
        text[PANEL_COLUMNS] = '\0';
    }
}

uint32_t panel_ink(int line) {
    const int kind = line - PANEL_COUNT_LINES - 1;
    return kind < 0 ? PANEL_INK : OPAQUE | paint_kind_colours[static_cast<size_t>(kind)];
}

int32_t panel_x(int32_t width) {
    return width - PANEL_MARGIN - PANEL_COLUMNS * PANEL_GLYPH_WIDTH;
}

// The box reaches PANEL_PADDING beyond the text on every side; the text's top-left corner is
// (panel_x, PANEL_MARGIN).
void panel_draw(const Panel* panel, uint32_t* argb, int32_t width, int32_t height, int32_t pitch) {
    std::array<std::array<char, PANEL_COLUMNS + 1>, PANEL_LINES> lines{};
    panel_text(&panel->figures, &lines);
    const int32_t left = panel_x(width);
    for (int32_t y = PANEL_MARGIN - PANEL_PADDING;
         y < PANEL_MARGIN + PANEL_LINES * PANEL_GLYPH_HEIGHT + PANEL_PADDING && y < height; ++y) {
        const int32_t line = (y - PANEL_MARGIN) / PANEL_GLYPH_HEIGHT;
        const int32_t glyph_row = (y - PANEL_MARGIN) % PANEL_GLYPH_HEIGHT;
        const int in_text = y >= PANEL_MARGIN && line < PANEL_LINES;
        for (int32_t x = left - PANEL_PADDING;
             x < left + PANEL_COLUMNS * PANEL_GLYPH_WIDTH + PANEL_PADDING && x < width; ++x) {
            if (x < 0) {
                continue;
            }
            uint32_t colour = PANEL_BACKGROUND;
            const int32_t column = (x - left) / PANEL_GLYPH_WIDTH;
            if (in_text && x >= left && column < PANEL_COLUMNS) {
                const auto code = static_cast<uint8_t>(lines[line][column]);
                const uint8_t bits = font8x16[code * PANEL_GLYPH_HEIGHT + glyph_row];
                if (bits >> (7 - (x - left) % PANEL_GLYPH_WIDTH) & 1) {
                    colour = panel_ink(line);
                }
            }
            argb[y * pitch + x] = colour;
        }
    }
}
